#include "runtime/integer_quotient.h"

#include "runtime/real_arithmetic.h"
#include "support/extended_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using Exact = __int128;

constexpr std::uint64_t top = ExtendedBits::integerBit;

ExtendedReal fromFields(std::uint64_t significand, int power, bool negative = false) {
    const auto biased = static_cast<std::uint16_t>(ExtendedBits::exponentBias + power);
    return extendedFromBits({significand, static_cast<std::uint16_t>(
                                              negative ? biased | ExtendedBits::signBit : biased)});
}

void expectSameBits(ExtendedReal actual, ExtendedReal expected, const char* what) {
    EXPECT_EQ(actual.bits(), expected.bits()) << what << ": " << actual << " for " << expected;
}

// Where both integers fit the significand, the unit's one division (or the
// software one's) is the correctly rounded quotient to agree with.
TEST(RoundedQuotient, AgreesWithOneDivisionWhereBothFitTheSignificand) {
    struct Case {
        std::int64_t numerator;
        std::int64_t denominator;
    };
    const Case cases[] = {
        {1, 3},
        {2, 3},
        {-1, 3},
        {13333, 1},
        {159996000, 16000000},
        {-4, 16},
        {1, 10},
        {INT64_MAX, 3},
        {INT64_MAX, INT64_MAX - 1},
        {1, INT64_MAX},
        {7, 7},
    };
    for (const Case& c : cases)
        expectSameBits(roundedQuotient(c.numerator, c.denominator),
                       divide(c.numerator, c.denominator), "table");

    std::mt19937_64 random(20261224);
    for (int i = 0; i < 20000; ++i) {
        const auto magnitude = static_cast<std::int64_t>(random() >> (1 + random() % 63));
        const std::int64_t numerator = (random() & 1) != 0 ? -magnitude : magnitude;
        const auto denominator = static_cast<std::int64_t>((random() >> (1 + random() % 63)) | 1);
        expectSameBits(roundedQuotient(numerator, denominator), divide(numerator, denominator),
                       "seeded");
    }
}

// Both scaled by one factor the quotient stays, so wide operands must round
// as their 64-bit quotient does: a power of two shifts the bits the long
// division sees, an odd factor leaves them no zero tail.
TEST(RoundedQuotient, WideOperandsWithACommonFactorRoundAsTheirQuotient) {
    std::mt19937_64 random(1224);
    const Exact factors[] = {Exact{1} << 62, (Exact{1} << 61) + 15, 1'000'000'000'000'000'001};
    for (const Exact factor : factors)
        for (int i = 0; i < 5000; ++i) {
            const std::uint64_t numerator = random() >> (1 + random() % 63);
            const std::uint64_t denominator = (random() >> (1 + random() % 63)) | 1;
            expectSameBits(roundedQuotient(numerator * factor, denominator * factor),
                           divide(numerator, denominator), "common factor");
            expectSameBits(roundedQuotient(-(numerator * factor), denominator * factor),
                           divide(-static_cast<std::int64_t>(numerator), denominator), "negative");
        }
}

// Integers of 66 bits keep two bits beyond the significand, so each way of
// rounding is seen exactly.
TEST(RoundedQuotient, RoundsToNearestWithTiesToEven) {
    const Exact twoTo65 = Exact{1} << 65;
    struct Case {
        Exact numerator;
        ExtendedReal expected;
        const char* what;
    };
    const Case cases[] = {
        {twoTo65 + 1, fromFields(top, 65), "under half: down"},
        {twoTo65 + 2, fromFields(top, 65), "half, even below: down"},
        {twoTo65 + 6, fromFields(top + 2, 65), "half, odd below: up"},
        {twoTo65 + 3, fromFields(top + 1, 65), "over half: up"},
        {(Exact{1} << 66) - 1, fromFields(top, 66), "up past the significand"},
        {-(twoTo65 + 6), fromFields(top + 2, 65, true), "negative, half: up in magnitude"},
        {(Exact{1} << 126) + 1, fromFields(top, 126), "the widest"},
    };
    for (const Case& c : cases)
        expectSameBits(roundedQuotient(c.numerator, 1), c.expected, c.what);
    // The same ties below 1, from a wide denominator.
    expectSameBits(roundedQuotient(1, twoTo65 + 2), fromFields(~std::uint64_t{0}, -66),
                   "just below 2^-65");
    expectSameBits(roundedQuotient(0, twoTo65), ExtendedReal(0), "zero");
}

// A single bound is weighed at its binary value, a hair off the decimal it
// was read from, and a quotient one part in 2^67 past it is over it: a
// division in doubles would call these equal. The bound's power of two
// shifts either side, so both ways are seen.
TEST(QuotientAtMost, WeighsTheSinglesBinaryValueExactly) {
    // 0.1f is 13,421,773 x 2^-27.
    const Exact tenth = Exact{13'421'773} << 40;
    const Exact twoTo67 = Exact{1} << 67;
    const Exact twoTo100 = Exact{1} << 100;
    struct Case {
        Exact numerator;
        Exact denominator;
        SingleReal bound;
        bool atMost;
        const char* what;
    };
    const Case cases[] = {
        {tenth, twoTo67, 0.1f, true, "the bound's own value"},
        {tenth + 1, twoTo67, 0.1f, false, "a hair over it"},
        {1, 10, 0.1f, true, "the decimal it was read from, below it"},
        {3 * twoTo100, 3, 0x1p100f, true, "a bound above 2^24"},
        {3 * twoTo100 + 1, 3, 0x1p100f, false, "a hair over a bound above 2^24"},
        {1, twoTo100, 0x1p-100f, true, "a bound below 1"},
        {1, twoTo100 - 1, 0x1p-100f, false, "a hair over a bound below 1"},
        {0, 1, 0, true, "nothing within nothing"},
        {0, 1, -0.0f, true, "nothing within a negative zero"},
        {1, twoTo100, 0, false, "something beyond nothing"},
        {0, 1, -1, false, "nothing within a negative bound"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotientAtMost(c.numerator, c.denominator, c.bound), c.atMost) << c.what;
}

} // namespace
