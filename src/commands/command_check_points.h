#pragma once

#include "model/check_points.h"
#include "runtime/real_arithmetic.h"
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
public:
    void store(SingleReal& field, ExtendedReal value, int position) override {
        storeSingle(field, value);
        check(position);
    }
    bool decide(bool condition, int position) override {
        check(position);
        return condition;
    }

private:
    static void check(int position) {
        const RunError fault = pendingFault();
        if (fault == RunError::None)
            return;
        clearPendingFault();
        throw ModelFault{fault, position};
    }
};
