// The crystals report against the dialogue: each row must show what the
// dialogue shows when that crystal is the chosen frequency.
#include "commands/crystals_command.h"

#include "commands/command_run.h"
#include "commands/csv_table.h"
#include "commands/dialogue_figures.h"
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The value after a head line's label: "least current         6.574121 mA".
std::string headValue(const std::string& text, std::string_view label) {
    // rfind from position 0 tests whether the line starts with the label. The first such line
    // wins, and only the first word after the label is returned, without the unit.
    for (const std::string& line : linesOf(text))
        if (line.rfind(label, 0) == 0)
            return wordsOf(line.substr(label.size())).front();
    // Also used to check that a line is absent: the test of the crystal to buy expects this very
    // text at 5 V.
    return "no line " + std::string(label);
}

// The dialogue's figure in the head's form: a 0 before the point and the
// exponent written out, "0.000696", unless that is a long row of zeros.
std::string headForm(const std::string& dialogue) {
    std::string text = dialogue;
    const bool negative = text.front() == '-';
    if (negative)
        text.erase(0, 1);
    long exponent = 0;
    if (const std::size_t e = text.find('E'); e != std::string::npos) {
        exponent = std::stol(text.substr(e + 1));
        text.erase(e);
    }
    std::string digits = text;
    std::size_t point = digits.find('.');
    if (point == std::string::npos)
        point = digits.size();
    else
        digits.erase(point, 1);
    long at = static_cast<long>(point) + exponent;
    for (; at <= 0; ++at)
        digits.insert(0, "0");
    while (at > static_cast<long>(digits.size()))
        digits += '0';
    if (at < static_cast<long>(digits.size()))
        digits.insert(static_cast<std::size_t>(at), ".");
    digits = (negative ? "-" : "") + digits;
    return digits.size() <= 16 ? digits : dialogue;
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
        {"500", "5", "", 20, "6.144", ""},
        {"500", "3", "", 20, "6.144", ""},
        {"1000", "5", "1\n", 11, "12.288", "the current still falls at 24 MHz"},
        // Full load at 1.8 MHz: all but 1 MHz.
        {"150", "3", "", 33, "1.8432", ""},
        // 12 x 0.058 / 1000 in extended precision is .000696; stored as a
        // single it would print as 6.959999E-4.
        {"0.058", "5", "", 34, "1", ""},
        {"1E-42", "5", "1\n", 34, "1", "no minimum: the full-load frequency is so small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        const CommandRun csv = runCommandLine(crystalsCommand, {c.speed, c.voltage, "--csv"});
        ASSERT_EQ(csv.status, 0) << csv.err;
        EXPECT_EQ(csv.err, "");
        const CommandRun run = runCommandLine(crystalsCommand, {c.speed, c.voltage});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string entries = std::string(c.speed) + "\n" + c.voltage + "\n" + c.menuAnswer;
        const auto rows = csvOf(csv.out).rows;
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.front()[0], c.firstCrystal);
        EXPECT_EQ(rows.back()[0], "24");
        // The head gives the dialogue's digits with a 0 before the point.
        const DialogueFigures report = dialogueFigures(entries + "24\n");
        const bool found = c.menuAnswer[0] == '\0';
        EXPECT_EQ(headValue(run.out, "full-load frequency"), headForm(report.fullLoad));
        EXPECT_EQ(headValue(run.out, found ? "optimum frequency" : "search stopped at"),
                  headForm(report.optimum));
        EXPECT_EQ(headValue(run.out, "least current"), headForm(report.leastCurrent));
        EXPECT_EQ(headValue(run.out, "utilisation"), headForm(report.utilisation));
        EXPECT_EQ(run.out.find("no minimum") != std::string::npos, !found);
        EXPECT_NE(run.out.find(c.why), std::string::npos);
    }
}

// The words of each line of the text that starts with the crystal, in
// order: its row of each table.
using Rows = std::vector<std::vector<std::string>>;
Rows crystalRows(const std::string& text, std::string_view crystal) {
    Rows rows;
    for (const std::string& line : linesOf(text)) {
        const std::vector<std::string> words = wordsOf(line);
        if (!words.empty() && words.front() == crystal)
            rows.push_back(words);
    }
    return rows;
}

TEST(CrystalsCommand, TheIssuesFiguresFor500At5V) {
    const CommandRun run = runCommandLine(crystalsCommand, {"500", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headValue(run.out, "optimum frequency"), "17.01601");
    EXPECT_EQ(headValue(run.out, "least current"), "6.574121");
    // 12 MHz / (12 x 32 x 13) x 2 = 4807.69 baud, 0.16 % fast: TH1 = 256 - 13.
    const Rows twelve{{"12", "6.780", "1.0313", "50.00"},
                      {"12", "4800", "1", "0xF3", "0.16", "fast"}};
    const Rows top{{"24", "6.780", "1.0313", "25.00"}, {"24", "9600", "1", "0xF3", "0.16", "fast"}};
    EXPECT_EQ(crystalRows(run.out, "12"), twelve) << run.out;
    EXPECT_EQ(crystalRows(run.out, "24"), top) << run.out;
    // Nothing asked, nothing to meet; the best is named in the head and its
    // row, and the UART's columns say what they show.
    EXPECT_EQ(crystalRows(run.out, "16.384").front(),
              (std::vector<std::string>{"16.384", "6.576", "1.0003", "36.62", "best"}));
    EXPECT_EQ(run.out.find("meets"), std::string::npos);
    EXPECT_NE(run.out.find("\nbest crystal          16.384 MHz, 6.576 mA, ratio 1.0003\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\nUART                  the fastest standard rate made within 1 % on "
                           "each row\n"),
              std::string::npos);
    // At 5 V the part is rated to its limit: no crystal is above the
    // rating, and no second choice is made within it.
    EXPECT_EQ(run.out.find('*'), std::string::npos);
    EXPECT_EQ(run.out.find("rated"), std::string::npos) << run.out;
}

TEST(CrystalsCommand, At3VCrystalsAbove12MHzAreMarkedWithTheRating) {
    const CommandRun text = runCommandLine(crystalsCommand, {"500", "3", "--battery", "220"});
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> firstWords;
    for (const std::string& line : linesOf(text.out))
        if (!line.empty())
            firstWords.push_back(wordsOf(line).front());
    for (const char* marked : {"12.288*", "14.7456*", "24*"})
        EXPECT_NE(std::find(firstWords.begin(), firstWords.end(), marked), firstWords.end())
            << marked;
    EXPECT_NE(std::find(firstWords.begin(), firstWords.end(), "12"), firstWords.end());
    // Every table repeats the crystal with its mark.
    EXPECT_EQ(crystalRows(text.out, "24*").size(), 3u) << text.out;
    const std::string note = "* above 12 MHz: the parts are rated to 12 MHz at 2.7 to 6 V;\n"
                             "  24 MHz needs 4.0 to 6.0 V\n";
    // The note follows the ranking's last row after a blank line.
    EXPECT_NE(text.out.find("\n\n" + note + "\ncrystal MHz  UART baud"), std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find(note), text.out.rfind(note));
    EXPECT_NE(text.out.find("\n24*               3.002  1.1156          25.00\n\n* above"),
              std::string::npos)
        << text.out;
    // 220 mAh over the 12 MHz row's current, the single nearest 2.695 mA,
    // is 81.63266 hours, 3.401361 days: in days in the table.
    const Rows twelve{{"12", "2.695", "1.0013", "50.00", "best", "rated"},
                      {"12", "4800", "1", "0xF3", "0.16", "fast"},
                      {"12", "3.40"}};
    EXPECT_EQ(crystalRows(text.out, "12"), twelve) << text.out;
    EXPECT_EQ(headValue(text.out, "battery"), "220");
}

// The manual page's example of the dialogue's exponent form is what the
// program prints for that number.
TEST(CrystalsCommand, TheManualPagesExponentFormIsWhatTheProgramPrints) {
    const std::string text = contentsOf(std::string(KMITOCET_SOURCE_DIR) + "/docs/kmitocet.1.in");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found,
                                  std::regex(R"(exponent form \(\\fB([^\\]*)\\-([0-9]+)\\fP\))")));
    const std::string shown = found[1].str() + "-" + found[2].str();
    EXPECT_EQ(figure(readDecimalNumber(shown).value), shown);
    // The commands' head writes it out.
    const CommandRun run = runCommandLine(crystalsCommand, {shown, "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headValue(run.out, "speed"), headForm(shown));
}

TEST(CrystalsCommand, NoCrystalAboveFullLoad) {
    const CommandRun run = runCommandLine(crystalsCommand, {"2000", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headValue(run.out, "search stopped at"), "24.12");
    EXPECT_NE(run.out.find("\nno standard crystal lies above the full-load frequency"),
              std::string::npos);
    EXPECT_EQ(run.out.find("best"), std::string::npos);
}

// The crystal to buy, the UART's reload and the frame's, worked by hand:
// 18.432 MHz / (12 x 32 x 5) = 9600 baud exactly, TH1 = 256 - 5 = 251;
// a 10 ms frame is 18.432 MHz x 10 ms / 12 = 15360 counts, one interrupt,
// reload 65536 - 15360 + 8 = 50184 = 0xC408, since the routine writes it
// 8 cycles after the overflow. At 16 MHz it is 13333.3 counts:
// 13333 make 9.99975 ms, 25 ppm short, 86400 s x 25 ppm = 2.16 s a day.
TEST(CrystalsCommand, TheCrystalToBuyForARateAndAFrame) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* best;
        const char* bestRated; // "" at 5 V, where the rating is the part's limit
    };
    const Case cases[] = {
        {{"500", "5", "--baud", "9600", "--frame", "10"}, "18.432", ""},
        {{"500", "5"}, "16.384", ""},
        {{"500", "5", "--frame", "10"}, "16.384", ""},
        // 16.384 MHz / (12 x 32 x 9) x 2 = 9481.48 baud, 1.234568 % slow;
        // 16 and 18 MHz, of the next current, are 3.55 % and 2.34 % slow.
        {{"500", "5", "--baud", "9600", "--baud-error", "1.3"}, "16.384", ""},
        {{"500", "5", "--baud", "9600", "--baud-error", "1.2"}, "18.432", ""},
        // 16.384 MHz x 10 ms / 12 = 13653.3 counts: 13653 are 24.41 ppm
        // short, 16 MHz's frame 25 ppm; 18 MHz makes it exactly, and of
        // 16 and 18 MHz's equal currents the lower frequency is taken.
        {{"500", "5", "--frame", "10", "--frame-error", "24.5"}, "16.384", ""},
        {{"500", "5", "--frame", "10", "--frame-error", "24.4"}, "18", ""},
        {{"500", "3", "--baud", "9600"}, "14.7456", "11.0592"},
        {{"500", "3"}, "12.288", "12"},
        // Within its rating or not, a crystal may be the best of both.
        {{"150", "3"}, "7.15909", "7.15909"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string_view argument : c.arguments)
            name += std::string(argument) + " ";
        SCOPED_TRACE(name);
        const CommandRun run = runCommandLine(crystalsCommand, c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(headValue(run.out, "best crystal"), c.best);
        const bool at3V = c.arguments[1] == "3";
        EXPECT_EQ(headValue(run.out, "best rated to 12 MHz"),
                  at3V ? c.bestRated : "no line best rated to 12 MHz");

        std::vector<std::string_view> csvArguments = c.arguments;
        csvArguments.push_back("--csv");
        const CommandRun csvRun = runCommandLine(crystalsCommand, csvArguments);
        ASSERT_EQ(csvRun.status, 0) << csvRun.err;
        const Csv csv = csvOf(csvRun.out);
        const std::string rated = at3V ? c.bestRated : c.best;
        for (std::size_t i = 0; i < csv.rows.size(); ++i) {
            EXPECT_EQ(csv.at(i, "best"), csv.rows[i][0] == c.best ? "1" : "0") << csv.rows[i][0];
            EXPECT_EQ(csv.at(i, "best_rated"), csv.rows[i][0] == rated ? "1" : "0")
                << csv.rows[i][0];
        }
    }
}

TEST(CrystalsCommand, TheReloadsOnTheRowsWorkedByHand) {
    const CommandRun run =
        runCommandLine(crystalsCommand, {"500", "5", "--baud", "9600", "--frame", "10", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = csvOf(run.out);
    struct Expected {
        const char* crystal;
        const char* current;
        const char* smod;
        const char* th1;
        const char* error;
        const char* meets;
        const char* reload;
        const char* ppm;
        const char* drift;
    };
    const Expected rows[] = {
        {"18.432", "6.5857", "0", "251", "0", "1", "50184", "0", "0"},
        // 16 MHz / (12 x 32 x 9) x 2 = 9259.26 baud; 65536 - 13333 + 8 = 52211.
        {"16", "6.58", "1", "247", "-3.549383", "0", "52211", "-25", "-2.16"},
        // 8 MHz: 6666.7 counts become 6667, 10.0005 ms, 50 ppm long: within.
        {"8", "7.58", "0", "254", "8.506944", "0", "58877", "50", "4.32"},
    };
    for (const Expected& e : rows) {
        const std::size_t i = csv.rowOf(e.crystal);
        EXPECT_EQ(csv.at(i, "current_ma"), e.current) << e.crystal;
        EXPECT_EQ(csv.at(i, "uart_baud"), "9600") << e.crystal;
        EXPECT_EQ(csv.at(i, "uart_smod"), e.smod) << e.crystal;
        EXPECT_EQ(csv.at(i, "uart_th1"), e.th1) << e.crystal;
        EXPECT_EQ(csv.at(i, "uart_error_percent"), e.error) << e.crystal;
        EXPECT_EQ(csv.at(i, "meets"), e.meets) << e.crystal;
        EXPECT_EQ(csv.at(i, "frame_reload"), e.reload) << e.crystal;
        EXPECT_EQ(csv.at(i, "interrupts_per_frame"), "1") << e.crystal;
        EXPECT_EQ(csv.at(i, "frame_error_ppm"), e.ppm) << e.crystal;
        EXPECT_EQ(csv.at(i, "drift_s_per_day"), e.drift) << e.crystal;
    }

    // The text table: the registers in hex, a figure beyond its tolerance
    // marked, the choice named.
    const CommandRun text =
        runCommandLine(crystalsCommand, {"500", "5", "--baud", "9600", "--frame", "10"});
    ASSERT_EQ(text.status, 0) << text.err;
    // 16 MHz: 3.55 % slow of 9600 baud; 13333 counts are 25 ppm short of
    // the frame, so a clock counting frames gains 2.16 s a day.
    const Rows best{{"18.432", "6.586", "1.0018", "32.55", "yes", "best"},
                    {"18.432", "9600", "0", "0xFB", "0.00"},
                    {"18.432", "0xC408", "1", "0.0", "0.00"}};
    const Rows sixteen{{"16", "6.580", "1.0009", "37.50", "no"},
                       {"16", "9600", "1", "0xF7", "3.55", "slow!"},
                       {"16", "0xCBF3", "1", "25.0", "short", "2.16", "gains"}};
    EXPECT_EQ(crystalRows(text.out, "18.432"), best) << text.out;
    EXPECT_EQ(crystalRows(text.out, "16"), sixteen) << text.out;
    // 8 MHz: 50 ppm long, within the 50 asked; the clock loses 4.32 s.
    EXPECT_EQ(crystalRows(text.out, "8").back(),
              (std::vector<std::string>{"8", "0xE5FD", "1", "50.0", "long", "4.32", "loses"}));
    // The note stands below the table after a blank line.
    EXPECT_NE(text.out.find("\n\n! beyond the 1 % asked of the UART"), std::string::npos)
        << text.out;
    EXPECT_EQ(headValue(text.out, "UART"), "9600");
    EXPECT_EQ(headValue(text.out, "frame"), "10");

    // A reload below 0x1000 keeps its four digits: at 12 MHz a 65 ms frame
    // is 65000 machine cycles, one period, and 65536 - 65000 + 8 = 544.
    const CommandRun low = runCommandLine(crystalsCommand, {"500", "5", "--frame", "65"});
    ASSERT_EQ(low.status, 0) << low.err;
    const Rows twelve = crystalRows(low.out, "12");
    ASSERT_EQ(twelve.size(), 3u) << low.out;
    EXPECT_EQ(twelve[2][1], "0x0220");
    EXPECT_EQ(twelve[2][2], "1");
    const CommandRun lowCsv =
        runCommandLine(crystalsCommand, {"500", "5", "--frame", "65", "--csv"});
    const Csv table = csvOf(lowCsv.out);
    EXPECT_EQ(table.at(table.rowOf("12"), "frame_reload"), "544");
}

// 100 ms at 24 MHz is 200000 counts: 4 interrupts of 50000, reload
// 65536 - 50000 + 8 = 15544, which the routine writes 8 cycles late.
// At 16 MHz 133333.3 counts: 3 interrupts of 44444, 10 ppm short.
TEST(CrystalsCommand, AFrameLongerThanTheTimersPeriod) {
    const CommandRun run = runCommandLine(crystalsCommand, {"500", "5", "--frame", "100", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = csvOf(run.out);
    const std::size_t top = csv.rowOf("24");
    EXPECT_EQ(csv.at(top, "interrupts_per_frame"), "4");
    EXPECT_EQ(csv.at(top, "frame_reload"), "15544");
    EXPECT_EQ(csv.at(top, "frame_error_ppm"), "0");
    const std::size_t sixteen = csv.rowOf("16");
    EXPECT_EQ(csv.at(sixteen, "interrupts_per_frame"), "3");
    EXPECT_EQ(csv.at(sixteen, "frame_reload"), "21100");
    EXPECT_EQ(csv.at(sixteen, "frame_error_ppm"), "-10");
}

// The utilisation asked is taken as typed: 500 cycles/ms on 19.53125 MHz
// is 600 / 19.53125 = 30.72 % busy, exactly the 30.72 % asked, which meets
// it; the single of 30.72 is a hair below, and another digit beyond it.
// The 18th digit counts, and a limit far below any work refuses it.
TEST(CrystalsCommand, UtilisationExactlyAtTheLimitMeetsIt) {
    for (const auto& [limit, meets] :
         {std::pair{"30.72", "1"}, std::pair{"30.71999999", "0"},
          std::pair{"30.7200000000000001", "1"}, std::pair{"30.7199999999999999", "0"},
          std::pair{"1E-110", "0"}}) {
        const CommandRun run =
            runCommandLine(crystalsCommand, {"500", "5", "--crystal", "19.53125",
                                             "--max-utilisation", limit, "--csv"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Csv csv = csvOf(run.out);
        const std::size_t row = csv.rowOf("19.53125");
        EXPECT_EQ(csv.at(row, "utilisation_percent"), "30.72");
        EXPECT_EQ(csv.at(row, "meets"), meets) << limit;
    }
}

// 220 / (2.695 + 1 + 0.03 x 220 / 8760) = 59.52778 hours = 2.480324 days:
// the CSV gives both, the table its days alone.
TEST(CrystalsCommand, BatteryDaysWithTheBoardAndTheShelf) {
    const CommandRun csvRun =
        runCommandLine(crystalsCommand, {"500", "3", "--battery", "220", "--board-ma", "1",
                                         "--self-discharge", "3", "--csv"});
    ASSERT_EQ(csvRun.status, 0) << csvRun.err;
    const Csv csv = csvOf(csvRun.out);
    const std::size_t twelve = csv.rowOf("12");
    EXPECT_EQ(csv.at(twelve, "current_ma"), "2.695");
    EXPECT_EQ(csv.at(twelve, "battery_hours"), "59.52778");
    EXPECT_EQ(csv.at(twelve, "battery_days"), "2.480324");

    const CommandRun text =
        runCommandLine(crystalsCommand, {"500", "3", "--battery", "220", "--board-ma", "1",
                                         "--self-discharge", "3"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(crystalRows(text.out, "12").back(), (std::vector<std::string>{"12", "2.48"}))
        << text.out;
    EXPECT_NE(text.out.find("\nbattery               220 mAh, board 1 mA, self-discharge 3 % a "
                            "year\n"),
              std::string::npos);
    // One column of days, hours gone from the table.
    EXPECT_NE(text.out.find("\ncrystal MHz  battery days\n"), std::string::npos);
    EXPECT_EQ(text.out.find(" h\n"), std::string::npos);
    EXPECT_EQ(text.out.find(" d\n"), std::string::npos);
}

// The days are rounded once from the exact life, not again from the seven
// digits of the CSV: on the 16 MHz row at 500 cycles/ms and 5 V, of the
// single nearest 6.58 mA, these capacities last 2.0149998 and 1.0050002
// days, seven digits 2.015000 and 1.005000, whose nearest 80-bit numbers
// lie above and below the tie. 10 mAh last 1.52 hours; 315.84 mAh are 48
// hours of 6.58 mA, a hair more of its single.
TEST(CrystalsCommand, TheBatteryDaysAreRoundedOnceFromTheExactLife) {
    for (const auto& [capacity, days] :
         {std::pair{"318.208764726425", "2.01"}, std::pair{"158.709629743790", "1.01"},
          std::pair{"10", "0.06"}, std::pair{"315.84", "2.00"}, std::pair{"320", "2.03"}}) {
        const CommandRun run = runCommandLine(crystalsCommand, {"500", "5", "--battery", capacity});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(crystalRows(run.out, "16").back(), (std::vector<std::string>{"16", days}))
            << capacity;
    }
}

// A usable share of the capacity shortens every row's life by it, and
// the head and a column of the CSV, only when asked, say so: the 12 MHz
// row's 59.52778 hours at 80 % are 176 / 3.695753 = 47.62223 hours.
TEST(CrystalsCommand, TheUsableCapacityIsAskedShownAndCounted) {
    const std::vector<std::string_view> battery{"500",        "3", "--battery",        "220",
                                                "--board-ma", "1", "--self-discharge", "3"};
    auto usable = battery;
    usable.insert(usable.end(), {"--usable", "80"});
    const CommandRun text = runCommandLine(crystalsCommand, usable);
    ASSERT_EQ(text.status, 0) << text.err;
    // The head's line broken to fit 80 columns.
    EXPECT_NE(text.out.find("\nbattery               220 mAh, board 1 mA, self-discharge 3 % a "
                            "year,\n                      80 % usable\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(crystalRows(text.out, "12").back(), (std::vector<std::string>{"12", "1.98"}))
        << text.out;
}

// The utilisation cell of a crystal's row in the text table.
std::string utilisationCell(const std::string& text, std::string_view crystal) {
    for (const std::string& line : linesOf(text)) {
        const std::vector<std::string> words = wordsOf(line);
        if (words.size() > 3 && words.front() == crystal)
            return words[3];
    }
    return "no row " + std::string(crystal);
}

// Each row counts its own interrupts: a 0.1 ms frame is one interrupt at
// every crystal, 20 cycles of it 200 a millisecond, so 12 MHz does 700 of
// its 1000: 70 % busy, (12 x .43 + 6) x .7 + (12 x .1 + 1.2) x .3 =
// 8.532 mA; 8 MHz's 666.7 cannot do the work. A 100 ms frame at 24 MHz is
// 4 interrupts of 50000: .8 cycles/ms, 500.8 of 2000 is 25.04 %.
TEST(CrystalsCommand, TheInterruptsWorkIsCountedOnEachRow) {
    const CommandRun run =
        runCommandLine(crystalsCommand, {"500", "5", "--frame", "0.1", "--frame-error", "1E5",
                                         "--isr-cycles", "20", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = csvOf(run.out);
    const std::size_t twelve = csv.rowOf("12");
    EXPECT_EQ(csv.at(twelve, "isr_cycles_per_ms"), "200");
    EXPECT_EQ(csv.at(twelve, "utilisation_percent"), "70");
    EXPECT_EQ(csv.at(twelve, "current_ma"), "8.532");
    EXPECT_EQ(csv.at(twelve, "meets"), "1");
    EXPECT_EQ(csv.at(csv.rowOf("8"), "utilisation_percent"), "105");
    EXPECT_EQ(csv.at(csv.rowOf("8"), "meets"), "0");

    const CommandRun text =
        runCommandLine(crystalsCommand, {"500", "5", "--frame", "0.1", "--frame-error", "1E5",
                                         "--isr-cycles", "20"});
    EXPECT_NE(text.out.find("\ninterrupt             20 cycles each, in the utilisation\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(utilisationCell(text.out, "8"), "105.00!") << text.out;
    EXPECT_EQ(utilisationCell(text.out, "12"), "70.00") << text.out;
    EXPECT_NE(text.out.find("\n! beyond the 100 % utilisation asked: the crystal does not meet "
                            "it\n"),
              std::string::npos);

    // No cycles an interrupt is the table without the option, but for the
    // column.
    const CommandRun none =
        runCommandLine(crystalsCommand, {"500", "5", "--frame", "10", "--isr-cycles", "0"});
    const CommandRun plain = runCommandLine(crystalsCommand, {"500", "5", "--frame", "10"});
    EXPECT_EQ(csvOf(runCommandLine(crystalsCommand,
                                   {"500", "5", "--frame", "10", "--isr-cycles", "0", "--csv"})
                        .out)
                  .at(twelve, "utilisation_percent"),
              "50");
    EXPECT_EQ(none.out.substr(0, none.out.find("crystal MHz")),
              plain.out.substr(0, plain.out.find("crystal MHz"))
                  .insert(plain.out.find("best crystal"),
                          "interrupt             0 cycles each, in the utilisation\n"));
}

// A limit on the utilisation leaves headroom; a crystal exactly at it
// meets it: 500 cycles/ms is 50 % of 12 MHz and 30 % of 20 MHz.
TEST(CrystalsCommand, TheMostUtilisationAskedRefusesTheBusierCrystals) {
    struct Case {
        const char* most;
        const char* best;
        const char* lowestMeeting;
    };
    const Case cases[] = {
        {"50", "16.384", "12"}, {"30", "20", "20"}, {"29.99", "22.1184", "22.1184"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.most);
        const CommandRun run =
            runCommandLine(crystalsCommand, {"500", "5", "--max-utilisation", c.most, "--csv"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Csv csv = csvOf(run.out);
        std::string lowest;
        for (std::size_t i = 0; i < csv.rows.size(); ++i) {
            if (csv.at(i, "best") == "1") {
                EXPECT_EQ(csv.rows[i][0], c.best);
            }
            if (lowest.empty() && csv.at(i, "meets") == "1")
                lowest = csv.rows[i][0];
        }
        EXPECT_EQ(lowest, c.lowestMeeting);
    }
    const CommandRun text =
        runCommandLine(crystalsCommand, {"500", "5", "--max-utilisation", "30"});
    EXPECT_NE(text.out.find("\nutilisation asked     at most 30 % busy\n"), std::string::npos)
        << text.out;
    EXPECT_EQ(utilisationCell(text.out, "18"), "33.33!") << text.out;
    EXPECT_EQ(utilisationCell(text.out, "20"), "30.00") << text.out;
}

// No crystal answers: one line says so, and the command still succeeds.
TEST(CrystalsCommand, NoCrystalMeetsWhatIsAsked) {
    const CommandRun none = runCommandLine(crystalsCommand, {"500", "5", "--baud", "1000000"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("\nno standard crystal makes 1000000 baud within 1 %\n"),
              std::string::npos)
        << none.out;
    EXPECT_EQ(none.out.find("best"), std::string::npos);
    const CommandRun both =
        runCommandLine(crystalsCommand,
                       {"500", "5", "--baud", "1000000", "--frame", "0.01", "--frame-error", "0"});
    EXPECT_NE(both.out.find("\nno standard crystal makes 1000000 baud within 1 %\n  and a 0.01 "
                            "ms frame within 0 ppm\n"),
              std::string::npos)
        << both.out;

    // 115200 baud is made by 22.1184 MHz only, above the 3 V rating.
    const CommandRun unrated = runCommandLine(crystalsCommand, {"500", "3", "--baud", "115200"});
    ASSERT_EQ(unrated.status, 0) << unrated.err;
    EXPECT_EQ(headValue(unrated.out, "best crystal"), "22.1184");
    EXPECT_NE(unrated.out.find("\nbest rated to 12 MHz  none makes 115200 baud within 1 %\n"),
              std::string::npos)
        << unrated.out;

    // Near full load every crystal listed lies above the rating, asked or not.
    const CommandRun above = runCommandLine(crystalsCommand, {"1999", "3"});
    ASSERT_EQ(above.status, 0) << above.err;
    EXPECT_EQ(headValue(above.out, "best crystal"), "24");
    EXPECT_NE(
        above.out.find("\nbest rated to 12 MHz  none: every crystal listed is above 12 MHz\n"),
        std::string::npos)
        << above.out;
}

// A crystal given is a row as a standard one is: the dialogue's figures
// for it typed as the chosen frequency, the UART worked from its hertz:
// 6.5 MHz / (12 x 32 x 7) x 2 = 4836.31 baud, .7564484 % fast of 4800.
TEST(CrystalsCommand, AGivenCrystalIsARowLikeTheStandardOnes) {
    const CommandRun run = runCommandLine(
        crystalsCommand, {"500", "5", "--crystal", "6.5", "--crystal=23.5", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = csvOf(run.out);
    ASSERT_EQ(csv.rows.size(), 22u);
    for (const char* given : {"6.5", "23.5"}) {
        const std::size_t i = csv.rowOf(given);
        const DialogueFigures shown = dialogueFigures(std::string("500\n5\n") + given + "\n");
        EXPECT_EQ(csv.at(i, "current_ma"), shown.chosenCurrent) << given;
        EXPECT_EQ(csv.at(i, "ratio"), shown.chosenRatio) << given;
        EXPECT_EQ(csv.at(i, "utilisation_percent"), shown.chosenUtilisation) << given;
        EXPECT_EQ(csv.at(i - 1, "crystal_mhz"), given == std::string("6.5") ? "6.144" : "22.1184");
    }

    // One given that is listed already adds no row.
    const CommandRun listed = runCommandLine(crystalsCommand, {"500", "5", "--crystal", "16"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, runCommandLine(crystalsCommand, {"500", "5"}).out);

    // Only the crystals above full load can do the work.
    const CommandRun below = runCommandLine(crystalsCommand, {"500", "5", "--crystal", "6"});
    EXPECT_EQ(below.status, 2);
    EXPECT_EQ(below.out, "");
    EXPECT_EQ(below.err, "kmitocet crystals: the crystal '6' MHz is not above the full-load "
                         "frequency, 6 MHz\n");
}

// The reload a set-up's routine writes, TH0 and TL0 read from its MOVs;
// -1 where the source has none.
long routineReload(const std::string& source) {
    static const std::regex th0(R"(mov\s+_TH0,#0x([0-9A-F]{2}))");
    static const std::regex tl0(R"(mov\s+_TL0,#0x([0-9A-F]{2}))");
    std::smatch high;
    std::smatch low;
    if (!std::regex_search(source, high, th0) || !std::regex_search(source, low, tl0))
        return -1;
    return std::stol(high[1], nullptr, 16) * 256 + std::stol(low[1], nullptr, 16);
}

// Worked by hand: at 5 V 18.432 MHz is the best for 9600 baud and 10 ms
// (TH1 = 256 - 5, SMOD 0; 15360 counts, 65536 - 15360 + 8 = 0xC408). At
// 3 V the best rated, 11.0592 MHz: TH1 = 256 - 3; 9216 counts, 0xDC08.
// 12 MHz named, 1 ms: 1000 counts, 0xFC20, or 0xFC1D for a routine of
// one's own that takes 5 cycles to reload; no UART without --baud.
TEST(CrystalsCommand, TheSetupIsTheCrystalToBuildWith) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::vector<std::string_view> shown;
        long reload;
    };
    const Case cases[] = {
        {{"500", "5", "--baud", "9600", "--frame", "10"},
         {"Crystal 18.432 MHz; frame 10 ms, 1 x 15360", "TH1 = 0xFB;", "PCON &= ~SMOD;",
          "it writes 65536 - 15360 + 8."},
         0xC408},
        {{"500", "3", "--baud", "9600", "--frame", "10"},
         {"Crystal 11.0592 MHz; frame 10 ms, 1 x 9216", "TH1 = 0xFD;", "PCON &= ~SMOD;"},
         0xDC08},
        // 57600 baud at 11.0592 MHz: 256 - 1 with SMOD 1.
        {{"500", "3", "--baud", "57600", "--frame", "10"},
         {"Crystal 11.0592 MHz", "TH1 = 0xFF;", "PCON |= SMOD;"},
         0xDC08},
        {{"500", "5", "--crystal", "12", "--frame", "1"},
         {"Crystal 12 MHz; frame 1 ms, 1 x 1000", "No UART", "TMOD = T0_M0;"},
         0xFC20},
        {{"500", "5", "--crystal", "12", "--frame", "1", "--reload-latency", "5"},
         {"a routine of one's own that writes it 5", "65536 - 1000 + 5"},
         0xFC1D},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string_view argument : c.arguments)
            name += std::string(argument) + " ";
        SCOPED_TRACE(name);
        std::vector<std::string_view> arguments = c.arguments;
        arguments.push_back("--setup");
        const CommandRun run = runCommandLine(crystalsCommand, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // Only the source, to be redirected into a file.
        EXPECT_EQ(run.out.rfind("/* The register set-up of a design", 0), 0u) << run.out;
        EXPECT_EQ(run.out.find("best crystal"), std::string::npos);
        for (const std::string_view text : c.shown)
            EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
        EXPECT_EQ(routineReload(run.out), c.reload) << run.out;

        // The table's reload for the crystal built with is the routine's.
        arguments.back() = "--csv";
        const CommandRun csvRun = runCommandLine(crystalsCommand, arguments);
        ASSERT_EQ(csvRun.status, 0) << csvRun.err;
        const Csv csv = csvOf(csvRun.out);
        const bool named = c.arguments[2] == "--crystal";
        const std::string_view column = c.arguments[1] == "3" ? "best_rated" : "best";
        std::size_t built = csv.rows.size();
        for (std::size_t i = 0; i < csv.rows.size(); ++i)
            if (named ? csv.rows[i][0] == c.arguments[3] : csv.at(i, column) == "1")
                built = i;
        ASSERT_LT(built, csv.rows.size());
        EXPECT_EQ(csv.at(built, "frame_reload"), std::to_string(c.reload));
    }
}

// A routine of one's own moves every row's reload by its latency; a row
// whose interval is no longer than that has none.
TEST(CrystalsCommand, TheReloadLatencyMovesEveryRowsReload) {
    const CommandRun run = runCommandLine(
        crystalsCommand, {"500", "5", "--frame", "10", "--reload-latency", "0", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = csvOf(run.out);
    EXPECT_EQ(csv.at(csv.rowOf("18.432"), "frame_reload"), "50176");
    EXPECT_EQ(csv.at(csv.rowOf("16"), "frame_reload"), "52203");
    // At 1 MHz 0.01 ms is 1 count, no more than the routine's 8.
    const CommandRun shortFrame =
        runCommandLine(crystalsCommand, {"1", "5", "--frame", "0.01", "--crystal", "1", "--csv"});
    ASSERT_EQ(shortFrame.status, 0) << shortFrame.err;
    const Csv shortCsv = csvOf(shortFrame.out);
    EXPECT_EQ(shortCsv.at(shortCsv.rowOf("1"), "frame_reload"), "");
    EXPECT_EQ(shortCsv.at(shortCsv.rowOf("1"), "interrupts_per_frame"), "1");
    const CommandRun text =
        runCommandLine(crystalsCommand, {"1", "5", "--frame", "0.01", "--crystal", "1"});
    const Rows one = crystalRows(text.out, "1");
    ASSERT_EQ(one.size(), 3u) << text.out;
    EXPECT_EQ(one[2],
              (std::vector<std::string>{"1", "-", "1", "200000.0", "long!", "17280.00", "loses"}));
}

// Mode 2, worked by hand for 1 ms: 12 MHz makes 1000 counts, 4 periods of
// 250, TH0 = 256 - 250; 6.144 MHz 512, 2 of 256, TH0 = 0; 7.15909 MHz
// 596.59, 3 of 199 (597 nearest of 3 to 6 periods), TH0 = 57, 685.8 ppm
// long. Mode 1 given is as none: 12 MHz reloads 65536 - 1000 + 8.
TEST(CrystalsCommand, TimerMode2ReloadsTh0ByItself) {
    const CommandRun run =
        runCommandLine(crystalsCommand, {"500", "5", "--frame", "1", "--timer-mode", "2", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = csvOf(run.out);
    struct Expected {
        const char* crystal;
        const char* reload;
        const char* interrupts;
        const char* ppm;
    };
    const Expected rows[] = {
        {"12", "6", "4", "0"}, {"6.144", "0", "2", "0"}, {"7.15909", "57", "3", "685.8414"}};
    for (const Expected& e : rows) {
        const std::size_t i = csv.rowOf(e.crystal);
        EXPECT_EQ(csv.at(i, "frame_reload"), e.reload) << e.crystal;
        EXPECT_EQ(csv.at(i, "interrupts_per_frame"), e.interrupts) << e.crystal;
        EXPECT_EQ(csv.at(i, "frame_error_ppm"), e.ppm) << e.crystal;
    }

    const CommandRun text =
        runCommandLine(crystalsCommand, {"500", "5", "--frame", "1", "--timer-mode", "2"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("frame                 1 ms within 50 ppm, timer 0 in mode 2\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\ncrystal MHz   TH0  interrupts  error ppm"), std::string::npos)
        << text.out;
    const Rows twelve = crystalRows(text.out, "12");
    ASSERT_EQ(twelve.size(), 3u) << text.out;
    EXPECT_EQ(twelve[2], (std::vector<std::string>{"12", "0x06", "4", "0.0", "0.00"}));

    const CommandRun modeOne =
        runCommandLine(crystalsCommand, {"500", "5", "--frame", "1", "--timer-mode", "1", "--csv"});
    ASSERT_EQ(modeOne.status, 0) << modeOne.err;
    const Csv one = csvOf(modeOne.out);
    EXPECT_EQ(one.at(one.rowOf("12"), "frame_reload"), "64544");
    EXPECT_EQ(modeOne.out,
              runCommandLine(crystalsCommand, {"500", "5", "--frame", "1", "--csv"}).out);
}

// A figure exactly at its tolerance meets it, though neither has a binary
// value: a 625 ms frame at 5, 10 and 20 MHz is -2.56 ppm (5 MHz: 260416.67
// counts, 4 of 65104 make 260416), and 18.432 MHz makes 96000 baud for
// 78125, 22.88 % fast. A hair tighter, they do not.
TEST(CrystalsCommand, AFigureExactlyAtItsToleranceMeetsIt) {
    struct Tolerance {
        const char* written;
        const char* meets;
    };
    struct Case {
        std::vector<std::string_view> arguments; // the tolerance's option last
        std::vector<const char*> crystals;
        const char* column;
        const char* figure;
        std::vector<Tolerance> tolerances;
    };
    const Case cases[] = {
        {{"1", "5", "--frame", "625", "--frame-error"},
         {"5", "10", "20"},
         "frame_error_ppm",
         "-2.56",
         {{"2.56", "1"}, {"2.560000000000000000", "1"}, {"2.559999999", "0"}}},
        {{"500", "5", "--baud", "78125", "--baud-error"},
         {"18.432"},
         "uart_error_percent",
         "22.88",
         {{"22.88", "1"}, {"2.288E1", "1"}, {"22.87999999", "0"}}},
    };
    for (const Case& c : cases) {
        for (const Tolerance& tolerance : c.tolerances) {
            SCOPED_TRACE(tolerance.written);
            std::vector<std::string_view> arguments = c.arguments;
            arguments.push_back(tolerance.written);
            arguments.push_back("--csv");
            const CommandRun run = runCommandLine(crystalsCommand, arguments);
            ASSERT_EQ(run.status, 0) << run.err;
            const Csv csv = csvOf(run.out);
            for (const char* crystal : c.crystals) {
                const std::size_t i = csv.rowOf(crystal);
                EXPECT_EQ(csv.at(i, c.column), c.figure) << crystal;
                EXPECT_EQ(csv.at(i, "meets"), tolerance.meets) << crystal;
            }
        }
    }
    const CommandRun text =
        runCommandLine(crystalsCommand, {"500", "5", "--baud", "78125", "--baud-error", "22.88"});
    EXPECT_NE(text.out.find("78125 baud within 22.88 %"), std::string::npos) << text.out;
}

CrystalRow rowOf(SingleReal frequency, SingleReal current, bool rated, bool meets) {
    return {{"", 0},      frequency,    current,      0,    0, std::nullopt, 0, rated, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, meets};
}

TEST(BestCrystal, LeastCurrentOfThoseThatQualifyAndTheLowerFrequencyOnATie) {
    struct Case {
        std::vector<CrystalRow> rows;
        std::optional<std::size_t> best;
        std::optional<std::size_t> bestRated;
    };
    // Results are places in the list, counted from 0. In the first case 12 and 24 tie at 6 and the
    // lower wins. In the second 24 draws least but is not rated, and 12 is rated but does not meet
    // the request, so 8, at place 0, is the best rated.
    const Case cases[] = {
        {{rowOf(8, 7, true, true), rowOf(12, 6, true, true), rowOf(24, 6, false, true)}, 1, 1},
        {{rowOf(8, 7, true, true), rowOf(12, 6, true, false), rowOf(24, 5, false, true)}, 2, 0},
        {{rowOf(8, 7, true, false), rowOf(24, 5, false, true)}, 1, std::nullopt},
        {{rowOf(8, 7, true, false)}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bestCrystal(c.rows, false), c.best);
        EXPECT_EQ(bestCrystal(c.rows, true), c.bestRated);
    }
}

} // namespace
