#pragma once

#include "runtime/extended_real.h"

#include <cstddef>
#include <string_view>

// A number read from the start of a text: its value, and how many
// characters the number took, counted from the text's first one. Where no
// number stands there the length is 0 and the value is the 0 the dialogue
// reads then (-0 after a lone minus sign). A caller that wants the whole
// text to be a number compares the length with the text's.
struct NumberRead {
    ExtendedReal value;
    std::size_t length = 0;
};

// The number at the start of an entry line: blanks skipped, a decimal number
// or an "&" based integer, the rest of the line ignored. The blanks before a
// number count towards its length. Never fails.
NumberRead readLeadingNumber(std::string_view entry);

// A decimal number from the first character on, as the entry line has it: a
// sign, digits with at most one point, an exponent after E or D. No blanks
// are skipped and no based integer is taken. An exponent letter without
// digits after it is no part of the number: "5E" is the number 5 and a letter.
NumberRead readDecimalNumber(std::string_view text);

// The value alone: text with no number at its start reads as 0.
inline ExtendedReal parseNumber(std::string_view entry) {
    return readLeadingNumber(entry).value;
}
