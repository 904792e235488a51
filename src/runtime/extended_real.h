#pragma once

#include "runtime/extended_bits.h"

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

class ExtendedReal;

// The four operations of every formula (real_arithmetic.h), which record the
// fault where it happens: declared here so that the class can let them, and
// no formula, reach the operations below that record none.
inline ExtendedReal add(ExtendedReal left, ExtendedReal right);
inline ExtendedReal subtract(ExtendedReal left, ExtendedReal right);
inline ExtendedReal multiply(ExtendedReal left, ExtendedReal right);
inline ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor);

// Each rounding operation on the native path, or on the software one where
// that was chosen or is the only one.
#if KMITOCET_NATIVE_EXTENDED
#define KMITOCET_ROUNDED(nativeExpression, softwareCall)                                           \
    if (__builtin_expect(!real_arithmetic::software(), 1))                                         \
        return ExtendedReal::fromNative(nativeExpression);                                         \
    return ExtendedReal::SoftwarePath::softwareCall
#else
#define KMITOCET_ROUNDED(nativeExpression, softwareCall)                                           \
    return ExtendedReal::SoftwarePath::softwareCall
#endif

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

    // The fields, which every host reads and prints alike.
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

    // The operations below reach the value's storage, so they are defined
    // here as friends; an ExtendedReal among the arguments finds them.

    // The nearest single, ties to even; an infinity beyond the largest.
    friend SingleReal roundedToSingle(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
        if (__builtin_expect(!real_arithmetic::software(), 1))
            return static_cast<SingleReal>(value.native());
#endif
        return SoftwarePath::roundedToSingle(value);
    }

    friend ExtendedReal floorOf(ExtendedReal value) {
        KMITOCET_ROUNDED(std::floor(value.native()), floor(value));
    }
    friend ExtendedReal ceilOf(ExtendedReal value) {
        KMITOCET_ROUNDED(std::ceil(value.native()), ceil(value));
    }

    // Toward zero and half away from zero, of a value that fits a long long.
    friend long long truncatedToInteger(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
        if (!real_arithmetic::software())
            return static_cast<long long>(value.native());
#endif
        return SoftwarePath::truncated(value);
    }
    friend long long roundedToInteger(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
        if (!real_arithmetic::software())
            return std::llround(value.native());
#endif
        return SoftwarePath::roundedHalfAway(value);
    }

    // Exact, so the same on either arithmetic, and never a fault: free to use
    // in any formula.
    friend ExtendedReal operator-(ExtendedReal value) {
#if KMITOCET_NATIVE_EXTENDED
        return fromNative(-value.native());
#else
        return fromBits(extended_bits::negated(value.bits()));
#endif
    }

    // Exact too; the unit answers them without the value leaving its register.
#if KMITOCET_NATIVE_EXTENDED
    friend bool isFinite(ExtendedReal value) {
        return __builtin_isfinite(value.native());
    }
    friend bool isNotANumber(ExtendedReal value) {
        return __builtin_isnan(value.native());
    }
    friend bool isInfinite(ExtendedReal value) {
        return __builtin_isinf(value.native());
    }

    friend bool operator<(ExtendedReal l, ExtendedReal r) {
        return l.native() < r.native();
    }
    friend bool operator>(ExtendedReal l, ExtendedReal r) {
        return l.native() > r.native();
    }
    friend bool operator<=(ExtendedReal l, ExtendedReal r) {
        return l.native() <= r.native();
    }
    friend bool operator>=(ExtendedReal l, ExtendedReal r) {
        return l.native() >= r.native();
    }
    friend bool operator==(ExtendedReal l, ExtendedReal r) {
        return l.native() == r.native();
    }
    friend bool operator!=(ExtendedReal l, ExtendedReal r) {
        return l.native() != r.native();
    }
#else
    friend bool isFinite(ExtendedReal value) {
        return value.bits().finite();
    }
    friend bool isNotANumber(ExtendedReal value) {
        return value.bits().notANumber();
    }
    friend bool isInfinite(ExtendedReal value) {
        return value.bits().infinite();
    }

    friend bool operator<(ExtendedReal l, ExtendedReal r) {
        return extended_bits::compare(l.bits(), r.bits()) == extended_bits::Order::Less;
    }
    friend bool operator>(ExtendedReal l, ExtendedReal r) {
        return extended_bits::compare(l.bits(), r.bits()) == extended_bits::Order::Greater;
    }
    friend bool operator<=(ExtendedReal l, ExtendedReal r) {
        const extended_bits::Order order = extended_bits::compare(l.bits(), r.bits());
        return order == extended_bits::Order::Less || order == extended_bits::Order::Equal;
    }
    friend bool operator>=(ExtendedReal l, ExtendedReal r) {
        const extended_bits::Order order = extended_bits::compare(l.bits(), r.bits());
        return order == extended_bits::Order::Greater || order == extended_bits::Order::Equal;
    }
    friend bool operator==(ExtendedReal l, ExtendedReal r) {
        return extended_bits::compare(l.bits(), r.bits()) == extended_bits::Order::Equal;
    }
    friend bool operator!=(ExtendedReal l, ExtendedReal r) {
        return !(l == r);
    }
#endif

private:
    // A value from its fields, the unit's own value in and out, and the four
    // operations rounded once: through any of them a value can arise with no
    // fault recorded for it, so they are the runtime's own. Above the
    // runtime a value comes from an integer, a single, a number read or an
    // operation that records its fault; `a * b` does not compile there.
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

    static ExtendedReal sum(ExtendedReal left, ExtendedReal right) {
        KMITOCET_ROUNDED(left.native() + right.native(), add(left, right));
    }
    static ExtendedReal difference(ExtendedReal left, ExtendedReal right) {
        KMITOCET_ROUNDED(left.native() - right.native(), subtract(left, right));
    }
    static ExtendedReal product(ExtendedReal left, ExtendedReal right) {
        KMITOCET_ROUNDED(left.native() * right.native(), multiply(left, right));
    }
    static ExtendedReal quotient(ExtendedReal dividend, ExtendedReal divisor) {
        KMITOCET_ROUNDED(dividend.native() / divisor.native(), divide(dividend, divisor));
    }

    // The software path of each rounding operation, out of line
    // (extended_real.cpp): a call from the native path's cold branch, so
    // that the native one keeps its operands in the unit's registers.
    struct SoftwarePath {
        static ExtendedReal add(ExtendedReal left, ExtendedReal right);
        static ExtendedReal subtract(ExtendedReal left, ExtendedReal right);
        static ExtendedReal multiply(ExtendedReal left, ExtendedReal right);
        static ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor);
        static SingleReal roundedToSingle(ExtendedReal value);
        static ExtendedReal floor(ExtendedReal value);
        static ExtendedReal ceil(ExtendedReal value);
        static long long truncated(ExtendedReal value);
        static long long roundedHalfAway(ExtendedReal value);
    };

    // The runtime's functions that reach them: the four that record the
    // fault, and those that build a value from its fields.
    friend ExtendedReal add(ExtendedReal left, ExtendedReal right);
    friend ExtendedReal subtract(ExtendedReal left, ExtendedReal right);
    friend ExtendedReal multiply(ExtendedReal left, ExtendedReal right);
    friend ExtendedReal divide(ExtendedReal dividend, ExtendedReal divisor);
    friend ExtendedReal extendedPowerOfTen(int exponent);
    friend ExtendedReal roundedQuotient(__int128 numerator, __int128 denominator);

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
#undef KMITOCET_ROUNDED

inline ExtendedReal absolute(ExtendedReal value) {
    return value.bits().negative() ? -value : value;
}
