#pragma once

#include "runtime/extended_real.h"
#include "runtime/real_arithmetic.h"

// A cell and what else it feeds, as the command line stores them.
struct Battery {
    SingleReal capacity;             // mAh
    SingleReal boardCurrent;         // mA drawn by the rest of the board
    SingleReal selfDischargePercent; // of the capacity, lost a year on the shelf
};

struct BatteryLife {
    ExtendedReal hours;
    ExtendedReal days;
};

// life = C / (I + s x C / 8760) hours, with C the capacity, I the
// processor's current plus the board's and s the self-discharge as a
// fraction, the per cent / 100; each operation rounded once in the order
// written, as every formula of the program. The days are the hours / 24.
inline BatteryLife batteryLife(const Battery& battery, SingleReal processorCurrent) {
    constexpr int hoursPerYear = 8760; // of 365 days
    constexpr int hoursPerDay = 24;
    constexpr int percent = 100;
    const ExtendedReal load = add(processorCurrent, battery.boardCurrent);
    const ExtendedReal selfDischarge = divide(battery.selfDischargePercent, percent);
    const ExtendedReal shelfLoss = divide(multiply(selfDischarge, battery.capacity), hoursPerYear);
    const ExtendedReal hours = divide(battery.capacity, add(load, shelfLoss));
    return {hours, divide(hours, hoursPerDay)};
}
