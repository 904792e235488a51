#pragma once

#include "model/check_points.h"
#include "model/design.h"
#include "model/model_state.h"
#include "model/supply_current_model.h"
#include "runtime/extended_real.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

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
    static constexpr float stepFactor = 1.005f;

    // `Checks` and `Observer` are the interfaces or final classes of them,
    // which the dialogue's long search then calls directly.
    template <class Checks, class Observer>
    static SearchOutcome run(ModelState& state, Checks& checks, Observer& observer);
};

template <class Checks, class Observer>
SearchOutcome FrequencySearch::run(ModelState& s, Checks& checks, Observer& observer) {
    namespace at = positions::search;
    checks.store(s.probeFrequency, design::fullLoadMegahertz(s.cyclesPerMicrosecond), at::fullLoad);
    checks.store(s.fullLoadFrequency, s.probeFrequency, at::fullLoadCopy);
    checks.store(s.lowestCurrent, 100, at::lowestStart);
    for (;;) {
        SupplyCurrentModel::evaluate(s, checks, s.probeFrequency, at::model);
        observer.probed(s.probeFrequency, s.averageCurrent);
        // A rise counts even above 24 MHz, so it is tested first.
        if (checks.decide(s.averageCurrent > s.lowestCurrent, at::currentRose))
            return SearchOutcome::MinimumFound;
        if (checks.decide(s.probeFrequency > design::maximumMegahertz, at::aboveMaximum))
            return SearchOutcome::AboveMaximumFrequency;
        checks.store(s.lowestCurrent, s.averageCurrent, at::lowestCurrent);
        const SingleReal before = s.probeFrequency;
        checks.store(s.probeFrequency, multiply(stepFactor, s.probeFrequency), at::nextProbe);
        // A subnormal frequency of a few units can round back to itself;
        // from there every step would repeat the same probe for ever.
        if (checks.decide(s.probeFrequency == before, at::probeUnmoved))
            return SearchOutcome::ProbeCannotMove;
    }
}
