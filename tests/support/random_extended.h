#pragma once

#include "runtime/extended_bits.h"

#include <cstdint>
#include <random>

// Random 80-bit values drawn from their fields, for tests that check a
// property of every finite value rather than of chosen ones.

// A significand for the biased exponent: a normal one with its integer bit
// set, a subnormal one shifted right by up to 63 places, so that any
// number of leading zeros comes up (and, rarely, zero itself).
inline std::uint64_t randomSignificand(std::mt19937_64& random, unsigned biasedExponent) {
    const std::uint64_t bits = random();
    if (biasedExponent == 0)
        return (bits >> 1) >> (random() % 63);
    return bits | ExtendedBits::integerBit;
}

// Any finite non-negative value, its exponent drawn evenly from the whole
// range: zero where a subnormal's significand came out zero.
inline ExtendedBits randomFiniteBits(std::mt19937_64& random) {
    const auto biased = static_cast<unsigned>(random() % ExtendedBits::infiniteExponent);
    const std::uint64_t significand = randomSignificand(random, biased);
    return {significand, static_cast<std::uint16_t>(biased)};
}
