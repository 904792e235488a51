#pragma once

#include "runtime/extended_real.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"

// How the model's stores and decisions meet their check points: a store
// rounds its value into the field and a decision takes its condition, then
// a fault recorded since the last check point is looked for. Whoever runs
// the model decides what a fault found there does, in checkPointReached;
// the model only says where it stands, by position.
class CheckPoints {
public:
    // A store into a stored field, followed by its check point. Inline,
    // like the arithmetic: the search passes several at every step, and
    // the hook is called only when there is something to tell.
    void store(SingleReal& field, ExtendedReal value, int position) {
        storeSingle(field, value);
        check(position);
    }
    // A decision's condition, followed by its check point before it branches.
    bool decide(bool condition, int position) {
        check(position);
        return condition;
    }

protected:
    CheckPoints() = default;
    ~CheckPoints() = default;

    // Called at a check point with a fault pending, the fault still
    // pending. What it does then is all that tells the dialogue, the
    // commands and the tests apart.
    virtual void checkPointReached(int position) = 0;

private:
    void check(int position) {
        if (__builtin_expect(pendingFault() != RunError::None, 0))
            checkPointReached(position);
    }
};
