/*
 * Carries each rounding operation over to the integer-only software arithmetic: operands are taken
 * apart into their fields, the matching routine works on those, and fromBits puts a real result
 * back together without rounding again.
 */
#include "runtime/extended_real.h"

#include "runtime/software_extended.h"

ExtendedReal ExtendedReal::SoftwarePath::add(ExtendedReal left, ExtendedReal right) {
    return fromBits(software_extended::add(left.bits(), right.bits()));
}

ExtendedReal ExtendedReal::SoftwarePath::subtract(ExtendedReal left, ExtendedReal right) {
    return fromBits(software_extended::subtract(left.bits(), right.bits()));
}

ExtendedReal ExtendedReal::SoftwarePath::multiply(ExtendedReal left, ExtendedReal right) {
    return fromBits(software_extended::multiply(left.bits(), right.bits()));
}

// A zero divisor is not tested for here; its result comes back as plain bits, with no fault
// recorded.
ExtendedReal ExtendedReal::SoftwarePath::divide(ExtendedReal dividend, ExtendedReal divisor) {
    return fromBits(software_extended::divide(dividend.bits(), divisor.bits()));
}

SingleReal ExtendedReal::SoftwarePath::roundedToSingle(ExtendedReal value) {
    // The routine yields the single's bit pattern, so it is reinterpreted, not converted:
    // 0x3F800000 must become 1.0f, not 1065353216.0f.
    return __builtin_bit_cast(SingleReal, software_extended::roundToSingle(value.bits()));
}

ExtendedReal ExtendedReal::SoftwarePath::floor(ExtendedReal value) {
    return fromBits(software_extended::floor(value.bits()));
}

ExtendedReal ExtendedReal::SoftwarePath::ceil(ExtendedReal value) {
    return fromBits(software_extended::ceil(value.bits()));
}

long long ExtendedReal::SoftwarePath::truncated(ExtendedReal value) {
    return software_extended::truncated(value.bits());
}

// Halves leave zero on both sides, 2.5 giving 3 and -2.5 giving -3, to match std::llround on the
// native path.
long long ExtendedReal::SoftwarePath::roundedHalfAway(ExtendedReal value) {
    return software_extended::roundedHalfAway(value.bits());
}
