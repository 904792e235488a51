#include "runtime/power_of_ten.h"

#include "support/extended_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ExtendedReal nearestPowerOfTen(int exponent) {
    return operator""_x(("1e" + std::to_string(exponent)).c_str());
}

// Positive normal values in the order of their bits, one step an ulp.
unsigned __int128 ulpIndex(ExtendedReal value) {
    const ExtendedBits bits = value.bits();
    return static_cast<unsigned __int128>(bits.biasedExponent()) << 63 |
           (bits.significand & ~ExtendedBits::integerBit);
}

// Exact while the products fit the significand, at most three ulps off
// above, over the whole range the extended format holds.
TEST(ExtendedPowerOfTen, IsExactUpTo27AndNearlySoBeyond) {
    for (int exponent = 0; exponent <= 4932; ++exponent) {
        const unsigned __int128 got = ulpIndex(extendedPowerOfTen(exponent));
        const unsigned __int128 nearest = ulpIndex(nearestPowerOfTen(exponent));
        const unsigned __int128 off = got > nearest ? got - nearest : nearest - got;
        if (exponent <= 27)
            ASSERT_EQ(off, 0u) << "10^" << exponent;
        else
            ASSERT_LE(off, 3u) << "10^" << exponent;
    }
}

} // namespace
