#pragma once

#include <cfloat>
#include <cstdint>

// Working values are x86 80-bit extended reals; stored values are IEEE
// singles. A host whose long double is anything else would print other
// figures, so it must not build at all.
using ExtendedReal = long double;
using SingleReal = float;

static_assert(LDBL_MANT_DIG == 64,
              "ExtendedReal needs the 64-bit significand of the 80-bit format");
static_assert(LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
              "ExtendedReal needs the exponent range of the 80-bit format");
static_assert(FLT_MANT_DIG == 24 && FLT_MAX_EXP == 128, "SingleReal must be IEEE binary32");
