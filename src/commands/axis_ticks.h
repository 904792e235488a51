#pragma once

#include "runtime/extended_real.h"

#include <string>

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
