#pragma once

#include "runtime/extended_real.h"
#include "runtime/real_arithmetic.h"

#include <optional>

// A cell and what else it feeds, as the command line stores them.
struct Battery {
    SingleReal capacity;             // mAh
    SingleReal boardCurrent;         // mA drawn by the rest of the board
    SingleReal selfDischargePercent; // of the capacity, lost a year on the shelf
    // The share of the capacity the cell gives before its voltage falls
    // below the part's least supply: less at a low cut-off or a heavy load.
    // None when not asked: all of it.
    std::optional<SingleReal> usablePercent = std::nullopt;
};

struct BatteryLife {
    ExtendedReal usableCapacity; // mAh
    ExtendedReal hours;
    ExtendedReal days;
};

// life = U / (I + s x C / 8760) hours, with C the capacity, U = C x u / 100
// the usable capacity, I the processor's current plus the board's and s the
// self-discharge as a fraction, the per cent / 100, of the whole capacity,
// as a cell's is given; each operation rounded once in the order written,
// as every formula of the program. The days are the hours / 24. All of the
// capacity usable, U is C exactly: C x 100 is exact in extended precision,
// and so is its quotient by 100.
inline BatteryLife batteryLife(const Battery& battery, SingleReal processorCurrent) {
    constexpr int hoursPerYear = 8760; // of 365 days
    constexpr int hoursPerDay = 24;
    constexpr int percent = 100;
    const ExtendedReal usable =
        divide(multiply(battery.capacity, battery.usablePercent.value_or(percent)), percent);
    const ExtendedReal load = add(processorCurrent, battery.boardCurrent);
    const ExtendedReal selfDischarge = divide(battery.selfDischargePercent, percent);
    const ExtendedReal shelfLoss = divide(multiply(selfDischarge, battery.capacity), hoursPerYear);
    const ExtendedReal hours = divide(usable, add(load, shelfLoss));
    return {usable, hours, divide(hours, hoursPerDay)};
}
