#pragma once

#include "app/dialogue_context.h"

enum class SearchOutcome {
    MinimumFound,          // the current rose at the last probe
    AboveMaximumFrequency, // the last probe passed 24 MHz with no rise
};

// Walks the crystal frequency up from full load in steps of 0.5 %, one
// trace line a step, until the current rises or the frequency passes the
// processor's 24 MHz. There is no step limit: a negative speed runs until
// the frequency no longer fits a single, which ends the run.
struct FrequencySearch {
    static SearchOutcome run(DialogueContext& context);
};
