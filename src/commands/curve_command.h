#pragma once

#include "commands/command_design.h"
#include "commands/command_options.h"
#include "model/check_points.h"

#include <cstddef>
#include <vector>

// `kmitocet curve SPEED VOLTAGE`: the current on the search's grid up to
// the first probe above 24 MHz, as CSV, or with --svg as a picture written
// to FILE instead ("-" or standard output's own name: on standard output);
// its row of the program's table of commands.
extern const Command curveCommand;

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
