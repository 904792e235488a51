#pragma once

#include "runtime/extended_real.h"

#include <string_view>

// The value of the number at the start of an entry line: blanks skipped, a
// decimal number or an "&" based integer, the rest of the line ignored. Text
// with no number reads as 0. Never fails.
ExtendedReal parseNumber(std::string_view entry);
