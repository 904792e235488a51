// The crystals report's text as a terminal shows it: within 80 columns
// whatever was asked, numbers as designers write them, signs in words, and
// the wide layout the same figures on one line a crystal.
#include "commands/crystals_command.h"

#include "commands/command_run.h"
#include "commands/dialogue_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The arguments of a run, in words.
std::string named(const std::vector<std::string_view>& arguments) {
    std::string name;
    for (const std::string_view argument : arguments)
        name += std::string(argument) + " ";
    return name;
}

// Every combination of the options that change the layout, on designs at
// 5 V and at 3 V, where crystals above the rating are marked, one where the
// rate asked is below what most crystals make, and one whose head keeps
// the exponent form.
std::vector<std::vector<std::string_view>> everyLayout() {
    struct Design {
        std::vector<std::string_view> point;
        std::string_view slowRate; // a rate some crystals cannot divide down to
        std::string_view crystal;  // one given, above full load
    };
    const Design designs[] = {
        {{"500", "5"}, "300", "6.5"},
        {{"500", "3"}, "300", "23.5"},
        {{"10", "3"}, "110", "1.5"},
        {{"1E-42", "5"}, "110", "1.5"},
    };
    const std::vector<std::vector<std::string_view>> bauds{{}, {"--baud", "9600"}, {"--baud", "@"}};
    const std::vector<std::vector<std::string_view>> frames{
        {}, {"--frame", "10"}, {"--frame", "1", "--timer-mode", "2"}};
    const std::vector<std::vector<std::string_view>> batteries{
        {},
        {"--battery", "220"},
        {"--battery", "220", "--board-ma", "0.02", "--self-discharge", "3", "--usable", "80"}};
    std::vector<std::vector<std::string_view>> runs;
    for (const Design& design : designs)
        for (const auto& baud : bauds)
            for (const auto& frame : frames)
                for (const auto& battery : batteries)
                    for (int isr = 0; isr < (frame.empty() ? 1 : 2); ++isr)
                        for (int limit = 0; limit < 2; ++limit)
                            for (int given = 0; given < 2; ++given)
                                for (int wide = 0; wide < 2; ++wide) {
                                    std::vector<std::string_view> run = design.point;
                                    for (const std::string_view word : baud)
                                        run.push_back(word == "@" ? design.slowRate : word);
                                    run.insert(run.end(), frame.begin(), frame.end());
                                    run.insert(run.end(), battery.begin(), battery.end());
                                    if (isr)
                                        run.insert(run.end(), {"--isr-cycles", "40"});
                                    if (limit)
                                        run.insert(run.end(), {"--max-utilisation", "80"});
                                    if (given)
                                        run.insert(run.end(), {"--crystal", design.crystal});
                                    if (wide)
                                        run.push_back("--wide");
                                    runs.push_back(run);
                                }
    return runs;
}

// The lines of the text after its head: the tables and their notes.
std::vector<std::string> tableLines(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    std::size_t first = 0;
    while (first < lines.size() && !lines[first].empty())
        ++first;
    return {lines.begin() + static_cast<long>(first), lines.end()};
}

// The rows of each crystal, in order of the tables: the words of every
// line that starts with one of the crystal column's cells.
std::vector<Words> rowsOf(const std::vector<std::string>& lines, const std::string& crystal) {
    std::vector<Words> rows;
    for (const std::string& line : lines) {
        const Words words = wordsOf(line);
        if (!words.empty() && words.front() == crystal)
            rows.push_back(words);
    }
    return rows;
}

// The words that name the choice, "best" or "best rated", at a row's end.
Words choiceOf(Words& row) {
    Words choice;
    while (row.back() == "best" || row.back() == "rated") {
        choice.insert(choice.begin(), row.back());
        row.pop_back();
    }
    return choice;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A point with a digit after it and none before: ".16".
bool bareFraction(const std::string& line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (line[i] == '.' && isDigit(line[i + 1]) && (i == 0 || !isDigit(line[i - 1])))
            return true;
    return false;
}

// A number in exponent form, "6.39959E-3", "1e5!"; not a hex register.
bool exponentForm(const std::string& word) {
    const std::size_t e = word.find_first_of("Ee");
    if (e == std::string::npos || e == 0 || word.rfind("0x", 0) == 0 || !isDigit(word[e - 1]))
        return false;
    std::size_t i = e + 1;
    if (i < word.size() && (word[i] == '-' || word[i] == '+'))
        ++i;
    return i < word.size() && isDigit(word[i]) && word.find_first_not_of("0123456789.-+") == e;
}

TEST(CrystalsText, EveryLayoutFits80ColumnsAndWideHasTheSameFigures) {
    // Each wide layout comes right after the same run without --wide.
    CommandRun tables{0, "", ""};
    std::vector<std::string_view> before;
    for (const std::vector<std::string_view>& arguments : everyLayout()) {
        SCOPED_TRACE(named(arguments));
        const CommandRun run = runCommandLine(crystalsCommand, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const bool wide = arguments.back() == "--wide";
        const std::vector<std::string> lines = linesOf(run.out);
        for (const std::string& line : lines) {
            if (!wide) {
                EXPECT_LE(line.size(), 80u) << line;
            }
            EXPECT_FALSE(bareFraction(line)) << line;
        }
        for (const std::string& line : tableLines(run.out))
            for (const std::string& word : wordsOf(line))
                EXPECT_FALSE(exponentForm(word)) << line;
        if (!wide) {
            tables = run;
            before = arguments;
            continue;
        }
        // The same head, and on one line a crystal the figures of its rows
        // of the tables, the crystal once and the choice last.
        ASSERT_EQ(std::vector<std::string_view>(arguments.begin(), arguments.end() - 1), before);
        const std::string head = tables.out.substr(0, tables.out.find("\n\n"));
        EXPECT_EQ(run.out.substr(0, run.out.find("\n\n")), head);
        const std::vector<std::string> wideLines = tableLines(run.out);
        const std::vector<std::string> tableText = tableLines(tables.out);
        // The wide table: its header after the blank line, then a row a
        // crystal up to the next blank line.
        ASSERT_GE(wideLines.size(), 3u);
        std::size_t crystals = 0;
        for (std::size_t i = 2; i < wideLines.size() && !wideLines[i].empty(); ++i) {
            ++crystals;
            const Words one = wordsOf(wideLines[i]);
            const std::vector<Words> each = rowsOf(tableText, one.front());
            ASSERT_FALSE(each.empty()) << wideLines[i];
            Words joined = each.front();
            const Words choice = choiceOf(joined);
            for (std::size_t t = 1; t < each.size(); ++t)
                joined.insert(joined.end(), each[t].begin() + 1, each[t].end());
            joined.insert(joined.end(), choice.begin(), choice.end());
            EXPECT_EQ(one, joined);
            EXPECT_EQ(rowsOf(wideLines, one.front()).size(), 1u) << wideLines[i];
        }
        // As many rows as the ranking has.
        std::size_t ranked = 0;
        while (2 + ranked < tableText.size() && !tableText[2 + ranked].empty())
            ++ranked;
        EXPECT_EQ(crystals, ranked);
        EXPECT_GT(crystals, 0u);
    }
}

// A rate below what a crystal can divide down to, TH1 0x00 with SMOD 0:
// the column gives that slowest rate, f / 98304 baud, on those rows only.
// 10 cycles/ms at 3 V with 110 baud: 10 MHz makes it (0x13, 0.11 % slow),
// 11.0592 MHz only 112.5 baud, 2.27 % fast, and 12 MHz 122.0703125.
// 19.6608 MHz / 98304 is 200 baud exactly, which it makes.
TEST(CrystalsText, ARateBelowTheSlowestSaysTheSlowestRate) {
    const CommandRun run = runCommandLine(crystalsCommand, {"10", "3", "--baud", "110"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = tableLines(run.out);
    EXPECT_EQ(rowsOf(lines, "10").back(), (Words{"10", "110", "0", "0x13", "0.11", "slow"}));
    EXPECT_EQ(rowsOf(lines, "11.0592").back(),
              (Words{"11.0592", "110", "0", "0x00", "2.27", "fast!", "112.50"}));
    EXPECT_EQ(rowsOf(lines, "12").back(),
              (Words{"12", "110", "0", "0x00", "10.97", "fast!", "122.07"}));
    EXPECT_NE(run.out.find("\ncrystal MHz  UART baud  SMOD   TH1  error %        slowest baud\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nslowest baud: the 110 baud asked is below the slowest rate this "
                           "crystal makes,\n  with TH1 0x00 and SMOD 0; the error is that "
                           "rate's\n"),
              std::string::npos)
        << run.out;
    // 19.6608 MHz divides down to 200 baud exactly, at the slowest setting;
    // 20 MHz's slowest is 203.45.
    const CommandRun edge = runCommandLine(crystalsCommand, {"500", "5", "--baud", "200"});
    const std::vector<std::string> edgeLines = tableLines(edge.out);
    EXPECT_EQ(rowsOf(edgeLines, "19.6608").back(), (Words{"19.6608", "200", "0", "0x00", "0.00"}));
    EXPECT_EQ(rowsOf(edgeLines, "20").back(),
              (Words{"20", "200", "0", "0x00", "1.73", "fast!", "203.45"}));
    // A rate every crystal makes has neither column nor note.
    const CommandRun made = runCommandLine(crystalsCommand, {"10", "3", "--baud", "300"});
    EXPECT_EQ(made.out.find("slowest"), std::string::npos) << made.out;
    // Nor has the rate above the fastest a crystal makes, TH1 0xFF with
    // SMOD 1, which is too slow.
    const CommandRun fast = runCommandLine(crystalsCommand, {"500", "5", "--baud", "1000000"});
    EXPECT_EQ(fast.out.find("slowest"), std::string::npos) << fast.out;
}

// The layout is the text's: --wide with a whole other output is refused;
// the help names the wide layout, the days and where the crystals are
// listed.
TEST(CrystalsText, WideIsTheTextsAndTheHelpSaysWhatTheTablesShow) {
    for (const std::vector<std::string_view>& arguments :
         std::vector<std::vector<std::string_view>>{
             {"500", "5", "--wide", "--csv"}, {"500", "5", "--frame", "10", "--setup", "--wide"}}) {
        const CommandRun run = runCommandLine(crystalsCommand, arguments);
        EXPECT_EQ(run.status, 2) << named(arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("takes no --wide"), std::string::npos) << run.err;
    }
    const CommandRun help = runCommandLine(crystalsCommand, {"--help"});
    ASSERT_EQ(help.status, 0);
    for (const char* said :
         {"(kmitocet(1) lists them)", "the fastest standard rate made\nwithin 1 %",
          "battery's life in\ndays", "--wide", "marked *", "beyond its tolerance !"})
        EXPECT_NE(help.out.find(said), std::string::npos) << said << "\n" << help.out;
    EXPECT_EQ(help.out.find("hours"), std::string::npos);
    for (const std::string& line : linesOf(help.out))
        EXPECT_LE(line.size(), 80u) << line;
}

} // namespace
