#pragma once

#include "runtime/extended_real.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <ostream>

// Exact values for the tests on every host. A long double literal is an
// 80-bit value only where long double is that format; `123.456_x` is the
// literal rounded once to the 80-bit format, to nearest, subnormals kept,
// whatever the host's long double.
ExtendedReal operator""_x(const char* literal);

// The format's extremes.
inline const ExtendedReal extendedTrueMin = ExtendedReal::fromBits({1, 0});
inline const ExtendedReal extendedMin = ExtendedReal::fromBits({ExtendedBits::integerBit, 1});
inline const ExtendedReal extendedMax = ExtendedReal::fromBits({~std::uint64_t{0}, 0x7FFE});
inline const ExtendedReal extendedInfinity =
    ExtendedReal::fromBits({ExtendedBits::integerBit, ExtendedBits::infiniteExponent});
inline const ExtendedReal extendedNaN = ExtendedReal::fromBits(
    {ExtendedBits::integerBit | ExtendedBits::quietBit, ExtendedBits::infiniteExponent});

// The next value toward zero from a positive finite value.
ExtendedReal nextTowardZero(ExtendedReal positive);

// For failure messages: the printed form and the fields.
std::ostream& operator<<(std::ostream& out, ExtendedReal value);

// Where this host's long double is the 80-bit format, the same bits as a
// long double, for comparing with printf and with the unit's own arithmetic
// (in the software-only build too).
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define KMITOCET_HOST_HAS_80_BIT 1
inline long double hostLongDouble(ExtendedBits bits) {
    long double result = 0;
    std::memcpy(&result, &bits.significand, sizeof bits.significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + sizeof bits.significand,
                &bits.signAndExponent, sizeof bits.signAndExponent);
    return result;
}
inline ExtendedBits hostBits(long double value) {
    ExtendedBits bits;
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.signAndExponent,
                reinterpret_cast<const unsigned char*>(&value) + sizeof bits.significand,
                sizeof bits.signAndExponent);
    return bits;
}
inline long double hostLongDouble(ExtendedReal value) {
    return hostLongDouble(value.bits());
}
inline ExtendedReal fromHostLongDouble(long double value) {
    return ExtendedReal::fromBits(hostBits(value));
}
#else
#define KMITOCET_HOST_HAS_80_BIT 0
#endif
