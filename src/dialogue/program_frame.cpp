#include "dialogue/program_frame.h"

#include "runtime/outcome.h"

void ProgramFrame::raiseRunError(RunError error, int position) {
    // A fault recorded earlier is what went wrong first, so it is reported.
    const RunError reported = pendingFault() != RunError::None ? pendingFault() : error;
    clearPendingFault();
    const int number = static_cast<int>(reported);

    // Always on a line of its own, so after an ended line one empty line
    // stands before it; and nothing after it, not even a line end.
    screen_.endLine();
    screen_.putChars(runErrorReport(reported, position));
    throw ProgramEnd{{Outcome::Kind::RunError, number, 0}};
}

void ProgramFrame::endProgram() {
    throw ProgramEnd{{Outcome::Kind::Normal, 0, 0}};
}
