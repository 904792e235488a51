#pragma once

#include "model/check_points.h"
#include "model/model_state.h"
#include "runtime/extended_real.h"

enum class SearchOutcome {
    MinimumFound,          // the current rose at the last probe
    AboveMaximumFrequency, // the last probe passed 24 MHz with no rise
    ProbeCannotMove,       // a step left the probe where it was, so no later step would move it
};

// Told of each probe once its current is stored, before the search decides
// whether to go on: what the user sees of the search comes from here.
class ProbeObserver {
public:
    virtual void probed(SingleReal frequency, SingleReal current) = 0;

protected:
    ~ProbeObserver() = default;
};

// Walks the crystal frequency up from full load in steps of 0.5 %, one
// probe a step, until the current rises or the frequency passes the
// processor's 24 MHz. There is no step limit: a negative speed runs until
// the frequency no longer fits a single, which ends the run. A frequency so
// small that a step rounds back to it ends the search after its probe.
struct FrequencySearch {
    // Each probe is the last one times this, stored as a single.
    static constexpr float stepPercent = 0.5f;
    static constexpr float stepFactor = 1 + stepPercent / 100;

    static SearchOutcome run(ModelState& state, CheckPoints& checks, ProbeObserver& observer);

    // Moves the probe one step up, as the search does between two probes;
    // for a caller that walks on along the search's grid.
    static void step(ModelState& state, CheckPoints& checks);
};
