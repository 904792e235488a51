#pragma once

#include "commands/command_design.h"
#include "model/check_points.h"

#include <cstddef>
#include <vector>

struct CurvePoint {
    SingleReal frequency;   // MHz
    SingleReal utilisation; // share of the time, not %
    SingleReal current;     // mA
};

// The current on the search's grid: from full load, each probe 1.005 times
// the last as the search steps, on past where the search stopped up to the
// first probe above 24 MHz. The first `searchProbes` points are the
// search's own probes.
struct CurrentCurve {
    SearchedDesign design;
    std::vector<CurvePoint> points;
    std::size_t searchProbes;
};

CurrentCurve currentCurve(const DesignPoint& point, CheckPoints& checks);
