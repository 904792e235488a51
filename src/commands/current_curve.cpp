/*
 * Runs the frequency search while an observer records each probe it reports, then carries the same
 * grid on from where the search stopped to the first probe above the maximum frequency. Both parts
 * append to one list, so the count taken between them tells the search's own probes from the added
 * ones.
 */
#include "commands/current_curve.h"

#include "model/design.h"
#include "model/frequency_search.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

namespace {

namespace at = positions::search;

// Reads the utilisation off the state the probes are made on, where the
// model has just stored it.
class CurveRecorder final : public ProbeObserver {
public:
    CurveRecorder(const ModelState& state, std::vector<CurvePoint>& points)
        : state_(state), points_(points) {}

    void probed(SingleReal frequency, SingleReal current) override {
        points_.push_back({frequency, state_.utilisation, current});
    }

private:
    const ModelState& state_;
    std::vector<CurvePoint>& points_;
};

} // namespace

CurrentCurve currentCurve(const DesignPoint& point, CheckPoints& checks) {
    CurrentCurve curve{{point, SearchOutcome::MinimumFound, {}}, {}, 0};
    {
        CurveRecorder recorder(curve.design.state, curve.points);
        searchDesign(curve.design, checks, recorder);
    }
    curve.searchProbes = curve.points.size();
    // A probe that cannot move has no grid beyond it.
    if (curve.design.outcome == SearchOutcome::ProbeCannotMove)
        return curve;
    // A copy, so that stepping on leaves the search's result in curve.design.state as it was. The
    // new recorder must refer to this copy, or it would pair each new current with the search's
    // last utilisation.
    ModelState walk = curve.design.state;
    CurveRecorder recorder(walk, curve.points);
    while (!(walk.probeFrequency > design::maximumMegahertz)) {
        checks.store(walk.probeFrequency,
                     multiply(FrequencySearch::stepFactor, walk.probeFrequency), at::nextProbe);
        SupplyCurrentModel::evaluate(walk, checks, walk.probeFrequency, at::model);
        recorder.probed(walk.probeFrequency, walk.averageCurrent);
    }
    return curve;
}
