#include "runtime/real_arithmetic.h"

#include <limits>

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
    recordArithmeticFault(RunError::DivisionByZero);
    // The quiet NaN that stands for a quotient with no value: the single's
    // widened, which is the one the unit makes.
    return std::numeric_limits<SingleReal>::quiet_NaN();
}

void recordStoreFault(bool notANumber) {
    recordArithmeticFault(notANumber ? RunError::InvalidOperation : RunError::Overflow);
}

} // namespace real_arithmetic
