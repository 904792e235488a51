#pragma once

#include "commands/figures.h"
#include "model/check_points.h"
#include "model/design.h"
#include "model/frequency_search.h"
#include "model/model_state.h"
#include "runtime/extended_real.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The design a command works for: the speed and voltage read off its
// command line, the dialogue's search for them, and the search's result
// as lines of text.

// The speed and supply voltage a command works for, stored as the dialogue
// stores its entries, and the speed per microsecond that the model reads.
struct DesignPoint {
    SingleReal speed;                // machine cycles per millisecond
    SingleReal voltage;              // one of a supply line
    SingleReal cyclesPerMicrosecond; // the speed / 1000
};

// Throws UsageError for what the dialogue would not search: a speed of 0 or
// less, below leastSpeed() or above the part's limit, a voltage the part has
// no supply line for.
DesignPoint readDesignPoint(std::string_view speed, std::string_view voltage);

// The least speed the search can take: below it a microsecond's share, the
// speed / 1000, is 0 in single precision, and the first probe would divide
// by it.
SingleReal leastSpeed();

// The dialogue's search for a design point, and the state it left: what
// the dialogue reports, and what every chosen frequency is measured against.
struct SearchedDesign {
    DesignPoint point;
    SearchOutcome outcome;
    ModelState state;
};

// Stores the point as the dialogue stores its entries, then searches,
// telling `observer` of each probe, which it may read off `design.state`.
void searchDesign(SearchedDesign& design, CheckPoints& checks, ProbeObserver& observer);
// The same, for a caller that needs no probe.
SearchedDesign searchDesign(const DesignPoint& point, CheckPoints& checks);

// The voltages of a table's supply lines as a text names them, "3 or 5".
template <std::size_t Lines>
std::string supplyVoltages(const std::array<design::SupplyLine, Lines>& table) {
    std::string text;
    for (std::size_t i = 0; i < Lines; ++i)
        text += (i == 0 ? "" : i + 1 == Lines ? " or " : ", ") + figure(table[i].volts);
    return text;
}

// A line of a command's head: the label padded to one width, the value
// after it, "least current         6.574121 mA".
std::string headLine(std::string_view label, const std::string& value);

// The search's result, line by line, as the dialogue reports it after the
// search, each figure in headFigure's form: the full-load frequency, the
// probe it stopped at, the least current and the utilisation there. When
// no minimum was found, these are what the dialogue's "continue" answer
// reports, and a last line says why.
std::vector<std::string> designHead(const SearchedDesign& design);
