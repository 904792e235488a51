#pragma once

#include "dialogue/dialogue_context.h"

// Answers a speed above what 24 MHz allows, more insistently each time,
// with the crystal frequency the speed would need.
void refuseSpeed(DialogueContext& context);
