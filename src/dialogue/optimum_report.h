#pragma once

#include "dialogue/dialogue_context.h"

// The search's result as the search left it: the frequency for full use,
// the probe it stopped at, the least current and the last utilisation.
void printOptimumReport(DialogueContext& context);
