#pragma once

#include "commands/battery.h"
#include "commands/command_design.h"
#include "commands/standard_crystals.h"
#include "commands/timers.h"
#include "model/check_points.h"
#include "runtime/extended_real.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

// The usage line, as the program's --help lists it.
std::string_view crystalsUsage();

// `kmitocet crystals`: the search's result, the standard crystals above
// full load, each as the dialogue shows it when chosen, and the crystal to
// buy. `arguments` are those after the word "crystals". Returns the exit
// status (see runCommand).
int runCrystals(const std::vector<std::string_view>& arguments, std::ostream& out,
                std::ostream& err);

// What a designer asks of a crystal besides its current: a UART rate and a
// frame, each within its tolerance, and a battery to run on.
struct CrystalQuestions {
    std::optional<long> baud;
    SingleReal baudErrorPercent = defaultBaudErrorPercent;
    std::optional<FrameLength> frame;
    SingleReal frameErrorPpm = defaultFrameErrorPpm;
    std::optional<Battery> battery;
};

// What the dialogue shows when a standard crystal is the chosen frequency,
// and what else a designer weighs in choosing it.
struct CrystalRow {
    StandardCrystal crystal;
    SingleReal frequency; // MHz, as the dialogue stores the entry
    SingleReal current;   // mA
    ExtendedReal ratio;   // to the search's least current
    ExtendedReal utilisationPercent;
    bool rated; // within the part's rating at the design's supply
    // The rate asked, or without one the fastest standard rate made
    // within 1 % (none when no rate is).
    std::optional<UartSetting> uart;
    std::optional<FrameTimer> frame;
    std::optional<BatteryLife> battery;
    bool meets; // the rate and the frame asked, each within its tolerance
};

// A row for each standard crystal above the full-load frequency and at most
// 24 MHz, in rising order, each evaluated on the state the search left as
// the dialogue's check evaluates a chosen frequency, with the figures of
// what `asked` asks. The curve marks the same rows on its picture.
std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    const CrystalQuestions& asked);

// The crystal to buy: of the rows that meet what was asked (and with
// `ratedOnly`, are within the rating too), the one of least current; of
// equal currents the lower frequency, which leaves more margin to the
// part's limit. None when no row qualifies.
std::optional<std::size_t> bestCrystal(const std::vector<CrystalRow>& rows, bool ratedOnly);
