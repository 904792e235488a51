#pragma once

#include "model/check_points.h"
#include "model/design.h"
#include "model/frequency_search.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

// A fault that a check point found, and where.
struct CheckPointFault {
    RunError error;
    int position;
};

// Thrown when a search probes more often than a test allows, so that a
// search which never ends fails its test instead of hanging the suite.
struct ProbeLimitReached {};

struct Probe {
    SingleReal frequency;
    SingleReal current;
};

// The model with nothing around it: no screen, check points that throw at
// the first fault, every probe kept, and a trail of the positions told and
// the probes reported, in the order they happened ("905 912 ... probe ...").
//
// A check point tells of nothing but a pending fault, so for a trail of
// every position passed the harness keeps a fault of its own pending
// (traceEveryCheckPoint) and goes on where it finds that one. A real fault
// is not recorded behind it: a traced run is one that must not fault, and
// the untraced harness is the one that sees where a fault is reported.
class ModelHarness final : public CheckPoints, public ProbeObserver {
public:
    // Not a fault the arithmetic records.
    static constexpr RunError tracing = static_cast<RunError>(0xFFFF);

    ModelState state;
    std::vector<Probe> probes;
    std::string trail;
    std::size_t probeLimit = std::numeric_limits<std::size_t>::max();

    // Until clearPendingFault(): every check point adds its position.
    void traceEveryCheckPoint() {
        clearPendingFault();
        recordArithmeticFault(tracing);
    }

    void probed(SingleReal frequency, SingleReal current) override {
        if (probes.size() == probeLimit)
            throw ProbeLimitReached{};
        probes.push_back({frequency, current});
        trail += "probe ";
    }

    // The search for a speed in machine cycles per millisecond, stored as
    // the dialogue stores it.
    SearchOutcome search(SingleReal speed, SingleReal voltage) {
        state.supplyVoltage = voltage;
        storeSingle(state.cyclesPerMicrosecond, design::cyclesPerMicrosecondOf(speed));
        return FrequencySearch::run(state, *this, *this);
    }

private:
    void checkPointReached(int position) override {
        trail += std::to_string(position) + ' ';
        const RunError fault = pendingFault();
        if (fault == tracing)
            return;
        clearPendingFault();
        throw CheckPointFault{fault, position};
    }
};
