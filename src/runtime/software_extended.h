#pragma once

#include "runtime/extended_bits.h"

#include <cstdint>

// The operations that round, carried out in software with the 80-bit
// format's semantics: the exact result rounded once to a 64-bit
// significand, to nearest with ties to even, with the format's exponent
// range and its subnormals; results without a finite value come out as the
// x87 unit gives them (an infinity, or its NaNs). Recording faults is the
// caller's business, as it is for the native operations.
namespace software_extended {

ExtendedBits add(ExtendedBits left, ExtendedBits right);
ExtendedBits subtract(ExtendedBits left, ExtendedBits right);
ExtendedBits multiply(ExtendedBits left, ExtendedBits right);
ExtendedBits divide(ExtendedBits dividend, ExtendedBits divisor);

// The bits of the nearest IEEE single, ties to even, subnormals kept; an
// infinity beyond the largest single.
std::uint32_t roundToSingle(ExtendedBits value);

// The integral values next to a finite value, and the conversions the
// commands use: truncation toward zero and rounding half away from zero,
// of values that fit a long long.
ExtendedBits floor(ExtendedBits value);
ExtendedBits ceil(ExtendedBits value);
long long truncated(ExtendedBits value);
long long roundedHalfAway(ExtendedBits value);

} // namespace software_extended
