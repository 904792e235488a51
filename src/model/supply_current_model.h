#pragma once

#include "model/check_points.h"
#include "model/model_state.h"
#include "runtime/extended_real.h"
#include "runtime/positions.h"

// The average supply current of an AT89C2051 that must deliver a given
// number of machine cycles per microsecond at a given crystal frequency:
// active for the share of time the work needs, idle for the rest, each mode
// drawing a current that grows in a straight line with the frequency.
struct SupplyCurrentModel {
    // Where each store and decision of one caller checks for a fault.
    using Positions = positions::ModelPositions;

    // Stores utilisation and then averageCurrent for `frequency` (MHz) at
    // the state's supply voltage and speed; changes nothing else.
    static void evaluate(ModelState& state, CheckPoints& checks, SingleReal frequency,
                         const Positions& at);
};
