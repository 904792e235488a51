#pragma once

#include "console/screen.h"
#include "frame/extended_real.h"
#include "frame/run_error.h"

// What the dialogue needs from the frame while it runs: the check points
// that turn a recorded arithmetic fault into the run-time error report, and
// the two ways to end. Ending unwinds to runProgram; nothing here exits the
// process.
class ProgramFrame {
public:
    explicit ProgramFrame(Screen& screen) : screen_(screen) {}

    // Reports the pending fault, if there is one, as raised at `position`.
    void checkPendingFault(int position);
    [[noreturn]] void raiseRunError(RunError error, int position);
    [[noreturn]] void endProgram();

    // A store into a stored field, followed by its check point.
    void store(SingleReal& field, ExtendedReal value, int position);
    // A decision's condition, followed by its check point before it branches.
    bool decide(bool condition, int position);

private:
    Screen& screen_;
};
