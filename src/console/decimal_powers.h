#pragma once

#include <cstdint>

namespace decimal_powers {

// significand * 2^binaryExponent, the significand high:low with its top bit
// set.
struct Power128 {
    std::uint64_t high;
    std::uint64_t low;
    std::int32_t binaryExponent;
};

} // namespace decimal_powers
