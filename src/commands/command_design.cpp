#include "commands/command_design.h"

#include "commands/command_runner.h"
#include "model/design.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <cmath>
#include <limits>

// ---- Reading the design point -----------------------------------------------

namespace {

// The speed per microsecond as the model reads it, stored.
SingleReal cyclesPerMicrosecondStored(SingleReal speed) {
    SingleReal perMicrosecond = 0;
    storeSingle(perMicrosecond, design::cyclesPerMicrosecondOf(speed));
    return perMicrosecond;
}

} // namespace

SingleReal leastSpeed() {
    // A few hundred of the smallest singles up: the speed / 1000 rounds to
    // 0 below it, so the search stops within them.
    SingleReal speed = std::numeric_limits<SingleReal>::denorm_min();
    while (cyclesPerMicrosecondStored(speed) == 0)
        speed = std::nextafter(speed, design::speedLimit);
    return speed;
}

DesignPoint readDesignPoint(std::string_view speed, std::string_view voltage) {
    DesignPoint point{};
    point.speed = readStoredArgument(speed, "the speed");
    if (writtenSign(speed) <= 0)
        throw UsageError{"the speed must be more than 0 cycles/ms: " + quoted(speed)};
    // Compared as stored, as the dialogue compares: "2000.00006" is 2000.
    if (point.speed > design::speedLimit)
        throw UsageError{"the speed must be at most " + figure(design::speedLimit) +
                         " cycles/ms (" + figure(design::maximumMegahertz) +
                         " MHz): " + quoted(speed)};
    point.cyclesPerMicrosecond = cyclesPerMicrosecondStored(point.speed);
    // The dialogue would stop at its first probe with a division by zero;
    // a speed that single precision cannot hold at all is as small.
    if (point.cyclesPerMicrosecond == 0)
        throw UsageError{"the speed is too small: " + quoted(speed) + " cycles/ms is below " +
                         figure(leastSpeed()) +
                         ", the least that is not 0 cycles/us in single precision"};
    point.voltage = readStoredArgument(voltage, "the voltage");
    if (!design::supplyLineAt(point.voltage))
        throw UsageError{"the voltage must be " + supplyVoltages(design::supplyLines) +
                         " (V): " + quoted(voltage)};
    return point;
}

// ---- Searching --------------------------------------------------------------

namespace {

// Lets the search without an observer share the code of the one with it.
struct IgnoredProbes final : ProbeObserver {
    void probed(SingleReal, SingleReal) override {}
};

} // namespace

// Both values have to be in the state before the run, which gets the state and not the point. The
// stores go through checks, so a fault in them is handled like one in the search. The design
// belongs to the caller, which lets its observer read design.state while the search is running.
void searchDesign(SearchedDesign& design, CheckPoints& checks, ProbeObserver& observer) {
    checks.store(design.state.supplyVoltage, design.point.voltage, positions::dialogue::voltage);
    checks.store(design.state.cyclesPerMicrosecond, design.point.cyclesPerMicrosecond,
                 positions::dialogue::cyclesPerMicrosecond);
    design.outcome = FrequencySearch::run(design.state, checks, observer);
}

SearchedDesign searchDesign(const DesignPoint& point, CheckPoints& checks) {
    // MinimumFound is only a starting value, replaced by the outcome the run returns. If checks
    // throws, no design is returned.
    SearchedDesign design{point, SearchOutcome::MinimumFound, {}};
    IgnoredProbes probes;
    searchDesign(design, checks, probes);
    return design;
}

// ---- The search's result as text --------------------------------------------

namespace {

// The width of a head line's label: "least current" and its blanks.
constexpr std::size_t headLabelWidth = 22;

std::string line(std::string_view label, ExtendedReal value, std::string_view unit) {
    return headLine(label, headFigure(value) + " " + std::string(unit));
}

} // namespace

// The resize pads a short label and would cut one longer than 22 characters: "least current" has
// 13 and gets 9 blanks. A new label must stay below the width to keep a blank before its value.
std::string headLine(std::string_view label, const std::string& value) {
    std::string text(label);
    text.resize(headLabelWidth, ' ');
    return text + value;
}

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
        lines.push_back("the current still falls at " + figure(design::maximumMegahertz) +
                        " MHz: no minimum up to the processor's limit");
    if (design.outcome == SearchOutcome::ProbeCannotMove)
        lines.push_back("no minimum: the full-load frequency is so small that a " +
                        decimal(FrequencySearch::stepPercent) + " % step stays on it");
    return lines;
}
