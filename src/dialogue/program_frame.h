#pragma once

#include "console/screen.h"
#include "runtime/extended_real.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"

// What the dialogue needs from the frame while it runs: the check points
// that turn a recorded arithmetic fault into the run-time error report, and
// the two ways to end. The report goes to the dialogue's screen. Ending
// unwinds to runProgram; nothing here exits the process.
class ProgramFrame {
public:
    explicit ProgramFrame(Screen& screen) : screen_(screen) {}

    // Reports the pending fault, if there is one, as raised at `position`.
    void checkPendingFault(int position) {
        if (__builtin_expect(pendingFault() != RunError::None, 0))
            raiseRunError(pendingFault(), position);
    }
    [[noreturn]] void raiseRunError(RunError error, int position);
    [[noreturn]] void endProgram();

    // A store into a stored field, followed by its check point. Inline
    // like the arithmetic, since the search passes one at every step.
    void store(SingleReal& field, ExtendedReal value, int position) {
        storeSingle(field, value);
        checkPendingFault(position);
    }
    // A decision's condition, followed by its check point before it branches.
    bool decide(bool condition, int position) {
        checkPendingFault(position);
        return condition;
    }

private:
    Screen& screen_;
};
