#include "dialogue/chosen_frequency_check.h"

#include "console/read_number.h"
#include "dialogue/frame_check_points.h"
#include "dialogue/print_statement.h"
#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

namespace {

namespace at = positions::check;

} // namespace

void checkChosenFrequency(DialogueContext& context) {
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;
    Screen& screen = context.screen;

    for (;;) {
        printEmptyLines(screen, 1);
        frame.store(s.chosenFrequency,
                    readNumber(screen, context.keyboard, "zadej zvoleny kmitocet [MHz]   "),
                    at::chosen);
        // Above the processor's limit it is only a warning: still evaluated.
        if (frame.decide(s.chosenFrequency > design::maximumMegahertz, at::aboveMaximum))
            printLine(screen,
                      "Varovani, zvoleny kmitocet je vetsi, nez max. kmitocet procesoru 24 MHz");
        if (frame.decide(s.chosenFrequency > s.fullLoadFrequency, at::aboveFullLoad))
            break;
        printEmptyLines(screen, 2);
        printLine(screen, " Zvoleny kmitocet je prilis nizky.");
    }

    FrameCheckPoints checks(frame);
    SupplyCurrentModel::evaluate(s, checks, s.chosenFrequency, at::model);
    PrintStatement(screen, frame, at::currentLine)
        .text("spotreba je")
        .zone()
        .number(s.averageCurrent)
        .zone()
        .text(" [ mA ]")
        .end();
    PrintStatement(screen, frame, at::utilisationLine)
        .text("vyuziti vypocetni rychlosti  ")
        .zone()
        .number(multiply(100, s.utilisation))
        .zone()
        .text("  [ % ] ")
        .end();
    // Against the least current of the search, not the current at the
    // reported optimum.
    PrintStatement(screen, frame, at::ratioLine)
        .text("spotreba vzrostla  ")
        .zone()
        .number(divide(s.averageCurrent, s.lowestCurrent))
        .zone()
        .text("krat ")
        .end();
}
