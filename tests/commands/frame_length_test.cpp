/*
 * Checks how a frame length typed in milliseconds becomes a whole number of picoseconds. One table
 * pairs accepted spellings with their exact count, the other pairs refused ones with a part of the
 * UsageError message they must raise. Both ends of the range, 0.01 and 10000, are accepted.
 */
#include "commands/frame_length.h"

#include "commands/command_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameLength, ReadsEveryDigitExactly) {
    struct Case {
        const char* argument;
        std::int64_t picoseconds;
    };
    // One millisecond is 10^9 picoseconds, so nine decimals fit exactly: 16.666666667 gives
    // 16'666'666'667. The exponent may be written with E or d, in either case shown here.
    const Case cases[] = {
        {"10", 10'000'000'000},
        {"0.01", 10'000'000},
        {"10000", 10'000'000'000'000},
        {"1E4", 10'000'000'000'000},
        {"1d1", 10'000'000'000},
        {"+2.5e-1", 250'000'000},
        {".5", 500'000'000},
        {"16.666666667", 16'666'666'667},
        {"0.123456789", 123'456'789},
        // Zeros past the picosecond take nothing away.
        {"10.000000000000", 10'000'000'000},
        {"0.0100000000000000000000", 10'000'000},
        {"000100.0", 100'000'000'000},
        {"0.000001E4", 10'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readFrameLength(c.argument).picoseconds, c.picoseconds) << c.argument;
}

TEST(FrameLength, RefusesWhatItCannotHoldAsWritten) {
    struct Case {
        const char* argument;
        const char* says;
    };
    // Range is judged on the digits as written and before precision: 10000.0000000001 is refused
    // as out of range, while 9999.9999999999, inside it, fails only for its tenth decimal.
    const Case cases[] = {
        {"", "not a number"},
        {"ten", "not a number"},
        {"5E", "not a number"},
        {"11,0592", "not a number"},
        {"-inf", "not a number"},
        {"0", "must be from"},
        {"-0", "must be from"},
        {"-5", "must be from"},
        {"0.0099999999999", "must be from"},
        {"10000.0000000001", "must be from"},
        {"10001", "must be from"},
        {"1E5", "must be from"},
        {"1E-99999999999999999999", "must be from"},
        {"1E99999999999999999999", "must be from"},
        // Exponents that a 64-bit count would wrap round to 1.
        {"1E18446744073709551617", "must be from"},
        {"1E-18446744073709551615", "must be from"},
        {"0.0123456789012", "held to a picosecond"},
        {"9999.9999999999", "held to a picosecond"},
        {"1.23456789012E1", "held to a picosecond"},
    };
    // ADD_FAILURE does not throw, so a wrongly accepted argument is recorded and the remaining
    // cases still run.
    for (const Case& c : cases) {
        try {
            readFrameLength(c.argument);
            ADD_FAILURE() << "accepted " << c.argument;
        } catch (const UsageError& error) {
            EXPECT_NE(error.message.find(c.says), std::string::npos)
                << c.argument << ": " << error.message;
            EXPECT_NE(error.message.find(quoted(c.argument)), std::string::npos) << c.argument;
        }
    }
}

} // namespace
