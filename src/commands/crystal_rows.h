#pragma once

#include "commands/command_design.h"
#include "commands/standard_crystals.h"
#include "commands/uart_rate.h"
#include "model/check_points.h"
#include "runtime/extended_real.h"

#include <optional>
#include <vector>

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
// capacity in mAh, the hours it lasts on that current.
std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    std::optional<SingleReal> batteryCapacity);
