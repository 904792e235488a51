/*
 * Turns a finished search into the text lines that head a report: six aligned figures, then a
 * sentence on why there is no minimum if the search ended without one. The outcome also picks the
 * fourth line's label, so a frequency where the search merely stopped is not called an optimum.
 */
#include "commands/design_head.h"

#include "commands/figure.h"
#include "model/design.h"
#include "runtime/real_arithmetic.h"

#include <string_view>

namespace {

std::string line(std::string_view label, ExtendedReal value, std::string_view unit) {
    std::string text(label);
    // Pads the label so that the figures line up in one column; "speed" gains 17 spaces. A label
    // over 22 characters would be cut short.
    text.resize(22, ' ');
    return text + figure(value) + " " + std::string(unit);
}

} // namespace

std::vector<std::string> designHead(const SearchedDesign& design) {
    const ModelState& s = design.state;
    const bool found = design.outcome == SearchOutcome::MinimumFound;
    std::vector<std::string> lines{
        line("speed", design.point.speed, "cycles/ms"),
        line("supply", design.point.voltage, "V"),
        line("full-load frequency", design::fullLoadMegahertz(s.cyclesPerMicrosecond), "MHz"),
        line(found ? "optimum frequency" : "search stopped at", s.probeFrequency, "MHz"),
        line("least current", s.lowestCurrent, "mA"),
        line("utilisation", multiply(100, s.utilisation), "%"),
    };
    if (design.outcome == SearchOutcome::AboveMaximumFrequency)
        lines.push_back(
            "the current still falls at 24 MHz: no minimum up to the processor's limit");
    if (design.outcome == SearchOutcome::ProbeCannotMove)
        lines.push_back("no minimum: the full-load frequency is so small that a 0.5 % step rounds "
                        "back to it");
    return lines;
}
