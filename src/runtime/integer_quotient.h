#pragma once

#include "runtime/extended_real.h"

// Quotients of integers worked out exactly, for figures that a command
// computes in integers: the one rounding to a real comes last, or none at
// all where the quotient is only weighed against a bound. Both magnitudes
// are below 2^127 and the denominator is positive.

// The quotient rounded once to the 80-bit format, to nearest with ties to
// even: dividing the two as reals would round twice wherever either has
// more than 64 significant bits.
ExtendedReal roundedQuotient(__int128 numerator, __int128 denominator);

// Whether numerator / denominator is at most `bound`, exactly: the single
// is taken at its binary value, not as a decimal it was read from. No
// quotient is within a negative bound; the numerator is at least 0.
bool quotientAtMost(__int128 numerator, __int128 denominator, SingleReal bound);
