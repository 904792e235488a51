#include "console/print_statement.h"

#include <cstdlib>

void PrintStatement::noPrintedForm() {
    putGathered();
    errors_.raiseRunError(RunError::Overflow, position_);
    // The compiler does not take [[noreturn]] through a virtual call.
    std::abort();
}

void printLine(Screen& screen, std::string_view text) {
    screen.printText(text);
    screen.endLine();
}

void printEmptyLines(Screen& screen, int count) {
    for (int i = 0; i < count; ++i)
        screen.endLine();
}
