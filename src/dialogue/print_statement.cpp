/*
 * Shows what a statement had gathered before raising the overflow error, which throws, and prints
 * whole lines directly.
 */
#include "dialogue/print_statement.h"

void PrintStatement::noPrintedForm() {
    putGathered();
    frame_.raiseRunError(RunError::Overflow, position_);
}

void printLine(Screen& screen, std::string_view text) {
    screen.printText(text);
    screen.endLine();
}

void printEmptyLines(Screen& screen, int count) {
    for (int i = 0; i < count; ++i)
        screen.endLine();
}
