#pragma once

#include "runtime/extended_real.h"

#include <optional>
#include <string_view>

// The value of an argument that is wholly one decimal number: a sign, digits
// with an optional point, an optional exponent after E or D. It is the value
// the dialogue gives the same text; any other argument has none, so
// "11,0592" is refused instead of read as 11.
std::optional<ExtendedReal> readCommandLineNumber(std::string_view argument);

// The argument stored as a single, as the dialogue stores an entry. Throws
// UsageError, naming the argument as `what`, for an argument that is not
// wholly a number or lies beyond the single range.
SingleReal readStoredArgument(std::string_view argument, std::string_view what);
