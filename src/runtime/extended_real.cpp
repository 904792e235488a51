/*
 * Performs each operation on the operands' bit fields through software_extended and rebuilds a
 * value from the result, leaving the native unit's rounding out of it.
 */
#include "runtime/extended_real.h"

namespace software_path {

ExtendedReal add(ExtendedReal left, ExtendedReal right) {
    return ExtendedReal::fromBits(software_extended::add(left.bits(), right.bits()));
}

ExtendedReal subtract(ExtendedReal left, ExtendedReal right) {
    return ExtendedReal::fromBits(software_extended::subtract(left.bits(), right.bits()));
}

ExtendedReal multiply(ExtendedReal left, ExtendedReal right) {
    return ExtendedReal::fromBits(software_extended::multiply(left.bits(), right.bits()));
}

ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor) {
    return ExtendedReal::fromBits(software_extended::divide(dividend.bits(), divisor.bits()));
}

SingleReal roundedToSingle(ExtendedReal value) {
    // These are a single's 32 bits, reinterpreted rather than converted: 0x3F800000 becomes 1.0f.
    return __builtin_bit_cast(SingleReal, software_extended::roundToSingle(value.bits()));
}

// The result stays an extended real, so unlike in truncatedToInteger the value need not fit a long
// long.
ExtendedReal floor(ExtendedReal value) {
    return ExtendedReal::fromBits(software_extended::floor(value.bits()));
}

ExtendedReal ceil(ExtendedReal value) {
    return ExtendedReal::fromBits(software_extended::ceil(value.bits()));
}

} // namespace software_path
