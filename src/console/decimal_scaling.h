#pragma once

#include "console/decimal_powers.h"
#include "console/decimal_powers_table.h"
#include "runtime/extended_real.h"

#include <cstdint>
#include <cstring>

// The steps of printing a real in decimal, with integers only: the value
// scaled by a power of ten to eighteen digits before the point, and rounded
// from there to seven. Each step is exact or carries a proven error bound,
// and where the bound cannot decide, the exact comparison does.
namespace decimal_scaling {

namespace detail {
using Wide = unsigned __int128;
constexpr std::uint64_t tenTo11 = 100000000000;
constexpr std::uint64_t tenTo17 = 100000000000000000;
constexpr std::uint64_t half = std::uint64_t{1} << 63;
} // namespace detail

// significand * 2^exponent, the significand's top bit set.
struct BinaryValue {
    std::uint64_t significand;
    int exponent;
};

// `magnitude` positive and finite; subnormals come out normalised.
inline BinaryValue decompose(ExtendedReal magnitude) {
    // Subnormals share the exponent of the smallest normals.
    const ExtendedBits bits = magnitude.bits();
    const int biased = bits.biasedExponent();
    const int exponent = (biased == 0 ? 1 : biased) - ExtendedBits::exponentBias - 63;
    const int leadingZeros = __builtin_clzll(bits.significand);
    return {bits.significand << leadingZeros, exponent - leadingZeros};
}

// The same for the bits of a positive, finite single.
inline BinaryValue decomposeSingle(std::uint32_t bits) {
    const int biased = static_cast<int>(bits >> 23);
    const std::uint64_t fraction = bits & 0x7FFFFFu;
    const std::uint64_t significand = biased == 0 ? fraction : fraction | 0x800000u;
    const int exponent = (biased == 0 ? 1 : biased) - 127 - 23;
    const int leadingZeros = __builtin_clzll(significand);
    return {significand << leadingZeros, exponent - leadingZeros};
}

// floor((binaryExponent + 1) * log10 2): for a value from 2^binaryExponent
// up to 2^(binaryExponent + 1), its decimal exponent or one more.
inline int decimalExponentBound(int binaryExponent) {
    // 1292913986 / 2^32 is log10 2 to within 3.1e-11; times an exponent of
    // at most 16,500 that is under 6e-7, and no multiple of log10 2 in that
    // range comes closer than 2e-5 to an integer, so the floor is exact.
    const std::int64_t scaled = static_cast<std::int64_t>(binaryExponent + 1) * 1292913986;
    return static_cast<int>(scaled >> 32);
}

// The powers of ten the scaling can be asked for.
constexpr int lowestPower = -4984;
constexpr int highestPower = 5039;

// 10^power as a 128-bit significand times a power of two, off its value by
// less than 2^-126 of it. Inline where the table has it, as the power of
// nearly every printed number is there.
decimal_powers::Power128 composedPowerOfTen(int power);
inline decimal_powers::Power128 powerOfTen(int power) {
    if (power >= decimal_powers::directLowest && power <= decimal_powers::directHighest)
        return decimal_powers::direct[power - decimal_powers::directLowest];
    return composedPowerOfTen(power);
}

// value * 10^power, for a product below 2^60 and at least 2^53: its
// integer part and the first 64 bits of its fraction, off the exact
// product by less than 2 units of the last of those bits.
struct Scaled {
    std::uint64_t whole;
    std::uint64_t fraction;
};
constexpr std::uint64_t fractionErrorBound = 2;
inline Scaled scale(BinaryValue value, int power) {
    const decimal_powers::Power128 p = powerOfTen(power);
    // The 192-bit product of the 64-bit significand and the power's.
    const detail::Wide low = static_cast<detail::Wide>(value.significand) * p.low;
    const detail::Wide high = static_cast<detail::Wide>(value.significand) * p.high;
    const detail::Wide upper = high + (low >> 64);
    // It is at least 2^190 and the result below 2^60 and at least 2^53, so
    // the point lies between bits 130 and 137: the whole part and its
    // fraction are both in the top 128 bits. Dropping what lies below adds
    // less than one unit of the fraction to the power's error, which is
    // under 2^-126 of a result below 2^60, another 2^-2 units: under two.
    const int point = -(value.exponent + p.binaryExponent) - 64;
    return {static_cast<std::uint64_t>(upper >> point),
            static_cast<std::uint64_t>(upper >> (point - 64))};
}

// Exactly: whether value * 10^power >= whole + fraction / 2^64.
bool reaches(BinaryValue value, int power, std::uint64_t whole, std::uint64_t fraction);

// The value's 18 significant digits rounded to nearest, then rounded to
// seven on the eighth digit alone, half away from zero:
// digits * 10^(exponent - 6) with digits from 10^6 to 10^7 - 1.
struct SevenDigits {
    std::uint32_t digits;
    int exponent;
};
// Inline, as every printed number comes here.
inline SevenDigits roundToSevenDigits(BinaryValue value) {
    // Scaled so that eighteen digits stand before the point: the bound is
    // the decimal exponent or one above it.
    int exponent = decimalExponentBound(value.exponent + 63);
    Scaled scaled = scale(value, 17 - exponent);
    if (scaled.whole < detail::tenTo17) {
        --exponent;
        scaled = scale(value, 17 - exponent);
    }
    // Rounding the 18 digits to nearest and then on the eighth digit alone
    // is rounding up exactly when the scaled value reaches
    // digits * 10^11 + 49999999999.5: a tie in the eighteenth digit there
    // goes up either way, as its lower neighbour ends in 9.
    std::uint64_t digits = scaled.whole / detail::tenTo11;
    const std::uint64_t rest = scaled.whole % detail::tenTo11;
    bool up = rest > detail::tenTo11 / 2 - 1;
    if (rest == detail::tenTo11 / 2 - 1) {
        const std::uint64_t distance = scaled.fraction >= detail::half
                                           ? scaled.fraction - detail::half
                                           : detail::half - scaled.fraction;
        up = distance > fractionErrorBound
                 ? scaled.fraction >= detail::half
                 : reaches(value, 17 - exponent, scaled.whole, detail::half);
    }
    // Also reached without rounding up when the scaled value came out
    // just below 10^17 and, scaled again, at 10^18.
    digits += up ? 1 : 0;
    if (digits == 10000000) {
        digits = 1000000;
        ++exponent;
    }
    return {static_cast<std::uint32_t>(digits), exponent};
}

inline SevenDigits roundToSevenDigits(ExtendedReal magnitude) {
    return roundToSevenDigits(decompose(magnitude));
}

} // namespace decimal_scaling
