/*
 * Prints what the frequency search left in the state as four rows of label, value and unit, then
 * two lines saying that another frequency can be checked. It only reads the state, so the search
 * has to be finished first.
 */
#include "app/optimum_report.h"

#include "app/print_statement.h"
#include "frame/real_arithmetic.h"

#include <string_view>

namespace {

namespace at {
constexpr int fullLoadLine = 1530;
constexpr int optimumLine = 1552;
constexpr int currentLine = 1574;
constexpr int utilisationLine = 1596;
} // namespace at

// The first label is 40 characters and the others 30, so every value
// starts in the fourth zone and every unit in the fifth.
void printRow(DialogueContext& context, int position, std::string_view label, ExtendedReal value,
              std::string_view unit) {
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
    // Worked out here from the speed instead of read from fullLoadFrequency: 1.5 cycles per
    // microsecond at 12 clocks each give 18 MHz.
    printRow(context, at::fullLoadLine, "kmitocet odpovidajici zadane rychlosti  ",
             multiply(12, s.cyclesPerMicrosecond), " [ MHz ]");
    printRow(context, at::optimumLine, "optimalni kmitocet krystalu   ", s.probeFrequency,
             " [ MHz ]");
    // The least current the search met, which need not be the current at the probe frequency
    // printed in the row above.
    printRow(context, at::currentLine, "spotreba                      ", s.lowestCurrent,
             " [ mA ]");
    printRow(context, at::utilisationLine, "vyuziti vypocetni rychlosti   ",
             multiply(100, s.utilisation), "  [ % ]");
    printEmptyLines(context.screen, 2);
    printLine(context.screen, "Vypocitany optimalni kmitocet krystalu nemusi v dane aplikaci ");
    printLine(context.screen,
              "vyhovovat. Proto je mozne zkontrolovat spotrebu pri jinem kmitoctu.");
}
