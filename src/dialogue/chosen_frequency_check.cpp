/*
 * Reads a frequency until it exceeds the full-load one, then has the model work out three figures
 * and prints them in zoned lines. Entries and comparisons go through the frame, each with its own
 * position. The state must already hold fullLoadFrequency, which is read here but never set.
 */
#include "dialogue/chosen_frequency_check.h"

#include "console/read_number.h"
#include "dialogue/print_statement.h"
#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"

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
        // Strictly above: with full load at 12 MHz, an entry of 12 is refused and asked again,
        // while 30 draws the warning and still leaves the loop.
        if (frame.decide(s.chosenFrequency > s.fullLoadFrequency, at::aboveFullLoad))
            break;
        printEmptyLines(screen, 2);
        printLine(screen, " Zvoleny kmitocet je prilis nizky.");
    }

    // All three figures are worked out before the first line is printed, from the frequency as
    // stored in the state, not as typed.
    const ChosenFrequencyFigures figures =
        SupplyCurrentModel::atChosenFrequency(s, frame, s.chosenFrequency);
    PrintStatement(screen, frame, at::currentLine)
        .text("spotreba je")
        .zone()
        .number(figures.current)
        .zone()
        .text(" [ mA ]")
        .end();
    PrintStatement(screen, frame, at::utilisationLine)
        .text("vyuziti vypocetni rychlosti  ")
        .zone()
        .number(figures.utilisationPercent)
        .zone()
        .text("  [ % ] ")
        .end();
    PrintStatement(screen, frame, at::ratioLine)
        .text("spotreba vzrostla  ")
        .zone()
        .number(figures.ratio)
        .zone()
        .text("krat ")
        .end();
}
