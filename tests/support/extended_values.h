#pragma once

#include "runtime/extended_real.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>

// Exact values for the tests on every host. A long double literal is an
// 80-bit value only where long double is that format; `123.456_x` is the
// literal rounded once to the 80-bit format, to nearest, subnormals kept,
// whatever the host's long double.
ExtendedReal operator""_x(const char* literal);

// A value from its fields, for the cases a test must reach. The program
// has no such door above its runtime, where a value made from fields would
// record no fault; a test copies the fields into place, as both storages
// of an ExtendedReal hold the significand first and the sign and exponent
// right after it.
inline ExtendedReal extendedFromBits(ExtendedBits bits) {
    static_assert(std::is_trivially_copyable_v<ExtendedReal> && sizeof(ExtendedReal) >= 10);
    ExtendedReal value;
    unsigned char* const storage = reinterpret_cast<unsigned char*>(&value);
    std::memcpy(storage, &bits.significand, sizeof bits.significand);
    std::memcpy(storage + sizeof bits.significand, &bits.signAndExponent,
                sizeof bits.signAndExponent);
    return value;
}

// The format's extremes.
inline const ExtendedReal extendedTrueMin = extendedFromBits({1, 0});
inline const ExtendedReal extendedMin = extendedFromBits({ExtendedBits::integerBit, 1});
inline const ExtendedReal extendedMax = extendedFromBits({~std::uint64_t{0}, 0x7FFE});
inline const ExtendedReal extendedInfinity =
    extendedFromBits({ExtendedBits::integerBit, ExtendedBits::infiniteExponent});
inline const ExtendedReal extendedNaN = extendedFromBits(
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
    return extendedFromBits(hostBits(value));
}
#else
#define KMITOCET_HOST_HAS_80_BIT 0
#endif
