#pragma once

#include "commands/battery.h"
#include "commands/command_design.h"
#include "commands/command_options.h"
#include "commands/setup_source.h"
#include "commands/timers.h"
#include "model/check_points.h"
#include "model/design.h"
#include "runtime/extended_real.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The crystals a design may take, what each gives, and the one to
// buy: decided here once, for the crystals report's table and CSV and for
// the curve's picture alike.

// ---- The standard crystals --------------------------------------------------

// A crystal one can buy: its frequency as a designer writes it, which is
// read as the dialogue reads an entry, and the same frequency exactly, for
// the UART's divisions, which a single's rounding would put off by a hair.
struct Crystal {
    std::string_view megahertz;
    long hertz;
};

// The stock values from 1 to 24 MHz: the UART's multiples of 1.8432 MHz,
// the watch and the television crystals, the round ones.
inline constexpr std::array<Crystal, 34> standardCrystals{{
    {"1", 1000000},         {"1.8432", 1843200},   {"2", 2000000},        {"2.4576", 2457600},
    {"3.2768", 3276800},    {"3.579545", 3579545}, {"3.6864", 3686400},   {"4", 4000000},
    {"4.096", 4096000},     {"4.194304", 4194304}, {"4.433619", 4433619}, {"4.9152", 4915200},
    {"5", 5000000},         {"6", 6000000},        {"6.144", 6144000},    {"7.15909", 7159090},
    {"7.3728", 7372800},    {"8", 8000000},        {"9.8304", 9830400},   {"10", 10000000},
    {"11.0592", 11059200},  {"11.2896", 11289600}, {"12", 12000000},      {"12.288", 12288000},
    {"14.31818", 14318180}, {"14.7456", 14745600}, {"16", 16000000},      {"16.384", 16384000},
    {"18", 18000000},       {"18.432", 18432000},  {"19.6608", 19660800}, {"20", 20000000},
    {"22.1184", 22118400},  {"24", 24000000},
}};

// The crystal of an argument in MHz, in the syntax of every number on the
// command line, read digit by digit so that its hertz are exactly as
// written; its text is the argument's, which outlives the report. Throws
// UsageError for an argument that is not wholly a number, is not above 0
// and at most the part's limit, or has digits finer than a hertz.
Crystal readCrystal(std::string_view argument);

// The standard crystals and `given`, in rising order, each frequency once.
std::vector<Crystal> crystalsListed(const std::vector<Crystal>& given);

// ---- Rows -------------------------------------------------------------------

// What a designer asks of a crystal besides its current: a UART rate and a
// frame, each within its tolerance, and a battery to run on.
struct CrystalQuestions {
    // Crystals the designer names besides the standard ones.
    std::vector<Crystal> crystals;
    std::optional<long> baud;
    // Each tolerance as typed, so that a figure exactly at it meets it.
    TypedFigure baudErrorPercent = typedWhole(defaultBaudErrorPercent);
    std::optional<FrameLength> frame;
    TypedFigure frameErrorPpm = typedWhole(defaultFrameErrorPpm);
    // The machine cycles from timer 0's overflow to the reload's effect in
    // the interrupt routine: the printed one's, or a routine of one's own.
    long reloadLatency = setupReloadLatency;
    FrameTimerMode timerMode = FrameTimerMode::reloadedInInterrupt;
    std::optional<Battery> battery;
    // The machine cycles each timer 0 interrupt's routine takes, counted in
    // every row's work at its own number of interrupts a frame.
    std::optional<long> isrCycles;
    // The most a crystal may be busy and still meet what is asked: room
    // for the work that varies. The work must fit at least.
    TypedFigure maxUtilisationPercent = typedWhole(100);
};

// The options that ask these, one entry each in the table of every command
// that chooses a crystal.
inline constexpr Option crystalOption{
    "--crystal", "MHZ", "add a row for a crystal of MHZ MHz (may be given more than once)", "",
    true};
inline constexpr Option baudOption{
    "--baud", "RATE", "describe the UART at RATE baud on every row; the best crystal makes it"};
inline constexpr Option baudErrorOption{
    "--baud-error", "PCT", "the UART error a crystal may have at the --baud rate (default 1 %)"};
inline constexpr Option frameOption{
    "--frame", "MS", "the timer 0 reload for a frame of MS ms (0.01 to 10000) on every row"};
inline constexpr Option frameErrorOption{"--frame-error", "PPM",
                                         "the frame error a crystal may have (default 50 ppm)"};
inline constexpr Option timerModeOption{
    "--timer-mode", "M", "timer 0 in mode M for the frame: 1 (default) or 2, 8-bit auto-reload"};
inline constexpr Option reloadLatencyOption{
    "--reload-latency", "N",
    "the cycles from timer 0's overflow to the reload's effect (default 8)"};
inline constexpr Option isrCyclesOption{
    "--isr-cycles", "N", "count N machine cycles of work for each timer 0 interrupt"};
inline constexpr Option maxUtilisationOption{
    "--max-utilisation", "PCT", "the most a crystal may be busy and meet what is asked"};
inline constexpr Option batteryOption{"--battery", "MAH",
                                      "the days a battery of MAH mAh lasts on every row"};
inline constexpr Option boardCurrentOption{
    "--board-ma", "MA", "the current of the rest of the board, for the battery's life"};
inline constexpr Option selfDischargeOption{
    "--self-discharge", "PCT", "the battery's loss a year, in % of its capacity (default 0)"};
inline constexpr Option usableOption{
    "--usable", "PCT", "the % of the capacity given before the part's least supply (default 100)"};

// The questions a command's options ask: those of the options above in its
// table, and of --setup and --csv where it has them. Throws UsageError for
// a value refused and for an option that needs another not given.
CrystalQuestions readCrystalQuestions(const CommandArguments& read);

// What the dialogue shows when a crystal listed is the chosen frequency,
// and what else a designer weighs in choosing it.
struct CrystalRow {
    Crystal crystal;
    SingleReal frequency;            // MHz, as the dialogue stores the entry
    SingleReal current;              // mA
    ExtendedReal ratio;              // to the search's least current
    ExtendedReal utilisationPercent; // the interrupts' work included
    // The interrupts' machine cycles a millisecond, with --isr-cycles.
    std::optional<ExtendedReal> isrCyclesPerMillisecond;
    // The machine cycles a microsecond the row must deliver, as the model
    // stores them: the speed asked, and the interrupts' work.
    SingleReal work;
    bool rated; // within the part's rating at the design's supply
    // The rate asked, or without one the fastest standard rate made
    // within 1 % (none when no rate is).
    std::optional<UartSetting> uart;
    std::optional<FrameTimer> frame;
    // TH0:TL0 as the interrupt routine writes it, so that it runs the
    // frame's counts (reloadFor), none where no reload makes them; in mode
    // 2 TH0, which the timer reloads from by itself.
    std::optional<long> reload;
    std::optional<BatteryLife> battery;
    bool meets; // the rate and the frame asked, each within its tolerance
};

// A figure beyond the tolerance asked of it; nothing is beyond what was not
// asked.
bool uartBeyond(const CrystalQuestions& asked, const CrystalRow& row);
bool frameBeyond(const CrystalQuestions& asked, const CrystalRow& row);
// Judged on the model's stored work and frequency exactly, so that 500
// cycles/ms on 20 MHz is 30 % busy, within 30 %, although its stored
// utilisation, .3 in single precision, is a hair above.
bool utilisationBeyond(const CrystalQuestions& asked, const CrystalRow& row);

// A row for each crystal listed above the full-load frequency and at most
// the part's limit, in rising order, each evaluated on the state the search
// left as the dialogue's check evaluates a chosen frequency, with the
// figures of what `asked` asks.
std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    const CrystalQuestions& asked);

// ---- The rating -------------------------------------------------------------

// Whether a crystal of `megahertz` is within the part's rating at a supply.
inline bool ratedAt(const design::SupplyLine& supply, SingleReal megahertz) {
    return megahertz <= supply.ratedMegahertz;
}

// A supply rated below the part's limit makes the best crystal within the
// rating a choice of its own.
inline bool ratingLimits(const design::SupplyLine& supply) {
    return supply.ratedMegahertz < design::maximumMegahertz;
}

// The supplies a rating holds at, and those of `table` that the part's
// limit needs: "at 2.7 to 6 V; 24 MHz needs 4.0 to 6.0 V".
template <std::size_t Lines>
std::string ratingSupplies(const design::SupplyLine& supply,
                           const std::array<design::SupplyLine, Lines>& table) {
    const auto range = [](const design::VoltageRange& volts) {
        return std::string(volts.lowest) + " to " + std::string(volts.highest) + " V";
    };
    std::string text = "at " + range(supply.ratedVolts);
    for (const design::SupplyLine& line : table)
        if (!ratingLimits(line))
            return text + "; " + figure(design::maximumMegahertz) + " MHz needs " +
                   range(line.ratedVolts);
    return text;
}

// ---- The choice -------------------------------------------------------------

// The crystal to buy: of the rows that meet what was asked (and with
// `ratedOnly`, are within the rating too), the one of least current; of
// equal currents the lower frequency, which leaves more margin to the
// part's limit. None when no row qualifies.
std::optional<std::size_t> bestCrystal(const std::vector<CrystalRow>& rows, bool ratedOnly);

// The rows of a design and the crystals chosen of them.
struct CrystalChoice {
    CrystalQuestions asked;
    std::vector<CrystalRow> rows;
    std::optional<std::size_t> best;
    // The best within the rating: the best itself wherever the rating
    // limits nothing.
    std::optional<std::size_t> bestRated;
    // The design's supply, whose rating the rows were judged by.
    design::SupplyLine supply;

    bool ratingLimits() const { return ::ratingLimits(supply); }
    SingleReal ratedMegahertz() const { return supply.ratedMegahertz; }
    bool anyBeyondRating() const;
    bool isBest(std::size_t i) const { return best == i; }
    bool isBestRated(std::size_t i) const { return bestRated == i; }
};

CrystalChoice chooseCrystals(const SearchedDesign& design, CheckPoints& checks,
                             const CrystalQuestions& asked);

// Whether a utilisation below 100 % is asked.
bool utilisationLimited(const CrystalQuestions& asked);

// Each demand in words: "9600 baud within 1 %" (with a rate asked),
// "within 50 ppm", "at most 80 % busy".
std::string baudInWords(const CrystalQuestions& asked);
std::string frameToleranceInWords(const CrystalQuestions& asked);
std::string utilisationInWords(const CrystalQuestions& asked);

// Whether anything is asked of a crystal besides fitting the work: a rate,
// a frame, or room left by the interrupts' work or a utilisation limit.
bool demandsAsked(const CrystalQuestions& asked);

// What was asked, in words: "9600 baud within 1 % and a 10 ms frame within
// 50 ppm, at most 80 % busy".
std::string demandsInWords(const CrystalQuestions& asked);

// A crystal named but at or below the full-load frequency cannot do the
// work: the model's figures there mean nothing, and leaving its row out
// without a word would hide that. Throws UsageError for the first such.
void requireNamedRows(const CrystalChoice& choice, const SearchedDesign& design);
