/*
 * Prints four rows of label, value and unit in print zones, then two lines that lead on to trying
 * another frequency. The values come from the state as it stands, so the search must have run
 * first; nothing is stored here.
 */
#include "dialogue/optimum_report.h"

#include "dialogue/print_statement.h"
#include "model/design.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <string_view>

namespace {

namespace at = positions::report;

// The first label is 40 characters and the others 30, so every value
// starts in the fourth zone and every unit in the fifth.
void printRow(DialogueContext& context, int position, std::string_view label, ExtendedReal value,
              std::string_view unit) {
    // The padding inside the labels matters: a bare "spotreba" of 8 characters would end in the
    // first zone and put its value in the second.
    PrintStatement(context.screen, context.frame, position)
        .text(label)
        .zone()
        .number(value)
        .zone()
        .text(unit)
        .end();
}

} // namespace

void printOptimumReport(DialogueContext& context) {
    const DialogueState& s = context.state;

    printEmptyLines(context.screen, 3);
    // Worked out from the stored cycles per microsecond, not from the speed as entered.
    printRow(context, at::fullLoadLine, "kmitocet odpovidajici zadane rychlosti  ",
             design::fullLoadMegahertz(s.cyclesPerMicrosecond), " [ MHz ]");
    printRow(context, at::optimumLine, "optimalni kmitocet krystalu   ", s.probeFrequency,
             " [ MHz ]");
    printRow(context, at::currentLine, "spotreba                      ", s.lowestCurrent,
             " [ mA ]");
    // Utilisation is held as a fraction, so 0.25 shows as 25.
    printRow(context, at::utilisationLine, "vyuziti vypocetni rychlosti   ",
             multiply(100, s.utilisation), "  [ % ]");
    printEmptyLines(context.screen, 2);
    printLine(context.screen, "Vypocitany optimalni kmitocet krystalu nemusi v dane aplikaci ");
    printLine(context.screen,
              "vyhovovat. Proto je mozne zkontrolovat spotrebu pri jinem kmitoctu.");
}
