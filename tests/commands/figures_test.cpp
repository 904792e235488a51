#include "commands/figures.h"

#include "console/number_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ExtendedReal read(const char* text) {
    return readDecimalNumber(text).value;
}

TEST(Figures, DecimalWritesTheDialoguesDigitsOutInFull) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {".1602564", "0.1602564"},
        {"-.7936508", "-0.7936508"},
        {"-6.39959E-3", "-0.00639959"},
        {"6.510417E-4", "0.0006510417"},
        {"1.234568E+7", "12345680"},
        {"0", "0"},
        {"24", "24"},
        {"-59.52778", "-59.52778"},
        {"1E-9", "0.000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimal(read(c.value)), c.written) << c.value;
}

TEST(Figures, FixedRoundsTheExactValueOnceToEven) {
    const struct {
        const char* value;
        int decimals;
        const char* written;
    } cases[] = {
        // Exact ties go to the even digit.
        {"0.125", 2, "0.12"},
        {"0.375", 2, "0.38"},
        {"2.5", 0, "2"},
        {"3.5", 0, "4"},
        // Just below a tie: rounding the dialogue's 7 digits (1.005) again
        // would give 1.01.
        {"1.0049999999", 2, "1.00"},
        // The nearest binary value of 0.145 lies below it.
        {"0.145", 2, "0.14"},
        {"-0.7936508", 2, "-0.79"},
        {"-0.001", 2, "0.00"},
        // The nearest binary values of 0.0035, 0.155 and 0.165 lie above them,
        // that of 0.0025 below.
        {"0.0035", 3, "0.004"},
        {"0.155", 2, "0.16"},
        {"0.165", 2, "0.17"},
        {"0.0025", 3, "0.002"},
        {"9.9996", 3, "10.000"},
        {"12", 3, "12.000"},
        {"1E+20", 1, "100000000000000000000.0"},
        {"1E-4000", 6, "0.000000"},
        {"0", 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(read(c.value), c.decimals), c.written) << c.value << " to " << c.decimals;
}

TEST(Figures, FixedReadsASingleWithoutItsDialogueRounding) {
    // 0.1 as a single is 0.100000001490116...: to eight places it is still
    // 0.10000000, to ten 0.1000000015.
    EXPECT_EQ(fixed(0.1f, 8), "0.10000000");
    EXPECT_EQ(fixed(0.1f, 10), "0.1000000015");
}

} // namespace
