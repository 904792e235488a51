#include "commands/rounded_quotient.h"

#include "runtime/extended_bits.h"

#include <cstdint>

namespace {

using Wide = unsigned __int128;

constexpr int significandBits = 64;

int bitLength(Wide value) {
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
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
