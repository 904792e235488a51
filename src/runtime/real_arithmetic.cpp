#include "runtime/real_arithmetic.h"

namespace real_arithmetic {

void recordFaultOf(ExtendedReal result, ExtendedReal left, ExtendedReal right) {
    if (std::isnan(result) && !std::isnan(left) && !std::isnan(right))
        recordArithmeticFault(RunError::InvalidOperation);
    else if (std::isinf(result) && std::isfinite(left) && std::isfinite(right))
        recordArithmeticFault(RunError::Overflow);
}

ExtendedReal divisionFault() {
    recordArithmeticFault(RunError::DivisionByZero);
    return std::nanl("");
}

void recordStoreFault(bool notANumber) {
    recordArithmeticFault(notANumber ? RunError::InvalidOperation : RunError::Overflow);
}

} // namespace real_arithmetic
