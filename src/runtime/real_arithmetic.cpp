/*
 * Sorts non-finite results into run-time errors and records them for the inline operations and
 * storeSingle.
 */
#include "runtime/real_arithmetic.h"

namespace real_arithmetic {

#if KMITOCET_NATIVE_EXTENDED
bool softwareChosen = false;

void chooseSoftware(bool chosen) {
    softwareChosen = chosen;
}
#else
void chooseSoftware(bool) {}
#endif

void recordFaultOf(ExtendedReal result, ExtendedReal left, ExtendedReal right) {
    // Infinity minus infinity takes this branch; infinity plus 1 matches neither, so nothing is
    // recorded twice.
    if (isNotANumber(result) && !isNotANumber(left) && !isNotANumber(right))
        recordArithmeticFault(RunError::InvalidOperation);
    else if (isInfinite(result) && isFinite(left) && isFinite(right))
        recordArithmeticFault(RunError::Overflow);
}

ExtendedReal divisionFault() {
    // Recorded here because divide returns this NaN directly, without going through checked.
    recordArithmeticFault(RunError::DivisionByZero);
    // The quiet NaN that stands for a quotient with no value.
    return ExtendedReal::fromBits(
        {ExtendedBits::integerBit | ExtendedBits::quietBit, ExtendedBits::infiniteExponent});
}

void recordStoreFault(bool notANumber) {
    recordArithmeticFault(notANumber ? RunError::InvalidOperation : RunError::Overflow);
}

} // namespace real_arithmetic
