#include "runtime/integer_quotient.h"

#include "runtime/exact_integer.h"
#include "runtime/extended_bits.h"

#include <cmath>
#include <cstdint>

namespace {

using Wide = unsigned __int128;

constexpr int significandBits = 64;

ExactInteger exactOf(Wide value) {
    return ExactInteger(static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(value >> 64));
}

} // namespace

ExtendedReal roundedQuotient(__int128 numerator, __int128 denominator) {
    if (numerator == 0)
        return ExtendedReal(0);
    const bool negative = numerator < 0;
    const Wide p = negative ? static_cast<Wide>(-numerator) : static_cast<Wide>(numerator);
    const Wide q = static_cast<Wide>(denominator);

    // Step 1: the power of two E with 2^E <= p / q < 2^(E + 1).
    const int lengths = bitLength(p) - bitLength(q);
    const bool atLeast = lengths >= 0 ? p >= (q << lengths) : (p << -lengths) >= q;
    const int exponent = atLeast ? lengths : lengths - 1;

    // Step 2: a remainder and divisor whose quotient is p / q / 2^E, from 1
    // up to 2. Both stay below 2^128 through the doubling of step 3, as the
    // divisor is below 2^127 and the remainder below twice the divisor.
    Wide remainder = exponent >= 0 ? p : p << -exponent;
    const Wide divisor = exponent >= 0 ? q << exponent : q;

    // Step 3: the significand's bits, one per step of a long division.
    std::uint64_t significand = 0;
    for (int bit = 0; bit < significandBits; ++bit) {
        significand <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            significand |= 1;
        }
        remainder <<= 1;
    }

    // Step 4: what is left over, against half a unit of the last bit (the
    // remainder has been doubled, so half a unit is the divisor itself).
    int scale = exponent;
    if (remainder > divisor || (remainder == divisor && (significand & 1) != 0)) {
        ++significand;
        if (significand == 0) {
            significand = ExtendedBits::integerBit;
            ++scale;
        }
    }
    const auto biased = static_cast<std::uint16_t>(ExtendedBits::exponentBias + scale);
    return ExtendedReal::fromBits(
        {significand,
         static_cast<std::uint16_t>(negative ? biased | ExtendedBits::signBit : biased)});
}

bool quotientAtMost(__int128 numerator, __int128 denominator, SingleReal bound) {
    // Any bound holds a zero, none holds more; and a zero must not be
    // shifted or multiplied, which would give it limbs of zeros that the
    // comparison does not expect.
    if (bound < 0)
        return false;
    if (numerator == 0 || bound == 0)
        return numerator == 0;
    // numerator <= bound x denominator, with bound = whole x 2^scale.
    int exponent = 0;
    const float fraction = std::frexp(bound, &exponent);
    constexpr int singleSignificandBits = 24;
    const auto whole = static_cast<std::uint32_t>(std::ldexp(fraction, singleSignificandBits));
    const int scale = exponent - singleSignificandBits;

    ExactInteger left = exactOf(static_cast<Wide>(numerator));
    ExactInteger right = exactOf(static_cast<Wide>(denominator));
    right.multiplyBy(whole);
    if (scale >= 0)
        right.shiftLeft(scale);
    else
        left.shiftLeft(-scale);
    return compare(left, right) <= 0;
}
