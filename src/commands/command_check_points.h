#pragma once

#include "model/check_points.h"
#include "runtime/run_error.h"

// A fault the model met, and the position at which the dialogue would
// report it.
struct ModelFault {
    RunError error;
    int position;
};

// The model's check points for a command: stores as the dialogue stores,
// and the first fault found throws a ModelFault, since a command has no
// screen to report it on.
class CommandCheckPoints final : public CheckPoints {
private:
    void checkPointReached(int position) override {
        const RunError fault = pendingFault();
        clearPendingFault();
        throw ModelFault{fault, position};
    }
};
