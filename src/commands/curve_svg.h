#pragma once

#include "commands/crystal_choice.h"
#include "commands/curve_command.h"

#include <string>
#include <vector>

// The size of the picture, in pixels.
inline constexpr int curveSvgWidth = 800;
inline constexpr int curveSvgHeight = 520;

// The curve as an SVG 1.1 picture for a designer to look at: current
// against crystal frequency, with axes, ticks and units, the search's
// result marked and labelled, the standard crystals marked on the curve,
// the crystal the crystals command chooses marked apart (at 3 V also the
// best rated to 12 MHz) and named in a legend, at 3 V the 12 MHz rating
// line, and a title with the speed and voltage. Text and shapes only: no
// script, nothing loaded from elsewhere.
std::string curveSvg(const CurrentCurve& curve, const CrystalChoice& chosen);
