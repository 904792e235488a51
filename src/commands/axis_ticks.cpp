#include "commands/axis_ticks.h"

#include "runtime/real_arithmetic.h"

#include <string>

namespace {

// Exact up to 10^27, far beyond any axis here.
ExtendedReal powerOfTen(int exponent) {
    ExtendedReal power = 1;
    for (int i = 0; i < exponent; ++i)
        power = multiply(power, 10);
    return power;
}

} // namespace

AxisTicks::AxisTicks(ExtendedReal least, ExtendedReal greatest, long most) {
    // A single value still gets an axis around it.
    if (!(greatest > least)) {
        least = subtract(least, 1);
        greatest = add(greatest, 1);
    }
    for (exponent_ = -20;; ++exponent_) {
        for (const long mantissa : {1L, 2L, 5L}) {
            mantissa_ = mantissa;
            const ExtendedReal step = value(1);
            const ExtendedReal first = floorOf(divide(least, step));
            const ExtendedReal last = ceilOf(divide(greatest, step));
            // Compared before they are made integers, which a tiny step
            // would overflow.
            if (subtract(last, first) <= most) {
                first_ = static_cast<long>(truncatedToInteger(first));
                last_ = static_cast<long>(truncatedToInteger(last));
                return;
            }
        }
    }
}

// One rounding, so a tick's value is the nearest to its label.
ExtendedReal AxisTicks::value(long tick) const {
    const ExtendedReal units = multiply(tick, mantissa_);
    if (exponent_ < 0)
        return divide(units, powerOfTen(-exponent_));
    return multiply(units, powerOfTen(exponent_));
}

std::string AxisTicks::label(long tick) const {
    const long units = tick * mantissa_;
    std::string digits = std::to_string(std::labs(units));
    if (units != 0 && exponent_ > 0)
        digits += std::string(static_cast<std::size_t>(exponent_), '0');
    if (units != 0 && exponent_ < 0) {
        const auto places = static_cast<std::size_t>(-exponent_);
        if (digits.size() <= places)
            digits.insert(0, places - digits.size() + 1, '0');
        digits.insert(digits.size() - places, ".");
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.back() == '.')
            digits.pop_back();
    }
    return (units < 0 ? "-" : "") + digits;
}
