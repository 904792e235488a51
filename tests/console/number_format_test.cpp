#include "console/number_format.h"

#include "runtime/extended_real.h"
#include "support/extended_values.h"
#include "support/single_bits.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Printed {
    ExtendedReal value;
    const char* text;
};

std::string hex(ExtendedReal value) {
    std::ostringstream out;
    out << std::hexfloat << value;
    return out.str();
}

void expectPrinted(std::initializer_list<Printed> cases) {
    for (const Printed& printed : cases)
        EXPECT_EQ(formatNumber(printed.value), printed.text) << "value " << hex(printed.value);
}

ExtendedReal single(float value) {
    return value;
}
ExtendedReal singleWithBits(std::uint32_t bits) {
    return singleFromBits(bits);
}

// The integer 1234567499999999995 needs 19 digits: its 18-digit significand
// is an exact tie whose rounding carries into the eighth digit.
const ExtendedReal tieCarryingIntoEighthDigit = static_cast<ExtendedReal>(1234567499999999995ULL);
const ExtendedReal justBelowThatTie = static_cast<ExtendedReal>(1234567499999999994ULL);

const std::initializer_list<Printed> examples = {
    {0.0_x, " 0 "},
    {-0.0_x, " 0 "},
    {single(6.0f), " 6 "},
    {single(-3.5f), "-3.5 "},
    {single(0.5f), " .5 "},
    {single(100.0f), " 100 "},
    {single(24.012f), " 24.012 "},
    {single(17.01601f), " 17.01601 "},
    {single(1.0f / 3.0f), " .3333333 "},
    {single(2.0f / 3.0f), " .6666667 "},
    {single(0.1f), " .1 "},
    {single(1234567.0f), " 1234567 "},
    {single(1234567.5f), " 1234568 "},
    {single(12345678.0f), " 1.234568E+7 "},
    {single(10000000.0f), " 1E+7 "},
    {9999999.5_x, " 1E+7 "},
    {single(0.0012345f), " .0012345 "},
    {single(0.01234567f), " 1.234567E-2 "},
    {single(0.00001f), " .00001 "},
    {single(0.0000001f), " .0000001 "},
    {single(0.00000015f), " 1.5E-7 "},
    {single(0.00000001f), " 1E-8 "},
    {singleWithBits(0x7F7FFFFF), " 3.402823E+38 "},
    {singleWithBits(0x00800000), " 1.175494E-38 "},
};

TEST(FormatNumber, PrintsTheDocumentedExamples) {
    expectPrinted(examples);
}

TEST(FormatNumber, PrintsTheFiguresOfTheDialogue) {
    expectPrinted({
        {single(6.574121f), " 6.574121 "},
        {35.2609097957611083984375_x, " 35.26091 "},
        {0.7647304534912109375_x, " .7647305 "},
        {single(24.0029f), " 24.0029 "},
        {singleWithBits(0x40C0F5C2), " 6.03 "},
        {single(8.58f), " 8.58 "},
    });
}

// The eighth digit decides alone, after the 18-digit rounding: rounding the
// exact value straight to seven digits, or to nearest-even on seven digits,
// gives other results.
TEST(FormatNumber, RoundsOnTheEighthDigitAwayFromZero) {
    expectPrinted({
        {1234566.5_x, " 1234567 "},
        {single(12345665.0f), " 1.234567E+7 "},
        {single(-1234567.5f), "-1234568 "},
        {nextTowardZero(1234567.5_x), " 1234568 "},
        {tieCarryingIntoEighthDigit, " 1.234568E+18 "},
        {justBelowThatTie, " 1.234567E+18 "},
    });
}

TEST(FormatNumber, ACarryOutOfTheFirstDigitRaisesTheExponent) {
    expectPrinted({
        {0.99999995_x, " 1 "},
        {singleWithBits(0x3F7FFFFF), " .9999999 "}, // 0.99999994: no carry
        {single(9999999.0f), " 9999999 "},
        {99999995.0_x, " 1E+8 "},
        {-9999999.5_x, "-1E+7 "},
        // The 18-digit significand itself rounds up to 10^18 here.
        {nextTowardZero(1.0_x), " 1 "},
        {nextTowardZero(10000000.0_x), " 1E+7 "},
        {1e4000_x, " 1E+4000 "},
        {1e-4000_x, " 1E-4000 "},
    });
}

// Seven digits on either side of the point still print in fixed form.
TEST(FormatNumber, UsesExponentFormBeyondSevenDigitsBeforeOrAfterThePoint) {
    expectPrinted({
        {single(1200000.0f), " 1200000 "},
        {single(12000000.0f), " 1.2E+7 "},
        {single(1.234567f), " 1.234567 "},
        {single(0.1234567f), " .1234567 "},
        {single(0.0123456f), " .0123456 "},
        {single(0.0000012f), " .0000012 "},
        {single(0.00000123f), " 1.23E-6 "},
    });
}

TEST(FormatNumber, WritesTheExponentWithAsManyDigitsAsItNeeds) {
    expectPrinted({
        {singleWithBits(0x000116C2), " 9.999946E-41 "}, // the single read from 1E-40
        {singleWithBits(0x00000001), " 1.401298E-45 "},
        {extendedMax, " 1.189731E+4932 "},
        {extendedMin, " 3.362103E-4932 "},
        {extendedTrueMin, " 3.6452E-4951 "},
    });
}

TEST(FormatNumber, ANegativeValueDiffersOnlyInTheSignPosition) {
    for (const Printed& printed : examples) {
        if (printed.value == 0)
            continue;
        const std::string positive = formatNumber(absolute(printed.value));
        ASSERT_EQ(positive[0], ' ') << "value " << hex(printed.value);
        EXPECT_EQ(formatNumber(-absolute(printed.value)), "-" + positive.substr(1))
            << "value " << hex(printed.value);
    }
}

// Under a directed rounding mode the 18-digit significands of these two
// would land on the other side of 1234567.5E+12.
TEST(FormatNumber, RoundsToNearestWhateverTheCallersRoundingMode) {
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        EXPECT_EQ(formatNumber(tieCarryingIntoEighthDigit), " 1.234568E+18 ") << "mode " << mode;
        EXPECT_EQ(formatNumber(justBelowThatTie), " 1.234567E+18 ") << "mode " << mode;
        EXPECT_EQ(std::fegetround(), mode);
    }
    std::fesetround(FE_TONEAREST);
}

// A single is formatted from its own bits; the text must be that of its
// widened value, also for subnormals, the extremes, both zeros, and at
// random (all of them are checked by kmitocet_format_proof).
TEST(FormatNumber, ASingleFromItsBitsPrintsAsItsWidenedValue) {
    std::vector<std::uint32_t> patterns{0x00000000u, 0x80000000u, 0x00000001u, 0x007FFFFFu,
                                        0x00800000u, 0x7F7FFFFFu, 0x3F800000u, 0x4CBEBC20u};
    std::mt19937 random(9);
    for (int i = 0; i < 20000; ++i)
        patterns.push_back(static_cast<std::uint32_t>(random()));
    for (const std::uint32_t bits : patterns) {
        const float value = singleFromBits(bits);
        if (!std::isfinite(value))
            continue;
        char chars[NumberText::capacity];
        const std::string text(chars, formatNumberInto(chars, value));
        EXPECT_EQ(text, formatNumber(value)) << "bits " << std::hex << bits;
    }
}

} // namespace
