#include "model/frequency_search.h"

#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

SearchOutcome FrequencySearch::run(ModelState& s, CheckPoints& checks, ProbeObserver& observer) {
    namespace at = positions::search;
    checks.store(s.probeFrequency, design::fullLoadMegahertz(s.cyclesPerMicrosecond), at::fullLoad);
    checks.store(s.fullLoadFrequency, s.probeFrequency, at::fullLoadCopy);
    checks.store(s.lowestCurrent, 100, at::lowestStart);
    for (;;) {
        SupplyCurrentModel::evaluate(s, checks, s.probeFrequency,
                                     at::model<design::supplyLineCount>);
        observer.probed(s.probeFrequency, s.averageCurrent);
        // A rise counts even above 24 MHz, so it is tested first.
        if (checks.decide(s.averageCurrent > s.lowestCurrent, at::currentRose))
            return SearchOutcome::MinimumFound;
        if (checks.decide(s.probeFrequency > design::maximumMegahertz, at::aboveMaximum))
            return SearchOutcome::AboveMaximumFrequency;
        checks.store(s.lowestCurrent, s.averageCurrent, at::lowestCurrent);
        const SingleReal before = s.probeFrequency;
        step(s, checks);
        // A subnormal frequency of a few units can round back to itself;
        // from there every step would repeat the same probe for ever.
        if (checks.decide(s.probeFrequency == before, at::probeUnmoved))
            return SearchOutcome::ProbeCannotMove;
    }
}

void FrequencySearch::step(ModelState& s, CheckPoints& checks) {
    checks.store(s.probeFrequency, multiply(stepFactor, s.probeFrequency),
                 positions::search::nextProbe);
}
