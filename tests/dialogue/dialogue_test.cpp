/*
 * Runs the crystal-frequency dialogue on scripted input and compares what it prints with expected
 * Czech text. Lines of a script answer the prompts in order: speed, voltage, the menu if the
 * search passes 24 MHz, the frequency to check, and the closing question, so one answer too many
 * or too few shifts those after it. runTranscript gives the running text and how the run ended,
 * while screenWhileWaiting gives rows and cursor once the script is used up. The builders at the
 * top assemble expected output piece by piece, and the tests join these pieces in the order the
 * program prints them. The tests share only constants.
 */
#include "console/screen.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::string_view speedLine =
    "zadej pozadovanou prumernou vypocetni rychlost procesoru v strojovych";
// 61 characters with the trailing blanks, so an entry starts in column 62. Cursor checks take
// their column from this length, so the blanks count.
constexpr std::string_view speedPrompt =
    "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    ";
constexpr std::string_view voltagePrompt = "zadej napajeci napeti (3 nebo 5V)                    ";
constexpr std::string_view fullUseText =
    "Pro 100% vyuziti vypocetni rychlosti by mel krystal kmitocet";
constexpr std::string_view closingPrompt = "0 = opakuj,  1 = konec   ";
constexpr std::string_view checkPrompt = "zadej zvoleny kmitocet [MHz]   ";

// Seven lines, compared byte for byte, including the blank before the end of the fifth. On a
// cleared screen they fill rows 1 to 7 and leave the cursor on row 8.
const std::string introduction =
    "Program optimalizuje kmitocet krystalu procesoru ATMEL AT89C2051\n"
    "tak, aby vzhledm k pozadovane prumerne vypocetni rychlosti byl\n"
    "prikon procesoru minimalni. Principem usporneho rezimu je\n"
    "cyklicke stridani aktivniho rezimu a rezimu IDL. Typickou aplikaci\n"
    "je pevna casova smycka, napr. u hodin, kde procesor na zacatku \n"
    "casoveho ramce vykona potrebne funkce a zbytek casu ceka v IDL\n"
    "rezimu na preruseni od casovace.\n";

// The five line feeds leave rows 8 to 12 blank below the introduction, which puts the two prompt
// lines on rows 13 and 14. The last line feed stands for the end of the entry or, with nothing
// typed, for the one written when input runs out.
std::string speedEntry(std::string_view typed) {
    return "\n\n\n\n\n" + std::string(speedLine) + "\n" + std::string(speedPrompt) +
           std::string(typed) + "\n";
}

// The frequency is the speed times 12 / 1000, so 500 gives 6 MHz. It is passed as printed, with
// its blanks, as in " 6 ". The leading line feed is the blank first row of the cleared screen; the
// clear itself adds nothing to a transcript, since the line was already empty.
std::string voltageScreen(std::string_view frequency, std::string_view typed) {
    return "\n" + std::string(fullUseText) + "\n" + placed({{1, frequency}, {15, "MHz"}}) + "\n" +
           std::string(voltagePrompt) + std::string(typed) + "\n";
}

long count(const std::string& text, std::string_view what) {
    long found = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

// Utilisation is the full-load frequency over the optimum: 6 / 17.01601 gives 35.26091 %. The
// block ends with a line feed, and callers add the blank line that precedes the check prompt.
std::string reportBlock(std::string_view full, std::string_view optimum, std::string_view current,
                        std::string_view utilisation) {
    return "\n\n\n" +
           placed({{1, "kmitocet odpovidajici zadane rychlosti  "}, {43, full}, {57, " [ MHz ]"}}) +
           "\n" + placed({{1, "optimalni kmitocet krystalu   "}, {43, optimum}, {57, " [ MHz ]"}}) +
           "\n" + placed({{1, "spotreba                      "}, {43, current}, {57, " [ mA ]"}}) +
           "\n" +
           placed({{1, "vyuziti vypocetni rychlosti   "}, {43, utilisation}, {57, "  [ % ]"}}) +
           "\n\n\n"
           "Vypocitany optimalni kmitocet krystalu nemusi v dane aplikaci \n"
           "vyhovovat. Proto je mozne zkontrolovat spotrebu pri jinem kmitoctu.\n";
}

// The ratio compares this current with the one in the report: 6.78 / 6.574121 gives 1.031317.
// There is no leading line feed, because the block directly follows the line end of the entry or
// the 24 MHz warning.
std::string checkBlock(std::string_view current, std::string_view utilisation,
                       std::string_view ratio) {
    return placed({{1, "spotreba je"}, {15, current}, {29, " [ mA ]"}}) + "\n" +
           placed({{1, "vyuziti vypocetni rychlosti  "}, {43, utilisation}, {57, "  [ % ] "}}) +
           "\n" + placed({{1, "spotreba vzrostla  "}, {29, ratio}, {43, "krat "}}) + "\n";
}

const std::string closing = "\n\n" + std::string(closingPrompt);

// Has no line feed at the end: the answer is typed right after "(2)" on the fourth line.
const std::string outOfRangeMenu =
    "optimalni kmitocet je vetsi nez 24 MHz, nelze najit minimum spotreby\n"
    "konec      (0)\n"
    "pokracovat (1)\n"
    "znovu      (2)";

// One probe of the search. The " f " at its start occurs in none of the other expected texts, so
// counting it counts the probes.
std::string traceLine(std::string_view frequency, std::string_view current) {
    return placed({{1, " f "}, {15, frequency}, {29, " I "}, {43, current}});
}

// The rows a text would fill on a screen with no clear or scroll in it,
// trailing blanks dropped as ScreenRun::row drops them.
std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string row = text.substr(start, end == std::string::npos ? end : end - start);
        // For a row of blanks find_last_not_of gives npos, and adding 1 wraps to 0, which leaves
        // an empty row.
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
        // The piece after the last line feed is a row too, so "a\n" gives "a" and an empty row.
        // That extra row agrees with the blank rows expected below the text.
        if (end == std::string::npos)
            return rows;
        start = end + 1;
    }
}

// Rows from `first` down to row 25 are these, and blank past them. The
// transcript cannot show this: it marks no clear made at the start of a line.
void expectRowsFrom(const ScreenRun& run, int first, const std::vector<std::string>& rows) {
    for (int row = first; row <= Screen::screenRows; ++row) {
        const auto at = static_cast<std::size_t>(row - first);
        EXPECT_EQ(run.row(row), at < rows.size() ? rows[at] : "") << "row " << row;
    }
}

TEST(Dialogue, TypicalRunFromIntroductionToTheEnd) {
    const TranscriptRun run = runTranscript("500\n5\n12\n1\n");
    const std::string& text = run.text;
    EXPECT_EQ(run.outcome.kind, Outcome::Kind::Normal);
    EXPECT_EQ(run.outcome.status, 0);

    const std::string start = introduction + speedEntry("500") + voltageScreen(" 6 ", "5");
    ASSERT_EQ(text.substr(0, start.size()), start);
    // The expected numbers fit a search that raises the frequency by 0.5 % a probe: 6 times 1.005
    // to the power 209 is about 17.016, reached on the 210th line.
    EXPECT_EQ(count(text, " f "), 210);
    const std::string end = reportBlock(" 6 ", " 17.01601 ", " 6.574121 ", " 35.26091 ") + "\n" +
                            std::string(checkPrompt) + "12\n" +
                            checkBlock(" 6.78 ", " 50 ", " 1.031317 ") + closing + "1\n";
    // Without this check a shorter text would make the unsigned subtraction below wrap, and substr
    // would throw instead of the test reporting a failure.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(Dialogue, ScreenRowsAtTheSpeedAndVoltagePrompts) {
    // The script has no line end here, so the run is caught with the entry still open and the
    // cursor just after it: 61 + 3 + 1 = column 65.
    const ScreenRun atSpeed = screenWhileWaiting("500");
    for (int row = 8; row <= 12; ++row)
        EXPECT_EQ(atSpeed.row(row), "") << row;
    EXPECT_EQ(atSpeed.row(7), "rezimu na preruseni od casovace.");
    EXPECT_EQ(atSpeed.row(13), speedLine);
    EXPECT_EQ(atSpeed.row(14), std::string(speedPrompt) + "500"); // typed from column 62
    EXPECT_EQ(atSpeed.cursorRow, 14);
    EXPECT_EQ(atSpeed.cursorColumn, 65);

    // A speed of 2000 gives exactly 24 MHz, the highest accepted. Row 5 is the first probe, at the
    // full-load frequency itself.
    const ScreenRun atVoltage = screenWhileWaiting("2000\n5\n");
    EXPECT_EQ(atVoltage.row(1), "");
    EXPECT_EQ(atVoltage.row(2), fullUseText);
    EXPECT_EQ(atVoltage.row(3), placed({{1, " 24"}, {15, "MHz"}}));
    EXPECT_EQ(atVoltage.row(4), std::string(voltagePrompt) + "5");
    EXPECT_EQ(atVoltage.row(5), placed({{1, " f"}, {15, " 24"}, {29, " I"}, {43, " 16.32"}}));
}

TEST(Dialogue, VoltageOtherThanThreeOrFiveClearsAndAsksAgain) {
    const TranscriptRun run = runTranscript("500\n4\n3.5\n0\n3.0\n");
    // Joining the four screens without a gap proves that nothing is printed between a refusal and
    // the next prompt. 3.5 is refused rather than rounded, and 3.0 is accepted as 3.
    EXPECT_NE(run.text.find(voltageScreen(" 6 ", "4") + voltageScreen(" 6 ", "3.5") +
                            voltageScreen(" 6 ", "0") + voltageScreen(" 6 ", "3.0") +
                            placed({{1, " f "}, {15, " 6 "}})),
              std::string::npos);

    // Nothing of the speed entry or of the refused voltage stays above.
    const ScreenRun again = screenWhileWaiting("500\n4\n");
    expectRowsFrom(again, 1, rowsOf(voltageScreen(" 6 ", "")));
    EXPECT_EQ(again.cursorRow, 4);
    EXPECT_EQ(again.cursorColumn, static_cast<int>(voltagePrompt.size()) + 1);
}

TEST(Dialogue, EntriesAreStoredAsSinglesBeforeTheyAreCompared) {
    struct Case {
        const char* input;
        bool refused;
    };
    // Singles near 2000 lie about 0.000122 apart, so half a step is about 0.000061. 2000.00006 is
    // below that and becomes 2000, while 2000.00007 rounds up to the next single and is over the
    // limit.
    const Case speeds[] = {
        {"2000\n", false}, {"2000.00006\n", false}, {"2000.00007\n", true}, {"2000.001\n", true}};
    for (const Case& c : speeds) {
        const std::string text = runTranscript(c.input).text;
        EXPECT_EQ(count(text, "byla zadana prilis velka rychlost, "), c.refused ? 1 : 0) << c.input;
        EXPECT_EQ(count(text, voltagePrompt), c.refused ? 0 : 1) << c.input;
    }
    // Near 3 the step is about 0.00000024: 3.0000001 becomes 3, but 3.0000002 rounds up and is
    // refused. A refusal shows as a second voltage prompt and no trace line.
    const Case voltages[] = {{"3.0000001\n", false}, {"3.0000002\n", true}};
    for (const Case& c : voltages) {
        const std::string text = runTranscript("500\n" + std::string(c.input)).text;
        EXPECT_EQ(count(text, voltagePrompt), c.refused ? 2 : 1) << c.input;
        EXPECT_EQ(count(text, " f "), c.refused ? 0 : 155) << c.input;
    }
}

TEST(Dialogue, ChosenFrequencyCheck) {
    struct Case {
        const char* input;
        std::string expected;
    };
    const std::string warning =
        "Varovani, zvoleny kmitocet je vetsi, nez max. kmitocet procesoru 24 MHz\n";
    const std::string tooLow = "\n\n Zvoleny kmitocet je prilis nizky.\n\n";
    const std::string prompt(checkPrompt);
    // With 500 the full-load frequency is 6 MHz, and a choice equal to it is already too low. 24
    // brings no warning; 25 brings one but is still calculated, with 6 / 25 = 24 % utilisation.
    const Case cases[] = {
        {"500\n5\n24\n", prompt + "24\n" + checkBlock(" 6.78 ", " 25 ", " 1.031317 ")},
        {"500\n5\n25\n", prompt + "25\n" + warning + checkBlock(" 6.832 ", " 24 ", " 1.039226 ")},
        {"500\n5\n6\n3\n12\n", prompt + "6\n" + tooLow + prompt + "3\n" + tooLow + prompt + "12\n" +
                                   checkBlock(" 6.78 ", " 50 ", " 1.031317 ")},
        {"500\n3\n24\n", prompt + "24\n" + checkBlock(" 3.0025 ", " 25 ", " 1.115578 ")},
        // The full-load line shows 12 x the cycles in extended precision,
        // not the single it is stored as (6.959999E-4).
        {"0.058\n5\n1\n", reportBlock(" .000696 ", " .1837655 ", " 1.236785 ", " .3787434 ") +
                              "\n" + prompt + "1\n" +
                              checkBlock(" 1.303571 ", " 6.959999E-2 ", " 1.053999 ")},
    };
    for (const Case& c : cases) {
        const std::string text = runTranscript(c.input).text;
        // The scripts stop before the closing question is answered, so the text ends with that
        // prompt and the line feed written at the end of input.
        const std::string expected = c.expected + closing + "\n";
        ASSERT_GE(text.size(), expected.size()) << c.input;
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << c.input;
    }
}

TEST(Dialogue, OutOfRangeMenuAnswers) {
    const std::string& menu = outOfRangeMenu;
    {
        const TranscriptRun run = runTranscript("1000\n5\n1\n");
        EXPECT_EQ(count(run.text, " f "), 140);
        const auto menuAt = run.text.find(menu);
        ASSERT_NE(menuAt, std::string::npos);
        // Right below the last trace line, which shows the probe above 24 MHz.
        const auto lastTrace = run.text.rfind(" f ", menuAt);
        // 23 characters reach exactly to the end of the frequency: it starts in column 15, after
        // 14 characters, and is 9 long with its blanks. The current behind it is left out.
        EXPECT_EQ(run.text.substr(lastTrace, 23), placed({{1, " f "}, {15, " 24.0029 "}}));
        EXPECT_EQ(run.text.find('\n', lastTrace) + 1, menuAt);
        EXPECT_EQ(run.text.substr(menuAt + menu.size(), 2), "1\n");
        EXPECT_EQ(run.text.find(reportBlock(" 12 ", " 24.0029 ", " 9.960056 ", " 49.99397 ")),
                  menuAt + menu.size() + 2);
    }
    {
        const TranscriptRun run = runTranscript("1000\n5\n0\n");
        EXPECT_EQ(run.outcome.kind, Outcome::Kind::Normal);
        // The answer 0 ends the run with no report: the menu, the digit and its line feed are the
        // last output.
        EXPECT_EQ(run.text.substr(run.text.size() - menu.size() - 2), menu + "0\n");
    }
    {
        // Again: the speed prompt below the menu, without clearing.
        const TranscriptRun run = runTranscript("1000\n5\n2\n");
        EXPECT_NE(run.text.find(menu + "2\n" + speedEntry("")), std::string::npos);
        EXPECT_EQ(run.outcome.kind, Outcome::Kind::EndOfInput);

        // The window has scrolled: the prompt on its last row, the menu and
        // the search's trace still above it.
        const ScreenRun screen = screenWhileWaiting("1000\n5\n2\n");
        // The last trace line, four menu rows, five blank rows and two prompt rows make 12, so
        // they fill rows 13 to 24. Row 25 has to be blank.
        expectRowsFrom(
            screen, 13,
            rowsOf(traceLine(" 24.0029 ", " 9.96 ") + "\n" + menu + "2\n" + speedEntry("")));
        for (int row = 1; row < 13; ++row)
            EXPECT_EQ(screen.row(row).substr(0, 3), " f ") << "row " << row;
        EXPECT_EQ(screen.cursorRow, 24);
        EXPECT_EQ(screen.cursorColumn, static_cast<int>(speedPrompt.size()) + 1);
    }
    {
        // The answer 5 goes on to the report just as 1 does. The optimum is one probe above the
        // start: 24 times 1.005 is 24.12, and 24 / 24.12 gives 99.50249 %.
        const TranscriptRun run = runTranscript("2000\n3\n5\n");
        EXPECT_NE(run.text.find(reportBlock(" 24 ", " 24.12 ", " 6.94 ", " 99.50249 ")),
                  std::string::npos);
    }
}

// A full-load frequency of 11.88 MHz passes 24 MHz on the 142nd probe. As the current rises there,
// the search ends with a report and no menu, unlike with 1000, where it is still falling.
TEST(Dialogue, RiseAtTheFirstProbeAbove24MHzIsStillTheMinimum) {
    const std::string text = runTranscript("990\n5\n").text;
    EXPECT_EQ(count(text, " f "), 142);
    EXPECT_EQ(count(text, outOfRangeMenu), 0);
    EXPECT_NE(text.find(traceLine(" 24.00109 ", " 9.896401 ") + "\n" +
                        reportBlock(" 11.88 ", " 24.00109 ", " 9.89634 ", " 49.49775 ") + "\n" +
                        std::string(checkPrompt)),
              std::string::npos);
}

TEST(Dialogue, RefusalsGrowMoreInsistentUntilTheIntroductionComesBack) {
    // Each refused speed is shown as the frequency it would need: 2001 times 12 / 1000 is 24.012
    // MHz.
    const auto refusal = [](std::string_view message, std::string_view frequency) {
        return "\n\n\n" + std::string(message) + "\n" +
               placed({{1, "kmitocet krystalu by byl"}, {29, frequency}, {43, "MHz "}}) + "\n";
    };
    const std::string text = runTranscript("3000\n2001\n2500\n10000\n3000\n3000\n").text;
    // The wording changes with each of the first five refusals and then stays at "jeste,". The
    // whole text is compared, so an introduction or voltage prompt slipping in between would fail
    // too.
    const std::string expected =
        introduction + speedEntry("3000") + refusal("byla zadana prilis velka rychlost, ", " 36 ") +
        speedEntry("2001") + refusal("prosim jeste mene, ", " 24.012 ") + speedEntry("2500") +
        refusal("ATMEL umi pouze 24 MHz,", " 30 ") + speedEntry("10000") +
        refusal("jeste mene,", " 120 ") + speedEntry("3000") + refusal("jeste,", " 36 ") +
        speedEntry("3000") + refusal("jeste,", " 36 ") + speedEntry("");
    EXPECT_EQ(text, expected);

    // The count survives "again" from the menu and is reset by a new start.
    const std::string again = runTranscript("3000\n1000\n5\n2\n3000\n").text;
    // The second 3000 gets the second message although an accepted speed came between the two.
    EXPECT_EQ(count(again, "prosim jeste mene, "), 1);
    const std::string restarted = runTranscript("3000\n500\n5\n12\n0\n3000\n").text;
    EXPECT_EQ(count(restarted, "byla zadana prilis velka rychlost, "), 2);
    EXPECT_EQ(count(restarted, "prosim jeste mene, "), 0);
}

TEST(Dialogue, ClosingAnswers) {
    struct Case {
        const char* answer;
        bool repeats;
    };
    // What counts is the value of the answer: zero repeats, a lone "-" reads as zero, and other
    // numbers end the run, -1 included.
    const Case cases[] = {{"0", true}, {"-", true}, {"1", false}, {"7", false}, {"-1", false}};
    for (const Case& c : cases) {
        const TranscriptRun run = runTranscript("500\n5\n12\n" + std::string(c.answer) + "\n");
        EXPECT_EQ(count(run.text, "Program optimalizuje"), c.repeats ? 2 : 1) << c.answer;
        // A repeated run finds no more input at its speed prompt and so ends with EndOfInput,
        // while an answer that closes the dialogue ends it normally.
        EXPECT_EQ(run.outcome.kind, c.repeats ? Outcome::Kind::EndOfInput : Outcome::Kind::Normal)
            << c.answer;
        if (!c.repeats)
            continue;
        // A new start on a cleared screen, as at the first.
        SCOPED_TRACE(c.answer);
        const ScreenRun screen = screenWhileWaiting("500\n5\n12\n" + std::string(c.answer) + "\n");
        expectRowsFrom(screen, 1, rowsOf(introduction + speedEntry("")));
        EXPECT_EQ(screen.cursorRow, 14);
        EXPECT_EQ(screen.cursorColumn, static_cast<int>(speedPrompt.size()) + 1);
    }
    // A lone "-" at the menu is a zero too, and ends the program.
    const TranscriptRun menu = runTranscript("1000\n5\n-\n");
    EXPECT_EQ(menu.outcome.kind, Outcome::Kind::Normal);
    // These words open the report, so their absence shows that the menu answer did not go on to
    // it.
    EXPECT_EQ(count(menu.text, "kmitocet odpovidajici"), 0);
}

TEST(Dialogue, EndOfInputEndsTheCurrentLineAndTheRun) {
    const TranscriptRun empty = runTranscript("");
    EXPECT_EQ(empty.text, introduction + speedEntry(""));
    EXPECT_EQ(empty.outcome.kind, Outcome::Kind::EndOfInput);
    EXPECT_EQ(empty.outcome.status, 0);

    // An unfinished last entry counts as entered.
    const TranscriptRun unfinished = runTranscript("500\n5");
    // The 5 has no line end in the script, yet it gets one in the transcript and the search starts
    // right below it.
    EXPECT_NE(unfinished.text.find(std::string(voltagePrompt) + "5\n f "), std::string::npos);
    // The run then stops at the next prompt, whose line is ended with nothing typed on it.
    EXPECT_EQ(unfinished.text.substr(unfinished.text.size() - checkPrompt.size() - 1),
              std::string(checkPrompt) + "\n");
}

} // namespace
