// The crystals report as CSV, as a spreadsheet takes it: the figures of
// each row and the columns that carry them.
#include "commands/crystals_command.h"

#include "commands/command_run.h"
#include "commands/csv_table.h"
#include "commands/dialogue_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

// The first run of columns, the rows' figures, whose places never depend
// on the second's.
std::vector<std::string> figureColumns(const Csv& csv) {
    const auto added = std::find(csv.header.begin(), csv.header.end(), "meets_uart");
    EXPECT_NE(added, csv.header.end());
    return {csv.header.begin(), added};
}

Csv csvRun(std::vector<std::string_view> arguments) {
    arguments.push_back("--csv");
    const CommandRun run = runCommandLine(crystalsCommand, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return csvOf(run.out);
}

// A figure as designers write it: a 0 before the point, no exponent, and
// no 0 that ends the digits after the point.
bool designersForm(const std::string& cell) {
    static const std::regex form(R"(-?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?)");
    return std::regex_match(cell, form);
}

// A cell is the dialogue's figure, ".2695" or "6.959999E-4": the same
// digits, written out.
void expectTheDialoguesFigure(const std::string& cell, const std::string& shown) {
    EXPECT_TRUE(designersForm(cell)) << cell;
    EXPECT_EQ(std::stold(cell), std::stold(shown)) << cell << ", the dialogue's " << shown;
}

// Each row's figures are those the dialogue shows when that crystal is the
// chosen frequency, with every digit it shows: at .058 cycles/ms 1 MHz is
// 6.959999E-2 % busy in the dialogue, 0.06959999 in the CSV.
TEST(CrystalsCsv, RowsAreWhatTheDialogueShows) {
    const std::pair<const char*, const char*> designs[] = {
        {"500", "5"}, {"500", "3"}, {"1000", "5"}, {"150", "3"}, {"0.058", "5"}, {"1E-42", "5"}};
    for (const auto& [speed, voltage] : designs) {
        SCOPED_TRACE(std::string(speed) + " at " + voltage);
        const Csv csv = csvRun({speed, voltage});
        // The dialogue's "continue" where no minimum is found.
        const char* menuAnswer =
            std::string(speed) == "1000" || std::string(speed) == "1E-42" ? "1\n" : "";
        const std::string entries = std::string(speed) + "\n" + voltage + "\n" + menuAnswer;
        ASSERT_FALSE(csv.rows.empty());
        for (const auto& row : csv.rows) {
            const DialogueFigures shown = dialogueFigures(entries + row[0] + "\n");
            expectTheDialoguesFigure(row[1], shown.chosenCurrent);
            expectTheDialoguesFigure(row[2], shown.chosenRatio);
            expectTheDialoguesFigure(row[3], shown.chosenUtilisation);
        }
    }
}

TEST(CrystalsCsv, At3VTheRatingIsAFlag) {
    const CommandRun csv =
        runCommandLine(crystalsCommand, {"500", "3", "--csv", "--battery", "220"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const Csv table = csvOf(csv.out);
    EXPECT_EQ(figureColumns(table),
              (std::vector<std::string>{"crystal_mhz", "current_ma", "ratio", "utilisation_percent",
                                        "uart_fastest_baud", "uart_smod", "uart_error_percent",
                                        "uart_th1", "rated", "meets", "best", "best_rated",
                                        "battery_hours", "battery_days"}));
    EXPECT_NE(
        csv.out.find("\n12,2.695,1.001326,50,4800,1,0.1602564,243,1,1,0,1,81.63266,3.401361,"),
        std::string::npos);
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        EXPECT_EQ(table.at(i, "rated"), i < table.rowOf("12.288") ? "1" : "0") << table.rows[i][0];
    EXPECT_EQ(csv.out.find('#'), std::string::npos);
    EXPECT_EQ(csv.out.find(' '), std::string::npos);
}

TEST(CrystalsCsv, NoCrystalAboveFullLoadIsTheHeaderAlone) {
    const CommandRun csv = runCommandLine(crystalsCommand, {"2000", "5", "--csv"});
    EXPECT_EQ(csv.out, "crystal_mhz,current_ma,ratio,utilisation_percent,uart_fastest_baud,"
                       "uart_smod,uart_error_percent,uart_th1,rated,meets,best,best_rated,"
                       "meets_uart,meets_frame,meets_utilisation,uart_th1_hex,speed_cycles_per_ms,"
                       "voltage_v,least_current_ma,utilisation_limit_percent\n");
}

// The battery's figures as typed and the life rounded once: the 14.7456 MHz
// row at 500 cycles/ms and 5 V draws 6.607685089111328125 mA, and 2.2 mAh
// over it is .33294564894 h, where the single of 2.2 would give .33294571.
// With 1.1 mA for the board, 2.5 % a year and 85.3 % usable at 12 MHz and
// 3 V: 1.8766 / (2.6949999332... + 1.1 + .025 x 2.2 / 8760) = .49449194422
// h, the singles .49449196952.
TEST(CrystalsCsv, BatteryFiguresAreTakenAsTyped) {
    const CommandRun plain =
        runCommandLine(crystalsCommand, {"500", "5", "--battery", "2.2", "--csv"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Csv csv = csvOf(plain.out);
    const std::size_t row = csv.rowOf("14.7456");
    EXPECT_EQ(csv.at(row, "battery_hours"), "0.3329456");
    EXPECT_EQ(csv.at(row, "battery_days"), "0.01387274");
    const CommandRun all =
        runCommandLine(crystalsCommand, {"500", "3", "--battery", "2.2", "--board-ma", "1.1",
                                         "--self-discharge", "2.5", "--usable", "85.3", "--csv"});
    ASSERT_EQ(all.status, 0) << all.err;
    const Csv allCsv = csvOf(all.out);
    const std::size_t twelve = allCsv.rowOf("12");
    EXPECT_EQ(allCsv.at(twelve, "battery_hours"), "0.4944919");
    EXPECT_EQ(allCsv.at(twelve, "battery_days"), "0.02060383");
    EXPECT_EQ(allCsv.at(twelve, "battery_usable_mah"), "1.8766");
}

// A usable share of the capacity shortens every row's life by it, and a
// column, only when asked, says so: the 12 MHz row's 59.52778 hours at
// 80 % are 176 / 3.695753 = 47.62223 hours.
TEST(CrystalsCsv, TheUsableCapacityHasAColumnWhenAsked) {
    const std::vector<std::string_view> battery{"500",        "3", "--battery",        "220",
                                                "--board-ma", "1", "--self-discharge", "3"};
    auto usable = battery;
    usable.insert(usable.end(), {"--usable", "80"});
    usable.push_back("--csv");
    const Csv csv = csvOf(runCommandLine(crystalsCommand, usable).out);
    EXPECT_EQ(figureColumns(csv).back(), "battery_usable_mah");
    const std::size_t twelve = csv.rowOf("12");
    EXPECT_EQ(csv.at(twelve, "battery_hours"), "47.62223");
    EXPECT_EQ(csv.at(twelve, "battery_days"), "1.984259");
    EXPECT_EQ(csv.at(twelve, "battery_usable_mah"), "176");

    // All of it usable is the life without the option, and a column that
    // says so.
    auto whole = battery;
    whole.insert(whole.end(), {"--usable", "100", "--csv"});
    auto plain = battery;
    plain.push_back("--csv");
    const std::string wholeCsv = runCommandLine(crystalsCommand, whole).out;
    const std::string plainCsv = runCommandLine(crystalsCommand, plain).out;
    EXPECT_EQ(figureColumns(csvOf(plainCsv)).back(), "battery_days");
    const Csv all = csvOf(wholeCsv);
    for (std::size_t i = 0; i < all.rows.size(); ++i) {
        EXPECT_EQ(all.at(i, "battery_hours"), csvOf(plainCsv).at(i, "battery_hours"));
        EXPECT_EQ(all.at(i, "battery_usable_mah"), "220");
    }
}

// A 100 ms frame at 24 MHz is 4 interrupts of 50000: 20 cycles each are .8
// cycles/ms, and 500.8 of 2000 is 25.04 %.
TEST(CrystalsCsv, TheInterruptsCyclesHaveAColumnWhenAsked) {
    const Csv csv =
        csvRun({"500", "5", "--frame", "0.1", "--frame-error", "1E5", "--isr-cycles", "20"});
    EXPECT_EQ(figureColumns(csv).back(), "isr_cycles_per_ms");
    const Csv frames = csvRun({"500", "5", "--frame", "100", "--isr-cycles", "20"});
    const std::size_t top = frames.rowOf("24");
    EXPECT_EQ(frames.at(top, "interrupts_per_frame"), "4");
    EXPECT_EQ(frames.at(top, "isr_cycles_per_ms"), "0.8");
    EXPECT_EQ(frames.at(top, "utilisation_percent"), "25.04");
}

// 6.5 MHz / (12 x 32 x 7) x 2 = 4836.31 baud, .7564484 % fast of 4800.
TEST(CrystalsCsv, AGivenCrystalsUart) {
    const Csv csv = csvRun({"500", "5", "--crystal", "6.5", "--crystal=23.5"});
    const std::size_t six = csv.rowOf("6.5");
    EXPECT_EQ(csv.at(six, "uart_fastest_baud"), "4800");
    EXPECT_EQ(csv.at(six, "uart_smod"), "1");
    EXPECT_EQ(csv.at(six, "uart_th1"), "249");
    EXPECT_EQ(csv.at(six, "uart_error_percent"), "0.7564484");
}

// The stock values at the bottom of the list: 0.001 cycles/ms at 3 V with
// a one-second frame takes 1 MHz, 1000 ms x 1 MHz / 12 = 83333.3 counts,
// two interrupts of 41667 (reload 65536 - 41667 + 8 = 0x5D45), 8 ppm long.
TEST(CrystalsCsv, ASlowDesignTakesTheOneMegahertzCrystal) {
    const CommandRun run =
        runCommandLine(crystalsCommand, {"0.001", "3", "--frame", "1000", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = csvOf(run.out);
    ASSERT_EQ(csv.rows.front().front(), "1");
    EXPECT_EQ(csv.at(0, "best"), "1");
    EXPECT_EQ(csv.at(0, "current_ma"), "0.3100216");
    EXPECT_EQ(csv.at(0, "frame_reload"), "23877");
    EXPECT_EQ(csv.at(0, "frame_error_ppm"), "8");
    EXPECT_EQ(csv.at(0, "uart_fastest_baud"), "");
    EXPECT_EQ(csv.at(0, "uart_th1_hex"), "");
}

// Everything asked at once: the figures, then what the rows were worked
// for, each run with what is always given first and then each option's in
// one order. 18.432 MHz makes 9600 baud exactly, TH1 = 256 - 5 = 0xFB;
// its 10 ms frame is one interrupt of 15360 counts, 65536 - 15360 + 8 =
// 0xC408; 20 cycles a frame are 2 a millisecond, 502 of its 1536 are
// 32.68229 % busy; 1000 mAh last 1000 / 6.59987 = 151.5181 hours.
TEST(CrystalsCsv, TheFiguresComeFirstAndWhatTheyWereWorkedForAfter) {
    const CommandRun run =
        runCommandLine(crystalsCommand, {"500", "5", "--baud", "9600", "--frame", "10", "--battery",
                                         "1000", "--isr-cycles", "20", "--csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(),
              "crystal_mhz,current_ma,ratio,utilisation_percent,uart_baud,uart_smod,"
              "uart_error_percent,uart_th1,rated,meets,best,best_rated,frame_reload,"
              "interrupts_per_frame,frame_error_ppm,drift_s_per_day,battery_hours,battery_days,"
              "isr_cycles_per_ms,"
              "meets_uart,meets_frame,meets_utilisation,uart_th1_hex,speed_cycles_per_ms,"
              "voltage_v,least_current_ma,utilisation_limit_percent,uart_error_limit_percent,"
              "frame_th0_hex,frame_tl0_hex,frame_ms,frame_error_limit_ppm,timer_mode,"
              "reload_latency_cycles,isr_cycles_each,battery_mah,board_ma,"
              "self_discharge_percent,usable_percent");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "18.432,6.59987,1.003917,32.68229,9600,0,0,251,1,1,1,1,50184,1,0,0,"
                        "151.5181,6.313256,2,"
                        "1,1,1,0xFB,500,5,6.574121,100,1,0xC4,0x08,10,50,1,8,20,1000,0,0,100"),
              lines.end())
        << run.out;
}

// TH0 and TL0 apart, as the table's TH0:TL0 shows them, and TH1 as the
// table does: a reload below 0x1000 keeps its leading 0 (65 ms at 12 MHz
// is 65000 counts, 65536 - 65000 + 8 = 0x0220); in mode 2 TH0 alone is
// the reload (1 ms at 12 MHz, 4 periods of 250: 256 - 250); no reload where
// the interval is no longer than the routine's 8 cycles (0.01 ms at 1 MHz),
// no TH1 where no standard rate is made (1 MHz).
TEST(CrystalsCsv, RegistersInHexAsTheTableShowsThem) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* crystal;
        const char* th1;
        const char* th0;
        const char* tl0;
        const char* reload;
    };
    const Case cases[] = {
        {{"500", "5", "--baud", "9600", "--frame", "10"},
         "18.432",
         "0xFB",
         "0xC4",
         "0x08",
         "50184"},
        {{"500", "5", "--baud", "9600", "--frame", "10"}, "6.144", "0xFD", "0xEC", "0x08", "60424"},
        {{"500", "5", "--frame", "65"}, "12", "0xF3", "0x02", "0x20", "544"},
        {{"500", "5", "--frame", "1", "--timer-mode", "2"}, "12", "0xF3", "0x06", "", "6"},
        {{"500", "5", "--frame", "1", "--timer-mode", "2"}, "6.144", "0xCB", "0x00", "", "0"},
        {{"1", "5", "--frame", "0.01", "--crystal", "1"}, "1", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crystal);
        const Csv csv = csvRun(c.arguments);
        const std::size_t i = csv.rowOf(c.crystal);
        EXPECT_EQ(csv.at(i, "uart_th1_hex"), c.th1);
        EXPECT_EQ(csv.at(i, "frame_th0_hex"), c.th0);
        EXPECT_EQ(csv.at(i, "frame_tl0_hex"), c.tl0);
        EXPECT_EQ(csv.at(i, "frame_reload"), c.reload);
    }
}

// Each demand's own flag, and meets their whole: at 500 cycles/ms 16 MHz
// makes 9600 baud 3.55 % slow and a 10 ms frame 25 ppm short, 16.384 MHz
// 1.23 % slow and 24.41 ppm short; with 20 cycles each 0.1 ms, 8 MHz has
// 700 cycles/ms to do in 666.7. A demand not asked is met.
TEST(CrystalsCsv, MeetsIsSplitByDemand) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* crystal;
        const char* uart;
        const char* frame;
        const char* utilisation;
        const char* meets;
    };
    const std::vector<std::string_view> both{"500",     "5",  "--baud",        "9600",
                                             "--frame", "10", "--frame-error", "24.5"};
    const Case cases[] = {
        {both, "16", "0", "0", "1", "0"},
        {both, "16.384", "0", "1", "1", "0"},
        {both, "18.432", "1", "1", "1", "1"},
        {{"500", "5", "--frame", "10", "--frame-error", "24.5"}, "16", "1", "0", "1", "0"},
        {{"500", "5", "--frame", "0.1", "--frame-error", "1E5", "--isr-cycles", "20"},
         "8",
         "1",
         "1",
         "0",
         "0"},
        {{"500", "5", "--max-utilisation", "30"}, "18", "1", "1", "0", "0"},
        {{"500", "5", "--max-utilisation", "30"}, "20", "1", "1", "1", "1"},
        {{"500", "5"}, "6.144", "1", "1", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.crystal) + " MHz, " + std::string(c.arguments.back()));
        const Csv csv = csvRun(c.arguments);
        const std::size_t i = csv.rowOf(c.crystal);
        EXPECT_EQ(csv.at(i, "meets_uart"), c.uart);
        EXPECT_EQ(csv.at(i, "meets_frame"), c.frame);
        EXPECT_EQ(csv.at(i, "meets_utilisation"), c.utilisation);
        EXPECT_EQ(csv.at(i, "meets"), c.meets);
    }
}

// The rows carry what they were worked for: the speed and supply as the
// program stores them, the least current the ratio divides by, and each
// limit in force, typed or the default, with every digit it is compared
// with and as designers write it. A limit below the least number worked
// with is written as the 0 it stands for.
TEST(CrystalsCsv, EveryRowCarriesItsContext) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::vector<std::pair<const char*, const char*>> cells;
    };
    const Case cases[] = {
        {{"500", "5"},
         {{"speed_cycles_per_ms", "500"},
          {"voltage_v", "5"},
          {"least_current_ma", "6.574121"},
          {"utilisation_limit_percent", "100"},
          {"uart_error_limit_percent", "no column uart_error_limit_percent"},
          {"frame_ms", "no column frame_ms"},
          {"battery_mah", "no column battery_mah"}}},
        {{"5E2", "3", "--baud", "9600", "--frame", "10", "--battery", "220"},
         {{"speed_cycles_per_ms", "500"},
          {"voltage_v", "3"},
          {"least_current_ma", "2.691431"},
          {"uart_error_limit_percent", "1"},
          {"frame_ms", "10"},
          {"frame_error_limit_ppm", "50"},
          {"timer_mode", "1"},
          {"reload_latency_cycles", "8"},
          {"battery_mah", "220"},
          {"board_ma", "0"},
          {"self_discharge_percent", "0"},
          {"usable_percent", "100"}}},
        {{".5",
          "5",
          "--baud",
          "78125",
          "--baud-error",
          "2.288E1",
          "--frame",
          "0.123456789",
          "--frame-error",
          "1E-6000",
          "--reload-latency",
          "0",
          "--isr-cycles",
          "7",
          "--max-utilisation",
          "30.7200000000000001",
          "--battery",
          "2.2",
          "--board-ma",
          ".5",
          "--self-discharge",
          "2.5",
          "--usable",
          "85.3"},
         {{"speed_cycles_per_ms", "0.5"},
          {"uart_error_limit_percent", "22.88"},
          {"frame_ms", "0.123456789"},
          {"frame_error_limit_ppm", "0"},
          {"reload_latency_cycles", "0"},
          {"isr_cycles_each", "7"},
          {"utilisation_limit_percent", "30.7200000000000001"},
          {"battery_mah", "2.2"},
          {"board_ma", "0.5"},
          {"self_discharge_percent", "2.5"},
          {"usable_percent", "85.3"}}},
        // Mode 2 reloads by itself, with no routine's latency.
        {{"500", "5", "--frame", "1", "--timer-mode", "2", "--max-utilisation", "1E-3"},
         {{"timer_mode", "2"},
          {"reload_latency_cycles", ""},
          {"utilisation_limit_percent", "0.001"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments.front()) + " " + std::string(c.arguments.back()));
        const Csv csv = csvRun(c.arguments);
        ASSERT_FALSE(csv.rows.empty());
        for (std::size_t i = 0; i < csv.rows.size(); ++i)
            for (const auto& [column, cell] : c.cells)
                EXPECT_EQ(csv.at(i, column), cell) << column << " " << csv.rows[i][0];
    }
    // 1E-5000 is written out, what is below it is 0.
    for (const auto& [limit, cell] : {std::pair{"1E-5000", "0." + std::string(4999, '0') + "1"},
                                      std::pair{"9.99999999999999999E-5001", std::string("0")}}) {
        const Csv csv = csvRun({"500", "5", "--frame", "10", "--frame-error", limit});
        EXPECT_EQ(csv.at(0, "frame_error_limit_ppm"), cell) << limit;
    }
}

// Without --baud the UART columns give the fastest standard rate a crystal
// makes within 1 %: a column of its own name, so uart_baud is only ever
// the rate asked.
TEST(CrystalsCsv, TheFastestRateHasAColumnOfItsOwn) {
    const Csv fastest = csvRun({"500", "5"});
    EXPECT_EQ(fastest.at(fastest.rowOf("22.1184"), "uart_fastest_baud"), "115200");
    EXPECT_EQ(fastest.at(0, "uart_baud"), "no column uart_baud");
    const Csv asked = csvRun({"500", "5", "--baud", "115200"});
    EXPECT_EQ(asked.at(asked.rowOf("12"), "uart_baud"), "115200");
    EXPECT_EQ(asked.at(0, "uart_fastest_baud"), "no column uart_fastest_baud");
}

} // namespace
