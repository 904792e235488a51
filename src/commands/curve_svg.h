#pragma once

#include "commands/crystal_choice.h"
#include "commands/curve_command.h"

#include "runtime/extended_real.h"

#include <string>
#include <vector>

// The size of the picture, in pixels.
inline constexpr int curveSvgWidth = 800;
inline constexpr int curveSvgHeight = 560;

// The curve as an SVG 1.1 picture for a designer to look at: current
// against crystal frequency, with axes, ticks and units, the search's
// result marked and labelled clear of every line, the crystals listed
// marked on the curve, a dot where a crystal meets what was asked and a
// ring where it does not, the crystal the crystals command chooses marked
// apart (at a supply rated below the part's limit also the best within the
// rating) and named in a legend, or why none is, the rating's line where
// it falls within the curve, and a title with the speed and voltage. Every
// number is written with a 0 before its point and no exponent. Text and
// shapes only: no script, nothing loaded from elsewhere.
std::string curveSvg(const CurrentCurve& curve, const CrystalChoice& chosen);
