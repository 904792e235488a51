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
    // " -1.234567E-4951 " is the longest there is; digits and zeros go in
    // eight bytes at a time, and none of those runs past it either.
    static constexpr std::size_t capacity = 16;

    std::string_view view() const { return {chars_.data(), size_}; }

private:
    friend NumberText formatNumberText(ExtendedReal value);
    std::array<char, capacity> chars_;
    std::size_t size_ = 0;
};

// Without allocating.
NumberText formatNumberText(ExtendedReal value);

// The same text written at `at`, which has room for NumberText::capacity
// bytes; returns its end. A single is read from its own bits, not widened
// first: the widened value is the same number, so the text is too.
char* formatNumberInto(char* at, ExtendedReal value);
char* formatNumberInto(char* at, SingleReal value);

inline std::string formatNumber(ExtendedReal value) {
    return std::string(formatNumberText(value).view());
}
