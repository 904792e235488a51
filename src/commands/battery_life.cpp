/*
 * Treats self-discharge as one more constant current, so that the life is the capacity divided by
 * a single sum of currents.
 */
#include "commands/battery_life.h"

#include "runtime/real_arithmetic.h"

namespace {

constexpr int hoursPerYear = 8760; // of 365 days
constexpr int hoursPerDay = 24;
constexpr int percent = 100;

} // namespace

BatteryLife batteryLife(const Battery& battery, SingleReal processorCurrent) {
    const ExtendedReal load = add(processorCurrent, battery.boardCurrent);
    const ExtendedReal selfDischarge = divide(battery.selfDischargePercent, percent);
    // For 220 mAh losing 1 % a year this is 0.01 x 220 / 8760, about 0.00025 mA.
    const ExtendedReal shelfLoss = divide(multiply(selfDischarge, battery.capacity), hoursPerYear);
    const ExtendedReal hours = divide(battery.capacity, add(load, shelfLoss));
    return {hours, divide(hours, hoursPerDay)};
}
