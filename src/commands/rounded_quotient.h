#pragma once

#include "runtime/extended_real.h"

// The quotient of two integers rounded once to the 80-bit format, to
// nearest with ties to even: a figure worked out exactly in integers becomes
// a real to print with no second rounding, which dividing the two as reals
// would add wherever either has more than 64 significant bits. The
// denominator is positive; both magnitudes are below 2^127.
ExtendedReal roundedQuotient(__int128 numerator, __int128 denominator);
