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

// The ticks of a picture's axis: round numbers a step of 1, 2 or 5 times a
// power of ten apart, from the last at or below the least value to the
// first at or above the greatest. Tick k stands at k x step.
class AxisTicks {
public:
    // The smallest step that covers [least, greatest] in at most `most`
    // intervals.
    AxisTicks(ExtendedReal least, ExtendedReal greatest, long most);

    long first() const { return first_; }
    long last() const { return last_; }
    ExtendedReal value(long tick) const;
    // Exactly the decimal value, "0.5", "-2", "1200".
    std::string label(long tick) const;

private:
    long mantissa_ = 1; // 1, 2 or 5
    int exponent_ = 0;  // of ten
    long first_ = 0;
    long last_ = 0;
};
