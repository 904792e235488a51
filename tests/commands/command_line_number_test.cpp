/*
 * Holds the number reading of the command line against that of the dialogue. Where a text is
 * wholly one decimal number the two must give the same value; text the dialogue would read only in
 * part must be refused. The last test rounds an entry to single precision and follows two ways
 * this can fail, both thrown as UsageError.
 */
#include "commands/command_runner.h"

#include "console/number_reader.h"
#include "runtime/run_error.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineNumber, AWholeDecimalNumberHasTheDialoguesValue) {
    for (const char* text : {"500", "+5", "-5", ".5", "5.", "11.0592", "2000.00006", "1E3", "1e-3",
                             "2.5D+2", "0", "1E5000"}) {
        const auto value = readCommandLineNumber(text);
        // An empty result must stop the test before it is dereferenced.
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(*value, parseNumber(text)) << text;
    }
}

TEST(CommandLineNumber, AnythingElseIsNoNumber) {
    // Each of these the dialogue would read as a number, or as 0.
    for (const char* text : {"", "11,0592", "5 ", " 5", "5V", "5E", "1e+", "1.2.3", ".", "-", "+",
                             "&H1F4", "0x10", "nan", "inf", "E5", "--5"})
        EXPECT_FALSE(readCommandLineNumber(text)) << '"' << text << '"';
}

TEST(CommandLineNumber, StoredAsTheDialogueStoresAnEntry) {
    EXPECT_EQ(readStoredArgument("3.0000001", "the voltage"), 3.0f);
    try {
        // The greatest single is about 3.4E38, so this cannot be stored.
        readStoredArgument("1E39", "the speed");
        FAIL() << "a speed beyond the single range was stored";
    } catch (const UsageError& error) {
        EXPECT_EQ(error.message, "the speed is too large: '1E39'");
    }
    // The overflow is not left pending for the next check point.
    EXPECT_EQ(pendingFault(), RunError::None);
    try {
        readStoredArgument("12 MHz", "the frequency");
        FAIL() << "a number with text after it was read";
    } catch (const UsageError& error) {
        EXPECT_EQ(error.message, "the frequency is not a number: '12 MHz'");
    }
}

} // namespace
