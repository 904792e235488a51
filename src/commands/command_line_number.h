#pragma once

#include "runtime/extended_real.h"

#include <optional>
#include <string_view>

// The value of an argument that is wholly one decimal number, read as the
// dialogue reads an entry: a sign, digits with an optional point, an optional
// exponent after E or D. Any other argument has none: "11,0592" is refused
// instead of read as 11, and so is "5E", where the dialogue reads the 5 and
// leaves the letter. Blanks and based integers are not taken.
std::optional<ExtendedReal> readCommandLineNumber(std::string_view argument);

// The argument stored as a single, as the dialogue stores an entry. Throws
// UsageError, naming the argument as `what`, for an argument that is not
// wholly a number or lies beyond the single range.
SingleReal readStoredArgument(std::string_view argument, std::string_view what);
