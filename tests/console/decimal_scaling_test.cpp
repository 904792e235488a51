#include "console/decimal_scaling.h"

#include "runtime/exact_integer.h"
#include "runtime/real_arithmetic.h"
#include "support/extended_values.h"
#include "support/random_extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace decimal_scaling;

constexpr std::uint64_t allOnes = ~std::uint64_t{0};

// The sign of F * 2^(b + 128) - 10^p * factor * 2^twosOfFactor, exactly:
// each power of two and of five moved to the side where it multiplies.
int compareWithPower(int p, const decimal_powers::Power128& f, std::uint64_t factorLow,
                     std::uint64_t factorHigh, int twosOfFactor) {
    ExactInteger approximation(f.low, f.high);
    ExactInteger power(factorLow, factorHigh);
    if (p >= 0)
        power.multiplyByPowerOfFive(p);
    else
        approximation.multiplyByPowerOfFive(-p);
    const int twos = f.binaryExponent + 128 - p - twosOfFactor;
    if (twos >= 0)
        approximation.shiftLeft(twos);
    else
        power.shiftLeft(-twos);
    return compare(approximation, power);
}

// Every power the formatter can ask for, composed from the two tables,
// lies strictly between 10^p (1 - 2^-126) and 10^p (1 + 2^-126): times
// 2^128, between 10^p (2^128 - 4) and 10^p (2^126 + 1) * 4.
TEST(DecimalScaling, EveryPowerOfTenIsWithinItsErrorBound) {
    for (int p = lowestPower; p <= highestPower; ++p) {
        const decimal_powers::Power128 f = powerOfTen(p);
        ASSERT_NE(f.high >> 63, 0u) << "10^" << p << " is normalised";
        ASSERT_GT(compareWithPower(p, f, allOnes - 3, allOnes, 0), 0) << "10^" << p << " too low";
        ASSERT_LT(compareWithPower(p, f, 1, std::uint64_t{1} << 62, 2), 0)
            << "10^" << p << " too high";
    }
}

// floor((E + 1) log10 2) for every binary exponent a value can have, from
// the smallest subnormal's normalised exponent to that of the largest
// value; no multiple of log10 2 there comes within 1e-6 of an integer, so
// the long double product decides the floor safely.
TEST(DecimalScaling, DecimalExponentBoundIsTheFloorOfTheNextPowerOfTwosLogarithm) {
    const long double log10of2 = std::log10(2.0L);
    for (int e = -16446 - 63; e <= 16384; ++e) {
        const long double product = static_cast<long double>(e + 1) * log10of2;
        const long double floor = std::floor(product);
        ASSERT_TRUE(e + 1 == 0 || (product - floor > 1e-6L && floor + 1 - product > 1e-6L));
        ASSERT_EQ(decimalExponentBound(e), static_cast<int>(floor)) << "binary exponent " << e;
    }
}

std::string hex(ExtendedReal value) {
    std::ostringstream out;
    out << std::hexfloat << value;
    return out.str();
}

// Any finite positive 80-bit value, exponents spread evenly.
ExtendedReal randomValue(std::mt19937_64& random) {
    const ExtendedBits bits = randomFiniteBits(random);
    return bits.significand == 0 ? 1 : extendedFromBits(bits);
}

// The scaled value is within two units of its fraction's last bit of the
// exact product: at least the computed one less two units, below it plus
// two. Checked exactly, with the eighteen digits before the point.
TEST(DecimalScaling, TheScaledValueIsWithinItsErrorBoundOfTheExactProduct) {
    std::mt19937_64 random(9);
    for (int i = 0; i < 4000; ++i) {
        const ExtendedReal x = randomValue(random);
        const BinaryValue value = decompose(x);
        const int power = 17 - decimalExponentBound(value.exponent + 63);
        const Scaled s = scale(value, power);
        ASSERT_GE(s.whole, std::uint64_t{1} << 53) << hex(x);
        ASSERT_LT(s.whole, std::uint64_t{1} << 60) << hex(x);
        // (whole, fraction) -/+ the bound, as 128-bit numbers.
        const unsigned __int128 at = (static_cast<unsigned __int128>(s.whole) << 64) | s.fraction;
        const unsigned __int128 low = at - fractionErrorBound;
        const unsigned __int128 high = at + fractionErrorBound;
        EXPECT_TRUE(reaches(value, power, static_cast<std::uint64_t>(low >> 64),
                            static_cast<std::uint64_t>(low)))
            << hex(x);
        EXPECT_FALSE(reaches(value, power, static_cast<std::uint64_t>(high >> 64),
                             static_cast<std::uint64_t>(high)))
            << hex(x);
    }
}

// The exact comparison itself, where the answer is known: an integer that
// ends in 5 is exactly half way between two tenths of it.
TEST(DecimalScaling, ExactComparisonDecidesTiesAndTheirNeighbours) {
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    struct Case {
        ExtendedReal value;
        int power;
        std::uint64_t whole;
        bool reached;
    };
    const Case cases[] = {
        {1234567499999999995.0_x, -1, 123456749999999999, true},
        {1234567499999999994.0_x, -1, 123456749999999999, false},
        {1234567499999999996.0_x, -1, 123456749999999999, true},
        {1234567499999999996.0_x, -1, 123456750000000000, false},
        // 2.5 * 2^-2 * 10^1 = 6.25: reaches 6.5 only from above it.
        {0.625_x, 1, 6, false},
        {0.6500000000000000001_x, 1, 6, true},
        {0.6499999999999999999_x, 1, 6, false},
        // At the exponent extremes: the smallest subnormal times 10^4968
        // is 364519953188247460.25... and the largest value times 10^-4915
        // is 118973149535723176.502...
        {extendedTrueMin, 4968, 364519953188247459, true},
        {extendedTrueMin, 4968, 364519953188247460, false},
        {extendedMax, -4915, 118973149535723176, true},
        {extendedMax, -4915, 118973149535723177, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reaches(decompose(c.value), c.power, c.whole, half), c.reached)
            << hex(c.value) << " * 10^" << c.power << " against " << c.whole << ".5";
}

TEST(DecimalScaling, DecomposesNormalsAndSubnormalsToANormalisedSignificand) {
    struct Case {
        ExtendedReal value;
        std::uint64_t significand;
        int exponent;
    };
    const Case cases[] = {
        {1.0_x, std::uint64_t{1} << 63, -63},
        {0.75_x, std::uint64_t{3} << 62, -64},
        {extendedMax, allOnes, 16384 - 64},
        {extendedMin, std::uint64_t{1} << 63, -16382 - 63},
        {extendedTrueMin, std::uint64_t{1} << 63, -16445 - 63},
        {multiply(3, extendedTrueMin), std::uint64_t{3} << 62, -16445 - 62},
    };
    for (const Case& c : cases) {
        const BinaryValue value = decompose(c.value);
        EXPECT_EQ(value.significand, c.significand) << hex(c.value);
        EXPECT_EQ(value.exponent, c.exponent) << hex(c.value);
    }
}

} // namespace
