#pragma once

#include "console/screen.h"
#include "runtime/extended_real.h"
#include "runtime/program_frame.h"

#include <string_view>

// One print statement: items one after another, zone separators between
// them where asked, and an end of line to finish.
//   PrintStatement(screen, frame, 1220).text("spotreba je").zone().number(i).end();
// The position is the one reported should a number have no printed form.
class PrintStatement {
public:
    PrintStatement(Screen& screen, ProgramFrame& frame, int position)
        : screen_(screen), frame_(frame), position_(position) {}

    PrintStatement& text(std::string_view text) {
        screen_.printText(text);
        return *this;
    }
    PrintStatement& number(ExtendedReal value);
    PrintStatement& zone() {
        screen_.nextZone();
        return *this;
    }
    void end() { screen_.endLine(); }

private:
    Screen& screen_;
    ProgramFrame& frame_;
    int position_;
};

// A line of one text item.
void printLine(Screen& screen, std::string_view text);
void printEmptyLines(Screen& screen, int count);
