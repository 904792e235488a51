#include "support/scripted_run.h"

#include <gtest/gtest.h>

namespace {

TEST(RunErrorReport, StandsAfterOneEmptyLineWithNothingAfterIt) {
    struct Case {
        const char* input;
        const char* lastEntry; // the prompt's tail and what was typed
        int error;
        int position;
    };
    const Case cases[] = {
        {"0\n5\n", "(3 nebo 5V)                    5", 11, 991},
        {"1E39\n", "(odpovida frekvenci krystalu/12 v KHz)    1E39", 6, 291},
        {"-1E39\n", "(odpovida frekvenci krystalu/12 v KHz)    -1E39", 6, 291},
        {"500\n3.5E38\n", "(3 nebo 5V)                    3.5E38", 6, 807},
        {"1000\n5\n1e39\n", "znovu      (2)1e39", 6, 1442},
        {"500\n5\n1E39\n", "zadej zvoleny kmitocet [MHz]   1E39", 6, 1796},
        // A negative speed whose search cannot move leaves a negative full
        // load: a chosen 0 is not below it, and the share of time divides
        // by it.
        {"-6.432805e-42\n5\n1\n0\n", "zadej zvoleny kmitocet [MHz]   0", 11, 1880},
        {"-1.19E-41\n3\n1\n\n", "zadej zvoleny kmitocet [MHz]   ", 11, 1880},
        {"500\n5\n12\n3.4028236E38\n", "0 = opakuj,  1 = konec   3.4028236E38", 6, 2329},
    };
    for (const Case& c : cases) {
        const TranscriptRun run = runTranscript(c.input);
        const std::string report = std::string(c.lastEntry) + "\n\nError " +
                                   std::to_string(c.error) +
                                   " at pgm-ctr: " + std::to_string(c.position);
        ASSERT_GE(run.text.size(), report.size()) << c.input;
        EXPECT_EQ(run.text.substr(run.text.size() - report.size()), report) << c.input;
        EXPECT_EQ(run.outcome.kind, Outcome::Kind::RunError) << c.input;
        EXPECT_EQ(run.outcome.status, c.error) << c.input;
    }
}

TEST(RunErrorReport, LargestSingleIsStoredWithoutAFault) {
    // Halfway to the next step above the largest single lies about 3.40282357E38: this entry
    // rounds down to the largest, while 3.4028236E38 in the table above overflows.
    const TranscriptRun run = runTranscript("500\n5\n12\n3.4028235E38\n");
    EXPECT_EQ(run.outcome.kind, Outcome::Kind::Normal);
    EXPECT_EQ(run.text.find("Error"), std::string::npos);
}

TEST(RunErrorReport, OnTheScreenTheCursorStaysJustAfterTheLastDigit) {
    const ScreenRun run = runOnScreen("0\n5\n");
    EXPECT_EQ(run.row(4), "zadej napajeci napeti (3 nebo 5V)                    5");
    EXPECT_EQ(run.row(5), "");
    EXPECT_EQ(run.row(6), "Error 11 at pgm-ctr: 991");
    EXPECT_EQ(run.cursorRow, 6);
    // The report has 24 characters, and columns count from 1.
    EXPECT_EQ(run.cursorColumn, 25);
}

TEST(ProgramEnd, ExitStatusForEachWayOut) {
    struct Case {
        const char* input;
        Outcome::Kind kind;
        int status;
    };
    // Running out of input, here at the voltage prompt, gives status 0 just as a normal end does,
    // so only the kind tells them apart.
    const Case cases[] = {
        {"500\n5\n12\n1\n", Outcome::Kind::Normal, 0}, {"1000\n5\n0\n", Outcome::Kind::Normal, 0},
        {"500\n", Outcome::Kind::EndOfInput, 0},       {"0\n5\n", Outcome::Kind::RunError, 11},
        {"1E39\n", Outcome::Kind::RunError, 6},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runTranscript(c.input).outcome;
        EXPECT_EQ(outcome.kind, c.kind) << c.input;
        EXPECT_EQ(outcome.status, c.status) << c.input;
    }
}

TEST(BreakKeys, AreEnteredAsCodesAndTheRunGoesOn) {
    // Ctrl+C, Ctrl+Z and Ctrl+\ at a prompt; the entry reads as 0.
    const TranscriptRun run = runTranscript("\x03\x1a\x1c\n5\n");
    // Each code shows as one question mark.
    EXPECT_NE(run.text.find("KHz)    ???\n"), std::string::npos);
    EXPECT_EQ(run.outcome.status, 11); // speed 0 reached the search
}

} // namespace

// After an entry that fills its line, the report still stands one empty
// line below; on a narrow screen it wraps at the margin like any text.
TEST(RunErrorReport, AfterAFullLineAndAcrossTheMargin) {
    // 61 columns of prompt and these 19 characters make exactly 80.
    const std::string entry = "0000000000000001E39";
    const ScreenRun full = runOnScreen(entry + "\n");
    EXPECT_EQ(full.row(14),
              "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    " + entry);
    EXPECT_EQ(full.row(15), "");
    EXPECT_EQ(full.row(16), "");
    EXPECT_EQ(full.row(17), "Error 6 at pgm-ctr: 291");
    EXPECT_EQ(full.cursorRow, 17);
    EXPECT_EQ(full.cursorColumn, 24);

    const ScreenRun narrow = runOnScreen(entry + "\n", 20);
    // At width 20 the prompt's 61 columns leave one space on this row, and the entry fills the
    // other 19.
    EXPECT_EQ(narrow.row(20), " " + entry);
    // The first 20 of the report's 23 characters, with the trailing space; index 22 is the row
    // above row 24.
    EXPECT_EQ(narrow.rows[22], "Error 6 at pgm-ctr: ");
    EXPECT_EQ(narrow.row(24), "291");
    EXPECT_EQ(narrow.cursorRow, 24);
    EXPECT_EQ(narrow.cursorColumn, 4);
}
