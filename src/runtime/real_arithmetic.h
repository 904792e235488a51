#pragma once

#include "runtime/extended_real.h"

// The four operations of every formula. Each rounds its exact result once to
// the 80-bit format and, when the result has no finite value, records the
// fault right here: a processor's sticky flags cannot be trusted for that
// once an optimising compiler has moved or folded the code around them.
//
// Single-precision constants go in as float literals (1.005f), which widen
// exactly; a long double literal would be a different number.
ExtendedReal add(ExtendedReal left, ExtendedReal right);
ExtendedReal subtract(ExtendedReal left, ExtendedReal right);
ExtendedReal multiply(ExtendedReal left, ExtendedReal right);
ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor);

// The one way a value enters a stored field: rounded once to single, to
// nearest with ties to even, subnormals kept. A value that would round beyond
// the largest single is an overflow fault and leaves the field as it was; so
// does a value that is already not a number (its fault was recorded when it
// was made).
void storeSingle(SingleReal& field, ExtendedReal value);
