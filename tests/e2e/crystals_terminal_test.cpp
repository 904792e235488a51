// The crystals report in a terminal of 80 columns: with every option, each
// line shows as one row of the screen, none broken onto the next.

#include "e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::PaneState;
using e2e::TmuxSession;

const std::string program = KMITOCET_BINARY;

// Every option that adds to the text, at 3 V, where the rating marks the
// rows above 12 MHz too.
const std::vector<std::string> everyOption{
    "crystals", "500",       "3",   "--baud",       "9600", "--frame",
    "10",       "--battery", "220", "--board-ma",   "0.02", "--self-discharge",
    "3",        "--usable",  "80",  "--isr-cycles", "40",   "--max-utilisation",
    "80",       "--crystal", "6.5",
};

std::vector<std::string> linesWithoutTrailingBlanks(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

class CrystalsInATerminal : public e2e::TmuxTest {};

TEST_F(CrystalsInATerminal, EveryOptionFitsAnEightyByTwentyFiveScreen) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), everyOption.begin(), everyOption.end());
    const e2e::CommandResult run = e2e::runCommand(argv);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = linesWithoutTrailingBlanks(run.output);
    ASSERT_GT(lines.size(), 25u) << "a report of one screen would show no scrolling";

    std::string command = program;
    for (const std::string& argument : everyOption)
        command += " " + argument;
    // The report a screen at a time, each window under a line of its own
    // that says the window is whole: a line wider than the terminal would
    // take two rows and push the window's last line off the screen.
    constexpr std::size_t window = 23;
    for (std::size_t first = 0; first < lines.size(); first += window) {
        const std::size_t last = std::min(lines.size(), first + window);
        const std::string end = "END-" + std::to_string(first);
        TmuxSession pane(command + " | sed -n '" + std::to_string(first + 1) + "," +
                         std::to_string(last) + "p'; echo " + end + "; sleep 1000");
        PaneState shown;
        ASSERT_TRUE(pane.waitFor(
            [&](const PaneState& state) {
                for (const std::string& row : state.rows)
                    if (row == end)
                        return true;
                return false;
            },
            shown))
            << shown.describe();
        EXPECT_EQ(shown.width, 80);
        for (std::size_t i = first; i < last; ++i)
            EXPECT_EQ(shown.rows.at(i - first), lines[i]) << "line " << i + 1 << "\n"
                                                          << shown.describe();
        EXPECT_EQ(shown.rows.at(last - first), end) << shown.describe();
    }
}

} // namespace
