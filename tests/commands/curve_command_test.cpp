/*
 * Runs the curve command and compares its CSV with the trace the dialogue prints for the same
 * speed and voltage. One helper pulls figures out of the dialogue's transcript, another splits the
 * CSV into cells, and a third compares two figures as numbers after checking how the CSV's is
 * written. A further test takes the curve straight from the library, to check its steps as singles
 * and not as printed digits. The last tests cover refused options and the help text.
 */
#include "commands/curve_command.h"

#include "commands/command_design.h"
#include "commands/command_run.h"
#include "commands/command_runner.h"
#include "commands/dialogue_figures.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// The frequency and current of each of the dialogue's trace lines.
std::vector<std::vector<std::string>> traceOf(const std::string& entries) {
    std::vector<std::vector<std::string>> trace;
    // rfind from position 0 is a prefix test, so a line with " f " further along is not taken for
    // a probe.
    for (const std::string& line : linesOf(runTranscript(entries).text))
        if (line.rfind(" f ", 0) == 0) {
            const std::vector<std::string> words = wordsOf(line);
            trace.push_back({words[1], words[3]});
        }
    return trace;
}

// Takes the CSV without its header and cuts each line at its first two commas. A third comma stays
// in the last cell, where sameNumber's pattern refuses it.
std::vector<std::vector<std::string>> curveRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : linesOf(csv)) {
        const auto first = line.find(',');
        const auto second = line.find(',', first + 1);
        rows.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                        line.substr(second + 1)});
    }
    return rows;
}

// The dialogue's figure and the CSV's are one number: the same digits,
// written with a 0 before the point and no exponent in the CSV.
::testing::AssertionResult sameNumber(const std::string& csv, const std::string& dialogue) {
    // Refuses .000012, 5. and 1.206E-5, all of which stod would read without complaint, so the
    // form has to be checked before the values.
    static const std::regex designersForm(R"(-?[0-9]+(\.[0-9]+)?)");
    if (!std::regex_match(csv, designersForm))
        return ::testing::AssertionFailure() << csv << " is not as a designer writes it";
    // Exact comparison holds here: 0.00001206 and 1.206E-5 are the same decimal, so both parse to
    // the same double.
    if (std::stod(csv) != std::stod(dialogue))
        return ::testing::AssertionFailure() << csv << " is not the dialogue's " << dialogue;
    return ::testing::AssertionSuccess();
}

TEST(CurveCommand, UpToWhereTheSearchStoppedTheRowsAreTheDialoguesTrace) {
    struct Case {
        const char* speed;
        const char* voltage;
        std::size_t traceLines;
        std::size_t rows;
        std::vector<std::string> last;
    };
    // The row counts follow from the step: from 6 MHz, 278 steps of 1.005 are the first to pass 24
    // MHz, giving 279 rows; from 12 MHz it takes 139, giving 140. At 1E-42 the frequency is 12 of
    // the smallest steps a single has, and 12.06 rounds back to 12.
    const Case cases[] = {
        // 500 cycles/ms at 24.00577 MHz: 6 / 24.00577 of the time.
        {"500", "5", 210, 279, {"24.00577", "24.99399", "6.780289"}},
        {"1000", "3", 85, 140, {"24.0029", "49.99397", "4.315074"}},
        // The search itself passed 24 MHz: nothing more to add.
        {"1000", "5", 140, 140, {"24.0029", "49.99397", "9.96"}},
        // A probe that cannot move is the whole grid.
        {"1E-42", "5", 1, 1, {"0.00000000000000000000000000000000000000000001681558", "100", "6"}},
        // Below 1 MHz and 1 %: the dialogue writes .000012 and 1.206E-5.
        {"0.001", "5", 1527, 2910, {"24.00202", "0.00004999579", "3.600209"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        const CommandRun run = runCommandLine(curveCommand, {c.speed, c.voltage});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
                  "frequency_mhz,utilisation_percent,current_ma");
        const auto rows = curveRows(run.out.substr(run.out.find('\n') + 1));
        const auto trace = traceOf(std::string(c.speed) + "\n" + c.voltage + "\n0\n");
        // Both counts are asserted before the loop, which indexes rows by the trace's length.
        ASSERT_EQ(trace.size(), c.traceLines);
        ASSERT_EQ(rows.size(), c.rows);
        for (std::size_t i = 0; i < trace.size(); ++i) {
            EXPECT_TRUE(sameNumber(rows[i][0], trace[i][0])) << "probe " << i;
            EXPECT_TRUE(sameNumber(rows[i][2], trace[i][1])) << "probe " << i;
        }
        // Compared with itself, a cell is tested for its form alone; this reaches the utilisation
        // and the rows past the trace.
        for (const auto& row : rows)
            for (const std::string& cell : row)
                ASSERT_TRUE(sameNumber(cell, cell));
        EXPECT_EQ(rows.back(), c.last);
    }
}

TEST(CurveCommand, EachProbeIsTheLastTimes1005AsASingleUpToTheFirstAbove24MHz) {
    CommandCheckPoints checks;
    const CurrentCurve curve = currentCurve(readDesignPoint("500", "5"), checks);
    // Without rows beyond the search's own, the steps after it would go untested.
    ASSERT_GT(curve.points.size(), curve.searchProbes);
    EXPECT_EQ(curve.points.front().frequency, 6.0f);
    EXPECT_EQ(curve.points.front().utilisation, 1.0f);
    // The product of two singles fits a long double exactly, so the one rounding is the cast back
    // to single, and equality can be exact.
    for (std::size_t i = 1; i < curve.points.size(); ++i)
        EXPECT_EQ(
            curve.points[i].frequency,
            static_cast<float>(static_cast<long double>(curve.points[i - 1].frequency) * 1.005f))
            << i;
    // Together these pin the end: one probe above 24 MHz and no more, here 24.00577 after about
    // 23.886.
    EXPECT_GT(curve.points.back().frequency, 24.0f);
    EXPECT_LE(curve.points[curve.points.size() - 2].frequency, 24.0f);
}

} // namespace

// The crystals' options ask of the picture's crystals: without a picture
// they are refused, and a crystal named below full load is refused as the
// crystals command refuses it.
TEST(CurveCommand, TheCrystalsOptionsAreRefusedWhereTheyAskNothing) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"500", "5", "--baud", "9600"},
         "kmitocet curve: --baud needs --svg: the CSV has no crystals"},
        {{"500", "5", "--crystal", "7"},
         "kmitocet curve: --crystal needs --svg: the CSV has no crystals"},
        {{"500", "5", "--svg", "-", "--frame-error", "5"},
         "kmitocet curve: --frame-error needs --frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const CommandRun run = runCommandLine(curveCommand, c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Only the text before the first semicolon is pinned; what follows may be reworded.
        EXPECT_EQ(run.err.substr(0, run.err.find(';')), c.error);
    }
    const CommandRun curve =
        runCommandLine(curveCommand, {"500", "5", "--svg", "-", "--crystal", "5"});
    const CommandRun crystals = runCommandLine(crystalsCommand, {"500", "5", "--crystal", "5"});
    EXPECT_EQ(curve.status, 2);
    EXPECT_EQ(curve.out, "");
    EXPECT_EQ(curve.err,
              "kmitocet curve: the crystal '5' MHz is not above the full-load frequency, 6 MHz\n");
    // Cutting at the first colon drops the command's name, the one part in which the two messages
    // may differ.
    EXPECT_EQ(crystals.err.substr(crystals.err.find(':')), curve.err.substr(curve.err.find(':')));
}

// The help names the demands the picture's crystals are judged by.
TEST(CurveCommand, TheHelpNamesTheCrystalsDemands) {
    const std::string help = commandHelp(curveCommand);
    for (const char* option :
         {"--crystal MHZ", "--baud RATE", "--baud-error PCT", "--frame MS", "--frame-error PPM",
          "--timer-mode M", "--reload-latency N", "--isr-cycles N", "--max-utilisation PCT"})
        EXPECT_NE(help.find("\n  " + std::string(option) + "  "), std::string::npos) << option;
    EXPECT_NE(help.find("a dot where the crystal meets"), std::string::npos) << help;
    EXPECT_EQ(help.find("--battery"), std::string::npos) << help;
}
