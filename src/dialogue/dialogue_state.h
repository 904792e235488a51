#pragma once

#include "model/model_state.h"
#include "runtime/extended_real.h"

// The dialogue's working values, one record for the life of the process:
// the model's fields and the entries only the dialogue uses. Every field is
// a single and changes only through the frame's store.
struct DialogueState : ModelState {
    SingleReal requiredSpeed = 0; // machine cycles per millisecond, as entered
    SingleReal tooFastCount = 0;  // speeds refused since the introduction
    SingleReal menuChoice = 0;
    SingleReal chosenFrequency = 0; // MHz
    SingleReal repeatChoice = 0;
};
