// The crystals report against the dialogue: each row must show what the
// dialogue shows when that crystal is the chosen frequency.
#include "commands/crystals_command.h"

#include "commands/command_run.h"
#include "commands/dialogue_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

// The CSV's rows, after its comment lines and its header.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    bool header = true;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("#", 0) == 0)
            continue;
        if (!header)
            rows.push_back(fieldsOf(line));
        header = false;
    }
    return rows;
}

// The value after a head line's label: "least current         6.574121 mA".
std::string headValue(const std::string& text, std::string_view label) {
    for (const std::string& line : linesOf(text))
        if (line.rfind(label, 0) == 0)
            return wordsOf(line.substr(label.size())).front();
    return "no line " + std::string(label);
}

TEST(CrystalsCommand, RowsAndHeadAreWhatTheDialogueShows) {
    struct Case {
        const char* speed;
        const char* voltage;
        const char* menuAnswer; // the dialogue's "continue" when no minimum is found
        std::size_t rows;
        const char* firstCrystal;
        const char* why; // the line that says why no minimum was found
    };
    const Case cases[] = {
        // Full load at 6 MHz: the crystals above it, not 6 itself.
        {"500", "5", "", 16, "6.144", ""},
        {"500", "3", "", 16, "6.144", ""},
        {"1000", "5", "1\n", 9, "12.288", "the current still falls at 24 MHz"},
        {"150", "3", "", 27, "1.8432", ""},
        // 12 x 0.058 / 1000 in extended precision is .000696; stored as a
        // single it would print as 6.959999E-4.
        {"0.058", "5", "", 27, "1.8432", ""},
        {"1E-42", "5", "1\n", 27, "1.8432", "no minimum: the full-load frequency is so small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        const CommandRun run = runCommandLine(runCrystals, {c.speed, c.voltage, "--csv"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string entries = std::string(c.speed) + "\n" + c.voltage + "\n" + c.menuAnswer;
        const auto rows = csvRows(run.out);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.front()[0], c.firstCrystal);
        EXPECT_EQ(rows.back()[0], "24");
        for (const auto& row : rows) {
            const DialogueFigures shown = dialogueFigures(entries + row[0] + "\n");
            EXPECT_EQ(row[1], shown.chosenCurrent) << row[0];
            EXPECT_EQ(row[2], shown.chosenRatio) << row[0];
            EXPECT_EQ(row[3], shown.chosenUtilisation) << row[0];
        }
        const DialogueFigures report = dialogueFigures(entries + "24\n");
        const bool found = c.menuAnswer[0] == '\0';
        EXPECT_EQ(headValue(run.out, "# full-load frequency"), report.fullLoad);
        EXPECT_EQ(headValue(run.out, found ? "# optimum frequency" : "# search stopped at"),
                  report.optimum);
        EXPECT_EQ(headValue(run.out, "# least current"), report.leastCurrent);
        EXPECT_EQ(headValue(run.out, "# utilisation"), report.utilisation);
        EXPECT_EQ(run.out.find("no minimum") != std::string::npos, !found);
        EXPECT_NE(run.out.find(c.why), std::string::npos);
    }
}

TEST(CrystalsCommand, TheIssuesFiguresFor500At5V) {
    const CommandRun run = runCommandLine(runCrystals, {"500", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headValue(run.out, "optimum frequency"), "17.01601");
    EXPECT_EQ(headValue(run.out, "least current"), "6.574121");
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : linesOf(run.out))
        rows.push_back(wordsOf(line));
    const std::vector<std::string> twelve{"12", "6.78", "1.031317", "50", "4800", "1", ".1602564"};
    const std::vector<std::string> top{"24", "6.78", "1.031317", "25", "9600", "1", ".1602564"};
    EXPECT_NE(std::find(rows.begin(), rows.end(), twelve), rows.end()) << run.out;
    EXPECT_NE(std::find(rows.begin(), rows.end(), top), rows.end()) << run.out;
    EXPECT_EQ(run.out.find('*'), std::string::npos);
}

TEST(CrystalsCommand, At3VCrystalsAbove12MHzAreMarkedWithTheRating) {
    const CommandRun text = runCommandLine(runCrystals, {"500", "3", "--battery", "220"});
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> firstWords;
    for (const std::string& line : linesOf(text.out))
        if (!line.empty())
            firstWords.push_back(wordsOf(line).front());
    for (const char* marked : {"12.288*", "14.7456*", "24*"})
        EXPECT_NE(std::find(firstWords.begin(), firstWords.end(), marked), firstWords.end())
            << marked;
    EXPECT_NE(std::find(firstWords.begin(), firstWords.end(), "12"), firstWords.end());
    const std::string note = "* above 12 MHz: the parts are rated to 12 MHz at 2.7 to 6 V; 24 MHz "
                             "needs 4.0 to 6.0 V\n";
    EXPECT_EQ(text.out.substr(text.out.size() - note.size()), note);
    // 220 mAh over the 12 MHz row's current, the single nearest 2.695 mA.
    const std::vector<std::string> twelve{"12",   "2.695", "1.001326", "50",
                                          "4800", "1",     ".1602564", "81.63266"};
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : linesOf(text.out))
        rows.push_back(wordsOf(line));
    EXPECT_NE(std::find(rows.begin(), rows.end(), twelve), rows.end()) << text.out;
    EXPECT_EQ(headValue(text.out, "battery"), "220");

    const CommandRun csv = runCommandLine(runCrystals, {"500", "3", "--csv", "--battery", "220"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find("\ncrystal_mhz,current_ma,ratio,utilisation_percent,uart_baud,"
                           "uart_smod,uart_error_percent,battery_hours\n"),
              std::string::npos);
    EXPECT_NE(csv.out.find("\n12,2.695,1.001326,50,4800,1,.1602564,81.63266\n"), std::string::npos);
    EXPECT_NE(csv.out.find("\n12.288,"), std::string::npos);
    EXPECT_NE(csv.out.find("# at 3 V, crystals above 12 MHz"), std::string::npos);
    for (const std::string& line : linesOf(csv.out))
        EXPECT_TRUE(line.rfind("# ", 0) == 0 || line.find(' ') == std::string::npos) << line;
}

// The manual page's example of the exponent form is what the program
// prints for that number.
TEST(CrystalsCommand, TheManualPagesExponentFormIsWhatTheProgramPrints) {
    std::ifstream page(std::string(KMITOCET_SOURCE_DIR) + "/docs/kmitocet.1.in");
    const std::string text{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found,
                                  std::regex(R"(exponent form \(\\fB([^\\]*)\\-([0-9]+)\\fP\))")));
    const std::string shown = found[1].str() + "-" + found[2].str();
    const CommandRun run = runCommandLine(runCrystals, {shown, "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headValue(run.out, "speed"), shown);
}

TEST(CrystalsCommand, NoCrystalAboveFullLoad) {
    const CommandRun run = runCommandLine(runCrystals, {"2000", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headValue(run.out, "search stopped at"), "24.12");
    EXPECT_NE(run.out.find("\nno standard crystal lies above the full-load frequency"),
              std::string::npos);
    const CommandRun csv = runCommandLine(runCrystals, {"2000", "5", "--csv"});
    EXPECT_EQ(csv.out.substr(csv.out.rfind("\ncrystal_mhz")),
              "\ncrystal_mhz,current_ma,ratio,utilisation_percent,uart_baud,uart_smod,"
              "uart_error_percent\n");
}

} // namespace
