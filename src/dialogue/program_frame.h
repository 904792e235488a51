#pragma once

#include "console/print_statement.h"
#include "console/screen.h"
#include "model/check_points.h"
#include "runtime/run_error.h"

// What the dialogue needs from the frame while it runs: the check points,
// at which a recorded arithmetic fault becomes the run-time error report,
// and the two ways to end. The report goes to the dialogue's screen. Ending
// unwinds to runProgram; nothing here exits the process.
class ProgramFrame final : public CheckPoints, public RunErrorSink {
public:
    explicit ProgramFrame(Screen& screen) : screen_(screen) {}

    [[noreturn]] void raiseRunError(RunError error, int position) override;
    [[noreturn]] void endProgram();

private:
    void checkPointReached(int position) override { raiseRunError(pendingFault(), position); }

    Screen& screen_;
};
