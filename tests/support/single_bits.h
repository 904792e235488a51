#pragma once

#include "runtime/extended_real.h"

#include <cstdint>
#include <cstring>

// The bit pattern of a single, so that expected values are written exactly.
inline std::uint32_t singleBits(SingleReal value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline SingleReal singleFromBits(std::uint32_t bits) {
    SingleReal value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
