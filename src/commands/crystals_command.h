#pragma once

#include "commands/command_design.h"
#include "commands/standard_crystals.h"
#include "commands/uart_rate.h"
#include "model/check_points.h"
#include "runtime/extended_real.h"

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

// The usage line, as the program's --help lists it.
std::string_view crystalsUsage();

// `kmitocet crystals`: the search's result and the standard crystals above
// full load, each as the dialogue shows it when chosen. `arguments` are
// those after the word "crystals". Returns the exit status (see
// runCommand).
int runCrystals(const std::vector<std::string_view>& arguments, std::ostream& out,
                std::ostream& err);

// What the dialogue shows when a standard crystal is the chosen frequency,
// and what else a designer weighs in choosing it.
struct CrystalRow {
    StandardCrystal crystal;
    SingleReal frequency; // MHz, as the dialogue stores the entry
    SingleReal current;   // mA
    ExtendedReal ratio;   // to the search's least current
    ExtendedReal utilisationPercent;
    std::optional<UartSetting> uart;
    std::optional<ExtendedReal> batteryHours;
};

// A row for each standard crystal above the full-load frequency and at most
// 24 MHz, in rising order, each evaluated on the state the search left as
// the dialogue's check evaluates a chosen frequency; with a battery's
// capacity in mAh, the hours it lasts on that current. The curve marks the
// same rows on its picture.
std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    std::optional<SingleReal> batteryCapacity);
