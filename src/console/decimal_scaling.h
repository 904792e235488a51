#pragma once

#include "console/decimal_powers.h"
#include "runtime/extended_real.h"

#include <cstdint>

// The steps of printing a real in decimal, with integers only: the value
// scaled by a power of ten to eighteen digits before the point, and rounded
// from there to seven. Each step is exact or carries a proven error bound,
// and where the bound cannot decide, the exact comparison does.
namespace decimal_scaling {

// significand * 2^exponent, the significand's top bit set.
struct BinaryValue {
    std::uint64_t significand;
    int exponent;
};

// `magnitude` positive and finite; subnormals come out normalised.
BinaryValue decompose(ExtendedReal magnitude);

// floor((binaryExponent + 1) * log10 2): for a value from 2^binaryExponent
// up to 2^(binaryExponent + 1), its decimal exponent or one more.
int decimalExponentBound(int binaryExponent);

// The powers of ten the scaling can be asked for.
constexpr int lowestPower = -4984;
constexpr int highestPower = 5039;

// 10^power as a 128-bit significand times a power of two, off its value by
// less than 2^-126 of it.
decimal_powers::Power128 powerOfTen(int power);

// value * 10^power, for a product below 2^60 and at least 2^53: its
// integer part and the first 64 bits of its fraction, off the exact
// product by less than 2 units of the last of those bits.
struct Scaled {
    std::uint64_t whole;
    std::uint64_t fraction;
};
constexpr std::uint64_t fractionErrorBound = 2;
Scaled scale(BinaryValue value, int power);

// Exactly: whether value * 10^power >= whole + fraction / 2^64.
bool reaches(BinaryValue value, int power, std::uint64_t whole, std::uint64_t fraction);

// The value's 18 significant digits rounded to nearest, then rounded to
// seven on the eighth digit alone, half away from zero:
// digits * 10^(exponent - 6) with digits from 10^6 to 10^7 - 1.
struct SevenDigits {
    std::uint32_t digits;
    int exponent;
};
SevenDigits roundToSevenDigits(ExtendedReal magnitude);

} // namespace decimal_scaling
