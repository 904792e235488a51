#pragma once

#include <cstdint>

// The fields of an 80-bit extended real: a 64-bit significand whose top bit
// is the integer bit, written out; a 15-bit exponent biased by 16383 (0 for
// zeros and subnormals, which share the exponent of the smallest normals;
// 0x7FFF for infinities and NaNs); the sign above it. Every host reads and
// prints a value from these fields, so the figures are the same everywhere.
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t signAndExponent;

    static constexpr std::uint16_t signBit = 0x8000;
    static constexpr int exponentBias = 16383;
    static constexpr std::uint16_t infiniteExponent = 0x7FFF;
    static constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;

    constexpr bool negative() const { return (signAndExponent & signBit) != 0; }
    constexpr int biasedExponent() const { return signAndExponent & infiniteExponent; }
    constexpr bool finite() const { return biasedExponent() != infiniteExponent; }
    constexpr bool infinite() const { return !finite() && (significand << 1) == 0; }
    constexpr bool notANumber() const { return !finite() && (significand << 1) != 0; }
    constexpr bool zero() const { return biasedExponent() == 0 && significand == 0; }

    friend constexpr bool operator==(ExtendedBits left, ExtendedBits right) {
        return left.significand == right.significand &&
               left.signAndExponent == right.signAndExponent;
    }
    friend constexpr bool operator!=(ExtendedBits left, ExtendedBits right) {
        return !(left == right);
    }
};

// The exact conversions and the comparisons, in integer code: they need no
// rounding, so every host does them the same way.
namespace extended_bits {

constexpr int leadingZeros(std::uint64_t value) {
    int count = 0;
    for (std::uint64_t bit = ExtendedBits::integerBit; bit != 0 && (value & bit) == 0; bit >>= 1)
        ++count;
    return count;
}

// A magnitude below 2^64, exactly.
constexpr ExtendedBits fromMagnitude(bool negative, std::uint64_t magnitude) {
    const std::uint16_t sign = negative ? ExtendedBits::signBit : 0;
    if (magnitude == 0)
        return {0, sign};
    const int shift = leadingZeros(magnitude);
    return {magnitude << shift,
            static_cast<std::uint16_t>(sign | (ExtendedBits::exponentBias + 63 - shift))};
}

constexpr ExtendedBits fromInteger(long long value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    return fromMagnitude(negative, magnitude);
}

// The bits of an IEEE single, widened exactly. A NaN keeps its payload
// and comes out quiet.
constexpr ExtendedBits fromSingleBits(std::uint32_t single) {
    const std::uint16_t sign = (single & 0x80000000u) != 0 ? ExtendedBits::signBit : 0;
    const int biased = static_cast<int>((single >> 23) & 0xFF);
    const std::uint64_t fraction = single & 0x7FFFFFu;
    if (biased == 0xFF)
        return {ExtendedBits::integerBit | (fraction << 40) |
                    (fraction != 0 ? ExtendedBits::quietBit : 0),
                static_cast<std::uint16_t>(sign | ExtendedBits::infiniteExponent)};
    if (biased == 0 && fraction == 0)
        return {0, sign};
    // The single's significand, its integer bit at bit 23, then normalised.
    const std::uint64_t significand = biased == 0 ? fraction : fraction | 0x800000u;
    const int exponent = (biased == 0 ? 1 : biased) - 127;
    const int shift = leadingZeros(significand);
    return {significand << shift, static_cast<std::uint16_t>(
                                      sign | (ExtendedBits::exponentBias + exponent + 40 - shift))};
}

constexpr ExtendedBits negated(ExtendedBits value) {
    return {value.significand,
            static_cast<std::uint16_t>(value.signAndExponent ^ ExtendedBits::signBit)};
}

enum class Order { Less, Equal, Greater, Unordered };

// Zeros of either sign are equal; a NaN is unordered with everything.
constexpr Order compare(ExtendedBits left, ExtendedBits right) {
    if (left.notANumber() || right.notANumber())
        return Order::Unordered;
    if (left.zero() && right.zero())
        return Order::Equal;
    if (left.negative() != right.negative())
        return left.negative() ? Order::Less : Order::Greater;
    // Same sign: the magnitudes order as (exponent, significand) pairs.
    const int exponentOrder = left.biasedExponent() - right.biasedExponent();
    Order magnitude = Order::Equal;
    if (exponentOrder != 0)
        magnitude = exponentOrder < 0 ? Order::Less : Order::Greater;
    else if (left.significand != right.significand)
        magnitude = left.significand < right.significand ? Order::Less : Order::Greater;
    if (magnitude == Order::Equal || !left.negative())
        return magnitude;
    return magnitude == Order::Less ? Order::Greater : Order::Less;
}

} // namespace extended_bits
