#pragma once

#include "runtime/extended_real.h"
#include "runtime/run_error.h"

#include <cmath>

// The four operations of every formula. Each rounds its exact result once to
// the 80-bit format and, when the result has no finite value, records the
// fault right here: a processor's sticky flags cannot be trusted for that
// once an optimising compiler has moved or folded the code around them.
// They are inline so that a formula stays in registers; the fault is read
// from the result itself, so inlining, moving or folding cannot lose it.
//
// Single-precision constants go in as float literals (1.005f), which widen
// exactly; a long double literal would be a different number.

namespace real_arithmetic {
// A result with no value (inf - inf, 0 * inf) is an invalid operation and
// an infinite result from finite operands an overflow. A NaN operand or an
// infinite one carries on a fault that was recorded when it arose.
void recordFaultOf(ExtendedReal result, ExtendedReal left, ExtendedReal right);
// Records the division fault and gives the quotient it stands for.
ExtendedReal divisionFault();
void recordStoreFault(bool notANumber);

inline ExtendedReal checked(ExtendedReal result, ExtendedReal left, ExtendedReal right) {
    if (__builtin_expect(!isFinite(result), 0))
        recordFaultOf(result, left, right);
    return result;
}
} // namespace real_arithmetic

inline ExtendedReal add(ExtendedReal left, ExtendedReal right) {
    return real_arithmetic::checked(ExtendedReal::sum(left, right), left, right);
}

inline ExtendedReal subtract(ExtendedReal left, ExtendedReal right) {
    return real_arithmetic::checked(ExtendedReal::difference(left, right), left, right);
}

inline ExtendedReal multiply(ExtendedReal left, ExtendedReal right) {
    return real_arithmetic::checked(ExtendedReal::product(left, right), left, right);
}

inline ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor) {
    // A zero divisor is a division fault even for 0 / 0, where IEEE would
    // call it an invalid operation; so is infinity over infinity.
    if (__builtin_expect(divisor == 0 || (isInfinite(dividend) && isInfinite(divisor)), 0))
        return real_arithmetic::divisionFault();
    return real_arithmetic::checked(ExtendedReal::quotient(dividend, divisor), dividend, divisor);
}

// The one way a value enters a stored field: rounded once to single, to
// nearest with ties to even, subnormals kept. A value that would round beyond
// the largest single is an overflow fault and leaves the field as it was; so
// does a value that is already not a number (its fault was recorded when it
// was made).
inline void storeSingle(SingleReal& field, ExtendedReal value) {
    const SingleReal rounded = roundedToSingle(value);
    if (__builtin_expect(!std::isfinite(rounded), 0)) {
        real_arithmetic::recordStoreFault(isNotANumber(value));
        return;
    }
    field = rounded;
}
