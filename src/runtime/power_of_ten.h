#pragma once

#include "runtime/extended_real.h"

// 10^exponent, for an exponent from 0 to 4932 (every power of ten the
// extended range holds), as a decimal number is scaled when it is read.
// It is built from a few rounded constants rather than rounded once, so
// above 10^27 it can be up to three ulps off the nearest value; entered numbers
// depend on exactly these roundings.
ExtendedReal extendedPowerOfTen(int exponent);
