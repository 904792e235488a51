#include "dialogue/print_statement.h"

PrintStatement& PrintStatement::number(ExtendedReal value) {
    if (!screen_.printNumber(value))
        frame_.raiseRunError(RunError::Overflow, position_);
    return *this;
}

void printLine(Screen& screen, std::string_view text) {
    screen.printText(text);
    screen.endLine();
}

void printEmptyLines(Screen& screen, int count) {
    for (int i = 0; i < count; ++i)
        screen.endLine();
}
