#include "console/number_format.h"

#include "printf_number_format.h"
#include "support/extended_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

// printf is the reference only where long double is the 80-bit format.
#if KMITOCET_HOST_HAS_80_BIT
namespace {

std::string hex(long double value) {
    std::ostringstream out;
    out << std::hexfloat << value;
    return out.str();
}

// The value, its negation and its neighbours `ulps` either way all print as
// the printf-based reference prints them.
void expectAsReference(std::initializer_list<long double> values, int ulps = 0) {
    for (const long double value : values) {
        std::vector<long double> around{value};
        long double up = value;
        long double down = value;
        for (int i = 0; i < ulps; ++i) {
            up = std::nextafter(up, __builtin_infl());
            down = std::nextafter(down, 0.0L);
            around.push_back(up);
            around.push_back(down);
        }
        for (const long double v : around) {
            if (!std::isfinite(v))
                continue;
            EXPECT_EQ(formatNumber(fromHostLongDouble(v)), printf_reference::formatNumber(v))
                << hex(v);
            EXPECT_EQ(formatNumber(fromHostLongDouble(-v)), printf_reference::formatNumber(-v))
                << hex(-v);
        }
    }
}

long double integer(std::uint64_t value) {
    return static_cast<long double>(value);
}

// 19-digit integers ending in 5 whose eighteen digits are an exact tie
// ending in 49999999999: the one place the eighth digit needs the exact
// comparison, and where a tie goes up; the neighbours go either way.
TEST(FormatNumberAgainstPrintf, ExactTiesThatDecideTheEighthDigit) {
    expectAsReference({integer(1000000499999999995u), integer(1458765499999999995u),
                       integer(5000000499999999995u), integer(9999998499999999995u),
                       // Carries into a new digit: 1E+19.
                       integer(9999999499999999995u)},
                      1);
}

// The 80-bit values that came closest to the rounding decision without an
// exact tie among tens of millions of near ties (scripts/bench.sh --proof).
TEST(FormatNumberAgainstPrintf, TheClosestNearTiesFound) {
    expectAsReference({
        0xe.742f42a1db365aep+7791L,
        0xe.aec967a9d2f1221p-11959L,
        0xa.9e411cf8e835b6ap+2021L,
        0xb.db59debe5299b72p-15162L,
        0x8.374c566beaad06fp+11464L,
        0xb.a054ab9912f49a8p+4027L,
        0x9.17c36ff6843a659p-11882L,
        0xd.2a9a8efc5967928p-2761L,
        0xf.5c55798d410d6f5p-13318L,
        0xb.cc59b07788498ep-2746L,
    });
}

// Exact powers of ten land on 10^17 once scaled, which the scaling can
// approach from below; the others are as near as the format comes.
TEST(FormatNumberAgainstPrintf, PowersOfTen) {
    expectAsReference({1e0L,     1e1L,    1e17L,    1e18L,   1e19L,   1e20L,    1e24L,
                       1e27L,    1e28L,   1e38L,    1e39L,   1e-1L,   1e-7L,    1e-8L,
                       1e-38L,   1e-45L,  1e100L,   1e-100L, 1e1000L, 1e-1000L, 1e4000L,
                       1e-4000L, 1e4932L, 1e-4931L, 1e-4950L},
                      2);
}

// Just below a power of ten: the rounding to seven digits or already the
// eighteen-digit one carries into a new leading digit, or only just not.
TEST(FormatNumberAgainstPrintf, CarriesIntoANewLeadingDigit) {
    expectAsReference({9.9999995L, 9.99999949999999999L, 9.999999999999999995L, 9.9999995e20L,
                       9.99999949999999999e-20L, 9.9999995e4931L, 9.9999995e-4940L,
                       9.999999999999999995e4931L},
                      2);
}

TEST(FormatNumberAgainstPrintf, ExponentExtremesAndSubnormals) {
    expectAsReference({LDBL_TRUE_MIN, 2 * LDBL_TRUE_MIN, 3 * LDBL_TRUE_MIN,
                       LDBL_MIN - LDBL_TRUE_MIN, LDBL_MIN, LDBL_MAX, FLT_TRUE_MIN, FLT_MIN, FLT_MAX,
                       DBL_TRUE_MIN, DBL_MAX},
                      2);
}

} // namespace
#endif
