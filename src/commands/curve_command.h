#pragma once

#include "commands/command_design.h"
#include "model/check_points.h"

#include <cstddef>
#include <ostream>
#include <string_view>
#include <vector>

// The usage line, as the program's --help lists it.
std::string_view curveUsage();

// `kmitocet curve`: the current on the search's grid up to the first probe
// above 24 MHz, as CSV on `out`, or with --svg as a picture written to FILE
// instead ("-" or standard output's own name: on `out`). `arguments` are those after the word
// "curve". Returns the exit status (see runCommand).
int runCurve(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& err);

struct CurvePoint {
    SingleReal frequency;   // MHz
    SingleReal utilisation; // share of the time, not %
    SingleReal current;     // mA
};

// The current on the search's grid: from full load, each probe one of the
// search's steps above the last, on past where the search stopped up to the
// first probe above 24 MHz. The first `searchProbes` points are the
// search's own probes.
struct CurrentCurve {
    SearchedDesign design;
    std::vector<CurvePoint> points;
    std::size_t searchProbes;
};

CurrentCurve currentCurve(const DesignPoint& point, CheckPoints& checks);
