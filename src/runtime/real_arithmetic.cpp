#include "runtime/real_arithmetic.h"

#include "runtime/run_error.h"

#include <cmath>

namespace {

// A result with no value (inf - inf, 0 * inf) is an invalid operation and
// an infinite result from finite operands an overflow. A NaN operand or an
// infinite one carries on a fault that was recorded when it arose.
ExtendedReal checked(ExtendedReal result, ExtendedReal left, ExtendedReal right) {
    if (std::isnan(result) && !std::isnan(left) && !std::isnan(right))
        recordArithmeticFault(RunError::InvalidOperation);
    else if (std::isinf(result) && std::isfinite(left) && std::isfinite(right))
        recordArithmeticFault(RunError::Overflow);
    return result;
}

} // namespace

ExtendedReal add(ExtendedReal left, ExtendedReal right) {
    return checked(left + right, left, right);
}

ExtendedReal subtract(ExtendedReal left, ExtendedReal right) {
    return checked(left - right, left, right);
}

ExtendedReal multiply(ExtendedReal left, ExtendedReal right) {
    return checked(left * right, left, right);
}

ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor) {
    // A zero divisor is a division fault even for 0 / 0, where IEEE would
    // call it an invalid operation; so is infinity over infinity.
    if (divisor == 0 || (std::isinf(dividend) && std::isinf(divisor))) {
        recordArithmeticFault(RunError::DivisionByZero);
        return std::nanl("");
    }
    return checked(dividend / divisor, dividend, divisor);
}

void storeSingle(SingleReal& field, ExtendedReal value) {
    if (std::isnan(value)) {
        recordArithmeticFault(RunError::InvalidOperation);
        return;
    }
    const SingleReal rounded = static_cast<SingleReal>(value);
    if (std::isinf(rounded)) {
        recordArithmeticFault(RunError::Overflow);
        return;
    }
    field = rounded;
}
