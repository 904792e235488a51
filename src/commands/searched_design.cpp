/*
 * Loads a design point's voltage and per-microsecond speed into the model state, then runs the
 * frequency search on that state.
 */
#include "commands/searched_design.h"

#include "runtime/positions.h"

namespace {

struct IgnoredProbes final : ProbeObserver {
    void probed(SingleReal, SingleReal) override {}
};

} // namespace

void searchDesign(SearchedDesign& design, CheckPoints& checks, ProbeObserver& observer) {
    checks.store(design.state.supplyVoltage, design.point.voltage, positions::dialogue::voltage);
    checks.store(design.state.cyclesPerMicrosecond, design.point.cyclesPerMicrosecond,
                 positions::dialogue::cyclesPerMicrosecond);
    // Both stores must come first, since the search receives the point only through the state.
    design.outcome = FrequencySearch::run(design.state, checks, observer);
}

SearchedDesign searchDesign(const DesignPoint& point, CheckPoints& checks) {
    // MinimumFound merely fills the field until the search assigns its outcome.
    SearchedDesign design{point, SearchOutcome::MinimumFound, {}};
    IgnoredProbes probes;
    searchDesign(design, checks, probes);
    return design;
}
