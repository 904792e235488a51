#pragma once

#include "frame/extended_real.h"

// The dialogue's working values, one record for the life of the process.
// Every field is a single and changes only through ProgramFrame::store.
struct DialogueState {
    SingleReal requiredSpeed = 0;        // machine cycles per millisecond, as entered
    SingleReal tooFastCount = 0;         // speeds refused since the introduction
    SingleReal supplyVoltage = 0;        // volts, 3 or 5 once accepted
    SingleReal cyclesPerMicrosecond = 0; // requiredSpeed / 1000
    SingleReal fullLoadFrequency = 0;    // MHz at which the work takes all the time
    SingleReal probeFrequency = 0;       // MHz at which the search stopped
    SingleReal lowestCurrent = 0;        // mA, the least the search met
    SingleReal utilisation = 0;          // active share of the time
    SingleReal averageCurrent = 0;       // mA
    SingleReal menuChoice = 0;
    SingleReal chosenFrequency = 0; // MHz
    SingleReal repeatChoice = 0;
};
