// Compiled, never run: a formula written as a file above the runtime writes
// it. Built as it stands it uses the four operations that record faults
// and must compile; with FORMULA_OPERATOR defined to one of + - * / it uses
// that operator instead, which records none, and must not.
#include "runtime/real_arithmetic.h"

ExtendedReal formula(ExtendedReal left, ExtendedReal right) {
#ifdef FORMULA_OPERATOR
    return left FORMULA_OPERATOR right;
#else
    return add(subtract(left, right), divide(multiply(left, right), right));
#endif
}
