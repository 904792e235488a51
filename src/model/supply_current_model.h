#pragma once

#include "model/check_points.h"
#include "model/model_state.h"
#include "runtime/extended_real.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

// The average supply current of an AT89C2051 that must deliver a given
// number of machine cycles per microsecond at a given crystal frequency:
// active for the share of time the work needs, idle for the rest, each mode
// drawing a current that grows in a straight line with the frequency.
struct SupplyCurrentModel {
    // Where each store and decision of one caller checks for a fault.
    using Positions = positions::ModelPositions;

    // Stores utilisation and then averageCurrent for `frequency` (MHz) at
    // the state's supply voltage and speed; changes nothing else. `Checks`
    // is CheckPoints or a final class of it: the dialogue's check points are
    // then called directly, at every step of the search.
    template <class Checks>
    static void evaluate(ModelState& state, Checks& checks, SingleReal frequency,
                         const Positions& at);

private:
    // Current in mA of the active and the idle mode: slope times MHz plus base.
    struct CurrentLines {
        float activeSlope;
        float activeBase;
        float idleSlope;
        float idleBase;
    };

    static constexpr CurrentLines atThreeVolts{0.21f, 1.9f, 0.06f, 0.25f};
    static constexpr CurrentLines atFiveVolts{0.43f, 6, 0.1f, 1.2f};

    // (f × active slope + active base) × D + (f × idle slope + idle base) × (1 − D),
    // one rounding an operation, in exactly this order.
    static ExtendedReal averageCurrent(const CurrentLines& lines, SingleReal frequency,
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

template <class Checks>
void SupplyCurrentModel::evaluate(ModelState& state, Checks& checks, SingleReal frequency,
                                  const Positions& at) {
    // f MHz gives f / 12 machine cycles per microsecond.
    const ExtendedReal cyclesAvailable = divide(frequency, 12);
    checks.store(state.utilisation, divide(state.cyclesPerMicrosecond, cyclesAvailable),
                 at.utilisation);
    if (checks.decide(state.supplyVoltage == 3, at.threeVolts))
        checks.store(state.averageCurrent,
                     averageCurrent(atThreeVolts, frequency, state.utilisation),
                     at.currentAtThreeVolts);
    if (checks.decide(state.supplyVoltage == 5, at.fiveVolts))
        checks.store(state.averageCurrent,
                     averageCurrent(atFiveVolts, frequency, state.utilisation),
                     at.currentAtFiveVolts);
}
