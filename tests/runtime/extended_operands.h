#pragma once

#include "runtime/extended_bits.h"
#include "support/extended_values.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

// Operands for checking the software extended arithmetic against the x87
// unit: random significands and exponents drawn where the rounding has
// something to decide (ties, carries, cancellation, the ends of the
// exponent range, subnormals), and the bits of the unit's own long double.
namespace extended_operands {

inline std::string text(ExtendedBits value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{0x%016llX, 0x%04X}",
                  static_cast<unsigned long long>(value.significand), value.signAndExponent);
    return buffer;
}

enum class Operation { Add, Subtract, Multiply, Divide };

class Source {
public:
    explicit Source(std::uint64_t seed) : random_(seed) {}

    std::uint64_t next() { return random_(); }
    unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }

    // A significand with its integer bit set, shaped so that results land on
    // and next to the rounding boundaries: short significands make exact
    // products and ties; runs of ones carry.
    std::uint64_t significand() {
        std::uint64_t bits = next();
        switch (below(6)) {
        case 0: bits &= ~std::uint64_t{0} << below(64); break;               // trailing zeros
        case 1: bits |= ~std::uint64_t{0} >> below(64); break;               // trailing ones
        case 2: bits = (bits & 0xFF) << below(57); break;                    // a few bits
        case 3: bits = (~std::uint64_t{0} << below(64)) ^ (bits & 7); break; // leading ones
        default: break;
        }
        return bits | ExtendedBits::integerBit;
    }

    // A value whose leading bit is 2^exponent, with the significand given:
    // below the normal range it is the subnormal of those bits (or zero).
    static ExtendedBits scaled(bool negative, int exponent, std::uint64_t significand) {
        const std::uint16_t sign = negative ? ExtendedBits::signBit : 0;
        const int biased = exponent + ExtendedBits::exponentBias;
        if (biased >= ExtendedBits::infiniteExponent)
            return {ExtendedBits::integerBit, static_cast<std::uint16_t>(sign | 0x7FFE)};
        if (biased >= 1)
            return {significand, static_cast<std::uint16_t>(sign | biased)};
        const int shift = 1 - biased;
        return {shift >= 64 ? 1 : significand >> shift, sign};
    }

    // A leading exponent from one of the regions where results differ.
    int exponent() {
        const int spread = static_cast<int>(below(80));
        switch (below(5)) {
        case 0: return 16383 - spread;                               // the top of the range
        case 1: return -16382 + spread;                              // the smallest normals
        case 2: return -16382 - spread;                              // the subnormals
        case 3: return spread - 40;                                  // around one
        default: return static_cast<int>(below(32767)) - 16382 - 64; // anywhere
        }
    }

    ExtendedBits special() {
        const std::uint16_t sign = below(2) != 0 ? ExtendedBits::signBit : 0;
        switch (below(4)) {
        case 0: return {0, sign};
        case 1: return {ExtendedBits::integerBit, static_cast<std::uint16_t>(sign | 0x7FFF)};
        case 2: // a quiet or a signalling NaN with a random payload
            return {ExtendedBits::integerBit | (next() >> 1) | (below(2) != 0 ? 1 : 0),
                    static_cast<std::uint16_t>(sign | 0x7FFF)};
        default: // the largest finite value or the smallest subnormal
            return below(2) != 0
                       ? ExtendedBits{~std::uint64_t{0}, static_cast<std::uint16_t>(sign | 0x7FFE)}
                       : ExtendedBits{1, sign};
        }
    }

    ExtendedBits operand() {
        if (below(40) == 0)
            return special();
        return scaled(below(2) != 0, exponent(), significand());
    }

    // A pair whose result falls where the rounding is hard for the
    // operation: near each other for a sum or difference (so that it cancels,
    // or one operand is just out of reach of the other); for a product or
    // quotient, exponents that put the result near the ends of the range.
    void pair(Operation operation, ExtendedBits& left, ExtendedBits& right) {
        left = operand();
        const unsigned shape = below(10);
        if (shape < 3 || !left.finite() || left.zero()) {
            right = operand();
            return;
        }
        const int leftExponent = exponentOf(left);
        const bool negative = below(2) != 0;
        const int spread = static_cast<int>(below(140)) - 70;
        if (operation == Operation::Add || operation == Operation::Subtract) {
            if (shape < 6) {
                // The same significand but for its last few bits: it cancels.
                const std::uint64_t nudged = normalised(left) ^ ((next() & 0xFF) >> below(8));
                right = scaled(negative, leftExponent - static_cast<int>(below(2)),
                               nudged | ExtendedBits::integerBit);
            } else {
                right = scaled(negative, leftExponent + spread, significand());
            }
            return;
        }
        // Aim the result's exponent at one of the regions.
        int target = exponent();
        if (shape < 6)
            target = below(2) != 0 ? 16383 - static_cast<int>(below(4))
                                   : -16382 - static_cast<int>(below(66));
        const int rightExponent =
            operation == Operation::Multiply ? target - leftExponent : leftExponent - target;
        right = scaled(negative, clamp(rightExponent + spread / 35), significand());
    }

private:
    static int exponentOf(ExtendedBits value) {
        const int biased = value.biasedExponent() == 0 ? 1 : value.biasedExponent();
        int zeros = 0;
        for (std::uint64_t bit = ExtendedBits::integerBit; (value.significand & bit) == 0;
             bit >>= 1)
            ++zeros;
        return biased - ExtendedBits::exponentBias - zeros;
    }
    static std::uint64_t normalised(ExtendedBits value) {
        std::uint64_t significand = value.significand;
        while ((significand & ExtendedBits::integerBit) == 0)
            significand <<= 1;
        return significand;
    }
    static int clamp(int exponent) {
        return exponent > 16383 ? 16383 : exponent < -16445 ? -16445 : exponent;
    }

    std::mt19937_64 random_;
};

} // namespace extended_operands

// Where long double is the x87 80-bit format, its bits, to compare with the
// unit's own operations.
#if KMITOCET_HOST_HAS_80_BIT
namespace extended_operands {

inline long double native(ExtendedBits bits) {
    return hostLongDouble(bits);
}

inline ExtendedBits bitsOf(long double value) {
    return hostBits(value);
}

inline std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The unit's operation on operands it cannot see at compile time.
inline ExtendedBits nativeResult(Operation operation, ExtendedBits leftBits,
                                 ExtendedBits rightBits) {
    volatile long double left = native(leftBits);
    volatile long double right = native(rightBits);
    switch (operation) {
    case Operation::Add: return bitsOf(left + right);
    case Operation::Subtract: return bitsOf(left - right);
    case Operation::Multiply: return bitsOf(left * right);
    case Operation::Divide: return bitsOf(left / right);
    }
    return {};
}

} // namespace extended_operands
#endif
