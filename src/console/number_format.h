#pragma once

#include "runtime/extended_real.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The one printed form of a real: a sign position ("-" or a blank), up to
// seven significant digits with no zero before the point, exponent form
// (" 1.234568E+7 ") when more than seven digits would stand before or after
// the point, and one trailing blank. The value must be finite.
//
// The digits are those of the value's 18 significant digits rounded to
// nearest, then rounded on the eighth digit alone, half away from zero.
class NumberText {
public:
    // " -1.234567E-4951 " is the longest there is.
    static constexpr std::size_t capacity = 16;

    std::string_view view() const { return {chars_.data(), size_}; }

private:
    friend NumberText formatNumberText(ExtendedReal value);
    std::array<char, capacity> chars_;
    std::size_t size_ = 0;
};

// Without allocating.
NumberText formatNumberText(ExtendedReal value);

inline std::string formatNumber(ExtendedReal value) {
    return std::string(formatNumberText(value).view());
}
