#pragma once

#include "model/check_points.h"
#include "model/design.h"
#include "model/model_state.h"
#include "runtime/extended_real.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <array>
#include <cstddef>

// What the designer is shown of a chosen crystal frequency.
struct ChosenFrequencyFigures {
    SingleReal current;              // mA, as stored
    ExtendedReal utilisationPercent; // of the processor's speed
    ExtendedReal ratio;              // to the least current of the search
};

// The average supply current of an AT89C2051 that must deliver a given
// number of machine cycles per microsecond at a given crystal frequency:
// active for the share of time the work needs, idle for the rest, each mode
// drawing a current that grows in a straight line with the frequency.
struct SupplyCurrentModel {
    // Where each store and decision of one caller checks for a fault.
    using Positions = positions::ModelPositions<design::supplyLineCount>;

    // Stores utilisation and then averageCurrent for `frequency` (MHz) at
    // the state's supply voltage and speed; changes nothing else.
    static void evaluate(ModelState& state, CheckPoints& checks, SingleReal frequency,
                         const Positions& at) {
        evaluate(state, checks, frequency, design::supplyLines, at);
    }

    // The same on any table of supply lines: each line decides at its own
    // positions whether the supply is its voltage, in the table's order.
    template <std::size_t Lines>
    static void evaluate(ModelState& state, CheckPoints& checks, SingleReal frequency,
                         const std::array<design::SupplyLine, Lines>& table,
                         const positions::ModelPositions<Lines>& at);

    // Evaluates a chosen frequency on the state the search left, at the
    // check points of the dialogue's check, and gives its figures. The
    // ratio is to the least current the search met, not the current at the
    // optimum it reported.
    static ChosenFrequencyFigures atChosenFrequency(ModelState& state, CheckPoints& checks,
                                                    SingleReal frequency) {
        evaluate(state, checks, frequency, positions::check::model<design::supplyLineCount>);
        return {state.averageCurrent, multiply(100, state.utilisation),
                divide(state.averageCurrent, state.lowestCurrent)};
    }

private:
    // (f × active slope + active base) × D + (f × idle slope + idle base) × (1 − D),
    // one rounding an operation, in exactly this order.
    static ExtendedReal averageCurrent(const design::CurrentLines& lines, SingleReal frequency,
                                       SingleReal utilisation) {
        ExtendedReal active = multiply(frequency, lines.activeSlope);
        active = add(active, lines.activeBase);
        active = multiply(active, utilisation);
        ExtendedReal idle = multiply(frequency, lines.idleSlope);
        idle = add(idle, lines.idleBase);
        const ExtendedReal idleShare = subtract(1, utilisation);
        idle = multiply(idle, idleShare);
        return add(active, idle);
    }
};

template <std::size_t Lines>
void SupplyCurrentModel::evaluate(ModelState& state, CheckPoints& checks, SingleReal frequency,
                                  const std::array<design::SupplyLine, Lines>& table,
                                  const positions::ModelPositions<Lines>& at) {
    // f MHz gives f / 12 machine cycles per microsecond.
    const ExtendedReal cyclesAvailable = divide(frequency, design::periodsPerMachineCycle);
    checks.store(state.utilisation, divide(state.cyclesPerMicrosecond, cyclesAvailable),
                 at.utilisation);
    for (std::size_t i = 0; i < Lines; ++i)
        if (checks.decide(state.supplyVoltage == table[i].volts, at.lines[i].isThisVoltage))
            checks.store(state.averageCurrent,
                         averageCurrent(table[i].current, frequency, state.utilisation),
                         at.lines[i].current);
}
