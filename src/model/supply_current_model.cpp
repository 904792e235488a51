#include "model/supply_current_model.h"

#include "runtime/real_arithmetic.h"

namespace {

// Current in mA of the active and the idle mode: slope times MHz plus base.
struct CurrentLines {
    float activeSlope;
    float activeBase;
    float idleSlope;
    float idleBase;
};

constexpr CurrentLines atThreeVolts{0.21f, 1.9f, 0.06f, 0.25f};
constexpr CurrentLines atFiveVolts{0.43f, 6, 0.1f, 1.2f};

// (f × active slope + active base) × D + (f × idle slope + idle base) × (1 − D),
// one rounding an operation, in exactly this order.
ExtendedReal averageCurrent(const CurrentLines& lines, SingleReal frequency,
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

} // namespace

void SupplyCurrentModel::evaluate(ModelState& state, CheckPoints& checks, SingleReal frequency,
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
