#pragma once

#include "runtime/extended_real.h"

// The stored fields the supply-current model and the frequency search read
// and write. Every field is a single and changes only through a check
// point's store.
struct ModelState {
    SingleReal supplyVoltage = 0;        // volts, a supply line's once accepted
    SingleReal cyclesPerMicrosecond = 0; // machine cycles per microsecond
    SingleReal fullLoadFrequency = 0;    // MHz at which the work takes all the time
    SingleReal probeFrequency = 0;       // MHz at which the search stopped
    SingleReal lowestCurrent = 0;        // mA, the least the search met
    SingleReal utilisation = 0;          // active share of the time
    SingleReal averageCurrent = 0;       // mA
};
