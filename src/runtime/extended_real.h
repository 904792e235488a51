#pragma once

#include "runtime/extended_bits.h"
#include "runtime/software_extended.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Working values are 80-bit extended reals; stored values are IEEE singles.
// Where long double is the x87 80-bit format, an ExtendedReal is one, and
// the unit's own operations are used unless the software arithmetic was
// chosen at start; everywhere else, and in a build that asks for it, the
// value is its fields and every rounding operation is done in software.
// Both give the same bits for every operation.
#if !defined(KMITOCET_SOFTWARE_ARITHMETIC) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 &&      \
    LDBL_MIN_EXP == -16381
#define KMITOCET_NATIVE_EXTENDED 1
#else
#define KMITOCET_NATIVE_EXTENDED 0
#endif

using SingleReal = float;
static_assert(FLT_MANT_DIG == 24 && FLT_MAX_EXP == 128, "SingleReal must be IEEE binary32");

namespace real_arithmetic {
#if KMITOCET_NATIVE_EXTENDED
// Set once at start, before any figure is computed.
extern bool softwareChosen;
inline bool software() {
    return softwareChosen;
}
#else
constexpr bool software() {
    return true;
}
#endif
constexpr bool nativeAvailable = KMITOCET_NATIVE_EXTENDED != 0;
// Where there is no native arithmetic, the software one stays chosen.
void chooseSoftware(bool chosen);
} // namespace real_arithmetic

class ExtendedReal {
#if KMITOCET_NATIVE_EXTENDED
    using Storage = long double;
#else
    using Storage = ExtendedBits;
#endif

public:
    constexpr ExtendedReal() : ExtendedReal(0) {}
    // Integers and singles widen exactly, on every host, so implicitly.
    template <typename Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
    constexpr ExtendedReal(Integer value) : value_(widened(value)) {}
    constexpr ExtendedReal(float value) : value_(widened(value)) {}
    // A double or long double constant would be another number than the
    // single the formulas use; constants are float literals.
    ExtendedReal(double) = delete;
    ExtendedReal(long double) = delete;

    static ExtendedReal fromBits(ExtendedBits bits) {
        ExtendedReal value;
#if KMITOCET_NATIVE_EXTENDED
        std::memcpy(&value.value_, &bits.significand, sizeof bits.significand);
        std::memcpy(reinterpret_cast<unsigned char*>(&value.value_) + sizeof bits.significand,
                    &bits.signAndExponent, sizeof bits.signAndExponent);
#else
        value.value_ = bits;
#endif
        return value;
    }
    ExtendedBits bits() const {
#if KMITOCET_NATIVE_EXTENDED
        ExtendedBits bits;
        std::memcpy(&bits.significand, &value_, sizeof bits.significand);
        std::memcpy(&bits.signAndExponent,
                    reinterpret_cast<const unsigned char*>(&value_) + sizeof bits.significand,
                    sizeof bits.signAndExponent);
        return bits;
#else
        return value_;
#endif
    }

#if KMITOCET_NATIVE_EXTENDED
    static ExtendedReal fromNative(long double value) {
        ExtendedReal result;
        result.value_ = value;
        return result;
    }
    long double native() const {
        return value_;
    }
#endif

private:
    template <typename Integer> static constexpr Storage widened(Integer value) {
        static_assert(sizeof(Integer) <= 8, "wider integers would not widen exactly");
#if KMITOCET_NATIVE_EXTENDED
        return static_cast<long double>(value);
#else
        if constexpr (std::is_signed_v<Integer>)
            return extended_bits::fromInteger(value);
        else
            return extended_bits::fromMagnitude(false, value);
#endif
    }
    static constexpr Storage widened(float value) {
#if KMITOCET_NATIVE_EXTENDED
        return value;
#else
        return extended_bits::fromSingleBits(__builtin_bit_cast(std::uint32_t, value));
#endif
    }

    Storage value_;
};

// The software path of each rounding operation, out of line: a call from
// the native path's cold branch, so that the native one keeps its operands
// in the unit's registers.
namespace software_path {
ExtendedReal add(ExtendedReal left, ExtendedReal right);
ExtendedReal subtract(ExtendedReal left, ExtendedReal right);
ExtendedReal multiply(ExtendedReal left, ExtendedReal right);
ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor);
SingleReal roundedToSingle(ExtendedReal value);
ExtendedReal floor(ExtendedReal value);
ExtendedReal ceil(ExtendedReal value);
} // namespace software_path

// The four operations, each rounded once to the 80-bit format. They record
// no fault, so they are the runtime's own: above it every formula is written
// with add, subtract, multiply and divide (real_arithmetic.h), which record
// the fault where it happens, and `a * b` does not compile there.
#if KMITOCET_NATIVE_EXTENDED
#define KMITOCET_ROUNDED(nativeExpression, softwareCall)                                           \
    if (__builtin_expect(!real_arithmetic::software(), 1))                                         \
        return ExtendedReal::fromNative(nativeExpression);                                         \
    return software_path::softwareCall
#else
#define KMITOCET_ROUNDED(nativeExpression, softwareCall) return software_path::softwareCall
#endif

namespace real_arithmetic::runtime_only {
inline ExtendedReal operator+(ExtendedReal left, ExtendedReal right) {
    KMITOCET_ROUNDED(left.native() + right.native(), add(left, right));
}
inline ExtendedReal operator-(ExtendedReal left, ExtendedReal right) {
    KMITOCET_ROUNDED(left.native() - right.native(), subtract(left, right));
}
inline ExtendedReal operator*(ExtendedReal left, ExtendedReal right) {
    KMITOCET_ROUNDED(left.native() * right.native(), multiply(left, right));
}
inline ExtendedReal operator/(ExtendedReal dividend, ExtendedReal divisor) {
    KMITOCET_ROUNDED(dividend.native() / divisor.native(), divide(dividend, divisor));
}
} // namespace real_arithmetic::runtime_only

// The nearest single, ties to even; an infinity beyond the largest.
inline SingleReal roundedToSingle(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
    if (__builtin_expect(!real_arithmetic::software(), 1))
        return static_cast<SingleReal>(value.native());
#endif
    return software_path::roundedToSingle(value);
}

inline ExtendedReal floorOf(ExtendedReal value) {
    KMITOCET_ROUNDED(std::floor(value.native()), floor(value));
}
inline ExtendedReal ceilOf(ExtendedReal value) {
    KMITOCET_ROUNDED(std::ceil(value.native()), ceil(value));
}
#undef KMITOCET_ROUNDED

// Toward zero and half away from zero, of a value that fits a long long.
inline long long truncatedToInteger(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
    if (!real_arithmetic::software())
        return static_cast<long long>(value.native());
#endif
    return software_extended::truncated(value.bits());
}
inline long long roundedToInteger(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
    if (!real_arithmetic::software())
        return std::llround(value.native());
#endif
    return software_extended::roundedHalfAway(value.bits());
}

// Exact, so the same on either arithmetic, and never a fault: free to use
// in any formula.
inline ExtendedReal operator-(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
    return ExtendedReal::fromNative(-value.native());
#else
    return ExtendedReal::fromBits(extended_bits::negated(value.bits()));
#endif
}

inline ExtendedReal absolute(ExtendedReal value) {
    return value.bits().negative() ? -value : value;
}

// Exact too; the unit answers them without the value leaving its register.
#if KMITOCET_NATIVE_EXTENDED
inline bool isFinite(ExtendedReal value) {
    return __builtin_isfinite(value.native());
}
inline bool isNotANumber(ExtendedReal value) {
    return __builtin_isnan(value.native());
}
inline bool isInfinite(ExtendedReal value) {
    return __builtin_isinf(value.native());
}
#else
inline bool isFinite(ExtendedReal value) {
    return value.bits().finite();
}
inline bool isNotANumber(ExtendedReal value) {
    return value.bits().notANumber();
}
inline bool isInfinite(ExtendedReal value) {
    return value.bits().infinite();
}
#endif

#if KMITOCET_NATIVE_EXTENDED
inline bool operator<(ExtendedReal l, ExtendedReal r) {
    return l.native() < r.native();
}
inline bool operator>(ExtendedReal l, ExtendedReal r) {
    return l.native() > r.native();
}
inline bool operator<=(ExtendedReal l, ExtendedReal r) {
    return l.native() <= r.native();
}
inline bool operator>=(ExtendedReal l, ExtendedReal r) {
    return l.native() >= r.native();
}
inline bool operator==(ExtendedReal l, ExtendedReal r) {
    return l.native() == r.native();
}
inline bool operator!=(ExtendedReal l, ExtendedReal r) {
    return l.native() != r.native();
}
#else
inline bool operator<(ExtendedReal l, ExtendedReal r) {
    return extended_bits::compare(l.bits(), r.bits()) == extended_bits::Order::Less;
}
inline bool operator>(ExtendedReal l, ExtendedReal r) {
    return extended_bits::compare(l.bits(), r.bits()) == extended_bits::Order::Greater;
}
inline bool operator<=(ExtendedReal l, ExtendedReal r) {
    const extended_bits::Order order = extended_bits::compare(l.bits(), r.bits());
    return order == extended_bits::Order::Less || order == extended_bits::Order::Equal;
}
inline bool operator>=(ExtendedReal l, ExtendedReal r) {
    const extended_bits::Order order = extended_bits::compare(l.bits(), r.bits());
    return order == extended_bits::Order::Greater || order == extended_bits::Order::Equal;
}
inline bool operator==(ExtendedReal l, ExtendedReal r) {
    return extended_bits::compare(l.bits(), r.bits()) == extended_bits::Order::Equal;
}
inline bool operator!=(ExtendedReal l, ExtendedReal r) {
    return !(l == r);
}
#endif
