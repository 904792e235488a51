/*
 * Asks for a crystal frequency until the entry lies above the full-load frequency, then evaluates
 * the supply current model there and prints the current, the utilisation and the growth over the
 * search's least current. The state must already hold fullLoadFrequency and lowestCurrent, since
 * the loop compares with the one and the last line divides by the other.
 */
#include "app/chosen_frequency_check.h"

#include "app/frame_check_points.h"
#include "app/print_statement.h"
#include "console/read_number.h"
#include "frame/real_arithmetic.h"
#include "model/supply_current_model.h"

namespace {

namespace at {
constexpr int chosen = 1796;
constexpr int aboveMaximum = 1820;
constexpr int aboveFullLoad = 1845;
constexpr SupplyCurrentModel::Positions model{1880, 1892, 1940, 1986, 2037};
constexpr int currentLine = 2080;
constexpr int utilisationLine = 2121;
constexpr int ratioLine = 2165;
} // namespace at

} // namespace

void checkChosenFrequency(DialogueContext& context) {
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;
    Screen& screen = context.screen;

    // Only the break below ends the loop, so a frequency that is too low leads to a new prompt.
    for (;;) {
        printEmptyLines(screen, 1);
        frame.store(s.chosenFrequency,
                    readNumber(screen, context.keyboard, "zadej zvoleny kmitocet [MHz]   "),
                    at::chosen);
        // Above the processor's limit it is only a warning: still evaluated.
        if (frame.decide(s.chosenFrequency > 24, at::aboveMaximum))
            printLine(screen,
                      "Varovani, zvoleny kmitocet je vetsi, nez max. kmitocet procesoru 24 MHz");
        // Strictly above: with a full-load frequency of 12 MHz an entry of 12 is refused and 12.5
        // accepted. An entry of 30 prints the warning and still leaves the loop.
        if (frame.decide(s.chosenFrequency > s.fullLoadFrequency, at::aboveFullLoad))
            break;
        printEmptyLines(screen, 2);
        printLine(screen, " Zvoleny kmitocet je prilis nizky.");
    }

    FrameCheckPoints checks(frame);
    // Must run before the lines below, which print averageCurrent and utilisation from the state.
    SupplyCurrentModel::evaluate(s, checks, s.chosenFrequency, at::model);
    PrintStatement(screen, frame, at::currentLine)
        .text("spotreba je")
        .zone()
        .number(s.averageCurrent)
        .zone()
        .text(" [ mA ]")
        .end();
    // The utilisation is kept as a fraction, so 0.5 is printed as 50.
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
