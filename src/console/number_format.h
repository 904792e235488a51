#pragma once

#include "runtime/extended_real.h"

#include <string>

// The one printed form of a real: a sign position ("-" or a blank), up to
// seven significant digits with no zero before the point, exponent form
// (" 1.234568E+7 ") when more than seven digits would stand before or after
// the point, and one trailing blank. The value must be finite.
std::string formatNumber(ExtendedReal value);
