#pragma once

#include "runtime/extended_real.h"
#include "runtime/real_arithmetic.h"

#include <array>
#include <cstddef>
#include <string_view>

// The designer's rules for an AT89C2051, as the dialogue and the commands
// both apply them: the supply lines the part has figures for, its limits,
// and the frequency at which the work takes all of the processor's time.
namespace design {

// Crystal periods in one machine cycle.
inline constexpr int periodsPerMachineCycle = 12;
// Machine cycles per millisecond in one per microsecond.
inline constexpr int microsecondsPerMillisecond = 1000;
// The highest crystal frequency of the part at any supply, in MHz.
inline constexpr SingleReal maximumMegahertz = 24;
// The fastest speed the part delivers, in machine cycles per millisecond:
// its highest frequency over 12 periods a cycle.
inline constexpr SingleReal speedLimit =
    maximumMegahertz / periodsPerMachineCycle * microsecondsPerMillisecond;

// Current in mA of the active and the idle mode: slope times MHz plus base.
struct CurrentLines {
    float activeSlope;
    float activeBase;
    float idleSlope;
    float idleBase;
};

// Supply voltages as the data sheet writes the ends of a range, "4.0" and
// "6.0", so that a text names them as a designer reads them there.
struct VoltageRange {
    std::string_view lowest;
    std::string_view highest;
};

// A supply voltage the part has figures for.
struct SupplyLine {
    SingleReal volts;
    CurrentLines current;
    SingleReal ratedMegahertz; // the highest crystal the part is rated for there
    VoltageRange ratedVolts;   // the supplies that rating holds at
};

// Every supply a design may have, in the order the model tries them; each
// line's check points come from its index here (runtime/positions.h), and
// every text that names the supplies or a rating is composed from its row.
inline constexpr std::array supplyLines{
    SupplyLine{3, {0.21f, 1.9f, 0.06f, 0.25f}, 12, {"2.7", "6"}},
    SupplyLine{5, {0.43f, 6, 0.1f, 1.2f}, 24, {"4.0", "6.0"}},
};
inline constexpr std::size_t supplyLineCount = supplyLines.size();

// The line of a supply voltage in `table`, or null when it has none for it.
template <std::size_t Lines>
const SupplyLine* supplyLineAt(SingleReal volts, const std::array<SupplyLine, Lines>& table) {
    for (const SupplyLine& line : table)
        if (volts == line.volts)
            return &line;
    return nullptr;
}

inline const SupplyLine* supplyLineAt(SingleReal volts) {
    return supplyLineAt(volts, supplyLines);
}

// The speed the model reads, from the speed as entered in cycles per
// millisecond.
inline ExtendedReal cyclesPerMicrosecondOf(SingleReal cyclesPerMillisecond) {
    return divide(cyclesPerMillisecond, microsecondsPerMillisecond);
}

// The full-load frequency in MHz from the stored speed per microsecond: the
// frequency the search starts from and the reports show.
inline ExtendedReal fullLoadMegahertz(SingleReal cyclesPerMicrosecond) {
    return multiply(periodsPerMachineCycle, cyclesPerMicrosecond);
}

// The full-load frequency in MHz from the speed as entered, as the dialogue
// shows it before the search: 12 times the speed, then over 1000. Its bits
// can differ from fullLoadMegahertz of the stored speed per microsecond,
// which was rounded to single on the way, so each has its own name.
inline ExtendedReal fullLoadMegahertzOfEntry(SingleReal cyclesPerMillisecond) {
    return divide(multiply(periodsPerMachineCycle, cyclesPerMillisecond),
                  microsecondsPerMillisecond);
}

} // namespace design
