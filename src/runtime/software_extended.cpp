#include "runtime/software_extended.h"

#include <climits>
#include <cstdint>

#include <gmp.h>
#include <mpfr.h>

// Every operation works on one limb per number: the 64-bit significand is
// exactly one limb, so no value is ever rounded on its way in or out.
static_assert(GMP_NUMB_BITS == 64, "one GMP limb must hold the 64-bit significand");
static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t), "a GMP limb must be 64 bits");

namespace software_extended {
namespace {

using Bits = ExtendedBits;

constexpr std::uint64_t integerBit = ExtendedBits::integerBit;
constexpr std::uint64_t quietBit = ExtendedBits::quietBit;

// The x87 unit's answer to an invalid operation: the negative quiet NaN
// with the smallest payload.
constexpr Bits indefinite{
    integerBit | quietBit,
    static_cast<std::uint16_t>(ExtendedBits::signBit | ExtendedBits::infiniteExponent)};

// MPFR's exponent e stands for 0.1xxx * 2^e. The largest finite value is
// just below 2^16384; the bottom of the range is the smallest subnormal,
// 2^-16445, which is 0.1 * 2^-16444.
constexpr mpfr_exp_t lowestExponent = -16444;
constexpr mpfr_exp_t highestExponent = 16384;
// The MPFR exponent of a significand whose integer bit is set and whose
// biased exponent is 1 (the smallest normals, and the scale of subnormals).
constexpr mpfr_exp_t exponentOffset = 16382;

int leadingZeros(std::uint64_t value) {
    return value == 0 ? 64 : __builtin_clzll(value);
}

// The format's encodings without a value of their own: an exponent field
// above zero with a clear integer bit (an unnormal, or a pseudo-infinity or
// pseudo-NaN). The unit refuses them as operands, as an invalid operation.
// Pseudo-denormals (field zero, integer bit set) are taken at their value.
bool unsupported(Bits value) {
    return value.biasedExponent() != 0 && (value.significand & integerBit) == 0;
}

bool nan(Bits value) {
    return value.notANumber();
}

Bits quieted(Bits value) {
    return {value.significand | quietBit, value.signAndExponent};
}

// Of two NaN operands the unit returns the one with the larger significand,
// quieted; a quiet one therefore wins over a signalling one. With equal
// significands the result has the positive sign.
Bits propagatedNaN(Bits left, Bits right) {
    if (!nan(right))
        return quieted(left);
    if (!nan(left))
        return quieted(right);
    if (left.significand != right.significand)
        return quieted(left.significand > right.significand ? left : right);
    return quieted(left.negative() ? right : left);
}

// MPFR's emin and emax belong to the calling thread and nothing else in the
// program uses MPFR, so they are set to the 80-bit format's range the first
// time a thread gets here, and put back only if something has moved them.
void useExtendedRange() {
    if (__builtin_expect(mpfr_get_emin() != lowestExponent, 0))
        mpfr_set_emin(lowestExponent);
    if (__builtin_expect(mpfr_get_emax() != highestExponent, 0))
        mpfr_set_emax(highestExponent);
}

// An MPFR number of 64 bits kept in one limb on the stack, so that no
// operation allocates.
struct Number {
    mp_limb_t limb = 0;
    mpfr_t value;

    Number() { mpfr_custom_init_set(value, MPFR_ZERO_KIND, 0, 64, &limb); }

    // Exactly the value of a finite or infinite operand of a supported
    // encoding.
    explicit Number(Bits bits) {
        const int sign = bits.negative() ? -1 : 1;
        if (!bits.finite()) {
            mpfr_custom_init_set(value, sign * MPFR_INF_KIND, 0, 64, &limb);
            return;
        }
        if (bits.significand == 0) {
            mpfr_custom_init_set(value, sign * MPFR_ZERO_KIND, 0, 64, &limb);
            return;
        }
        // A subnormal has the scale of the smallest normals.
        const int biased = bits.biasedExponent() == 0 ? 1 : bits.biasedExponent();
        const int shift = leadingZeros(bits.significand);
        limb = bits.significand << shift;
        mpfr_custom_init_set(value, sign * MPFR_REGULAR_KIND, biased - exponentOffset - shift, 64,
                             &limb);
    }

    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;

    mpfr_ptr get() { return value; }

    // The result MPFR rounded to 64 bits within the format's range, in the
    // format. A result below the smallest normal has fewer bits there: it is
    // rounded again here, and the first rounding's ternary value (the sign
    // of rounded minus exact) settles what looks like a tie afterwards,
    // since the exact result was on one side of it or on it. Rounding to 64
    // bits cannot have crossed that halfway point or any value with fewer
    // bits, which are all representable in 64. This is mpfr_subnormalize's
    // job, done here because that function allocates each time it rounds.
    Bits bits(int ternary) {
        const bool negative = mpfr_signbit(value) != 0;
        const std::uint16_t sign = negative ? ExtendedBits::signBit : 0;
        if (mpfr_inf_p(value))
            return {integerBit, static_cast<std::uint16_t>(sign | ExtendedBits::infiniteExponent)};
        if (mpfr_zero_p(value))
            return {0, sign};
        const long biased = static_cast<long>(mpfr_custom_get_exp(value)) + exponentOffset;
        const std::uint64_t significand = limb;
        if (biased >= 1)
            return {significand, static_cast<std::uint16_t>(sign | biased)};
        // From 1 to 63 places: the range ends at the smallest subnormal.
        const int shift = static_cast<int>(1 - biased);
        const std::uint64_t kept = significand >> shift;
        const std::uint64_t dropped = significand & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        const bool exactAbove = negative ? ternary > 0 : ternary < 0;
        const bool up = dropped > half ||
                        (dropped == half && (exactAbove || (ternary == 0 && (kept & 1) != 0)));
        const std::uint64_t subnormal = kept + (up ? 1 : 0);
        // Rounded up to the smallest normal, which has its own encoding.
        if (subnormal == integerBit)
            return {integerBit, static_cast<std::uint16_t>(sign | 1)};
        return {subnormal, sign};
    }
};

using Operation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// The exact result rounded once. MPFR rounds it to 64 bits within the
// format's exponent range, so it overflows to infinity where the format
// does, and a result below the smallest subnormal comes out as zero or as
// that subnormal, to nearest; the subnormals above are finished in bits().
Bits rounded(Operation operation, Bits left, Bits right) {
    useExtendedRange();
    Number first(left);
    Number second(right);
    Number result;
    const int ternary = operation(result.get(), first.get(), second.get(), MPFR_RNDN);
    return result.bits(ternary);
}

// Whether an operand stops the operation before any arithmetic: the result
// is then the NaN the unit gives.
bool settledByOperands(Bits left, Bits right, Bits& result) {
    if (unsupported(left) || unsupported(right)) {
        result = indefinite;
        return true;
    }
    if (nan(left) || nan(right)) {
        result = propagatedNaN(left, right);
        return true;
    }
    return false;
}

// A 64-bit significand shifted right by shift places (any number from 0),
// rounded to nearest with ties to even.
std::uint64_t shiftedRoundingToEven(std::uint64_t significand, int shift) {
    if (shift == 0)
        return significand;
    if (shift > 64)
        return 0;
    const std::uint64_t kept = shift == 64 ? 0 : significand >> shift;
    const std::uint64_t dropped =
        shift == 64 ? significand : significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (dropped > half || (dropped == half && (kept & 1) != 0))
        return kept + 1;
    return kept;
}

// The power of two of a finite nonzero value's leading bit.
int leadingExponent(Bits value) {
    const int biased = value.biasedExponent() == 0 ? 1 : value.biasedExponent();
    return biased - ExtendedBits::exponentBias - leadingZeros(value.significand);
}

// The direction an integral part is moved when a fraction is dropped.
enum class Toward { Down, Up };

// The integral value next to a finite value in the given direction; an
// integral value stays as it is, zeros with their sign.
Bits integral(Bits value, Toward toward) {
    if (unsupported(value))
        return indefinite;
    if (!value.finite())
        return nan(value) ? quieted(value) : value;
    if (value.significand == 0)
        return {0, static_cast<std::uint16_t>(value.signAndExponent & ExtendedBits::signBit)};
    const bool negative = value.negative();
    const bool away = (toward == Toward::Down && negative) || (toward == Toward::Up && !negative);
    const std::uint16_t sign = negative ? ExtendedBits::signBit : 0;
    const int exponent = leadingExponent(value);
    if (exponent >= 63)
        return value;
    if (exponent < 0)
        return away
                   ? Bits{integerBit, static_cast<std::uint16_t>(sign | ExtendedBits::exponentBias)}
                   : Bits{0, sign};
    // A normal value here: 1 <= |value| < 2^63, its integer bit set.
    const int fractionBits = 63 - exponent;
    const std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
    std::uint64_t significand = value.significand & ~fractionMask;
    std::uint16_t signAndExponent = value.signAndExponent;
    if (away && (value.significand & fractionMask) != 0) {
        const std::uint64_t unit = std::uint64_t{1} << fractionBits;
        significand += unit;
        if (significand == 0) {
            // Carried out of the top: the next power of two.
            significand = integerBit;
            ++signAndExponent;
        }
    }
    return {significand, signAndExponent};
}

// The integral part of a finite value below 2^64 in magnitude, and whether
// the fraction it drops is one half or more.
struct Parts {
    std::uint64_t magnitude;
    bool halfOrMore;
};

Parts parts(Bits value) {
    if (value.significand == 0)
        return {0, false};
    const int exponent = leadingExponent(value);
    if (exponent < -1)
        return {0, false};
    if (exponent == -1)
        return {0, true};
    const std::uint64_t significand = value.significand << leadingZeros(value.significand);
    const int fractionBits = 63 - exponent;
    if (fractionBits == 0)
        return {significand, false};
    return {significand >> fractionBits, ((significand >> (fractionBits - 1)) & 1) != 0};
}

// What the unit stores for a value beyond the range of a long long, and
// for a NaN: the integer indefinite.
constexpr long long integerIndefinite = LLONG_MIN;

long long toInteger(Bits value, bool roundingHalfAway) {
    if (unsupported(value) || !value.finite())
        return integerIndefinite;
    if (value.significand == 0)
        return 0;
    if (leadingExponent(value) > 63)
        return integerIndefinite;
    const Parts whole = parts(value);
    // No carry out of 64 bits: from 2^63 on there is no fraction.
    const std::uint64_t magnitude =
        whole.magnitude + (roundingHalfAway && whole.halfOrMore ? 1 : 0);
    const std::uint64_t lowest = std::uint64_t{1} << 63;
    if (magnitude > (value.negative() ? lowest : lowest - 1))
        return integerIndefinite;
    if (!value.negative())
        return static_cast<long long>(magnitude);
    return magnitude == lowest ? LLONG_MIN : -static_cast<long long>(magnitude);
}

} // namespace

ExtendedBits add(ExtendedBits left, ExtendedBits right) {
    Bits result;
    if (settledByOperands(left, right, result))
        return result;
    if (left.infinite() && right.infinite() && left.negative() != right.negative())
        return indefinite;
    return rounded(mpfr_add, left, right);
}

ExtendedBits subtract(ExtendedBits left, ExtendedBits right) {
    Bits result;
    if (settledByOperands(left, right, result))
        return result;
    if (left.infinite() && right.infinite() && left.negative() == right.negative())
        return indefinite;
    return rounded(mpfr_sub, left, right);
}

ExtendedBits multiply(ExtendedBits left, ExtendedBits right) {
    Bits result;
    if (settledByOperands(left, right, result))
        return result;
    if ((left.infinite() && right.zero()) || (left.zero() && right.infinite()))
        return indefinite;
    return rounded(mpfr_mul, left, right);
}

ExtendedBits divide(ExtendedBits dividend, ExtendedBits divisor) {
    Bits result;
    if (settledByOperands(dividend, divisor, result))
        return result;
    if ((dividend.infinite() && divisor.infinite()) || (dividend.zero() && divisor.zero()))
        return indefinite;
    return rounded(mpfr_div, dividend, divisor);
}

std::uint32_t roundToSingle(ExtendedBits value) {
    if (unsupported(value))
        return 0xFFC00000u;
    const std::uint32_t sign = value.negative() ? 0x80000000u : 0;
    if (!value.finite()) {
        if (value.infinite())
            return sign | 0x7F800000u;
        // The top 23 bits of the fraction, quieted.
        return sign | 0x7FC00000u |
               static_cast<std::uint32_t>((value.significand >> 40) & 0x7FFFFFu);
    }
    if (value.significand == 0)
        return sign;
    const int exponent = leadingExponent(value);
    const std::uint64_t significand = value.significand << leadingZeros(value.significand);
    if (exponent >= -126) {
        std::uint64_t kept = shiftedRoundingToEven(significand, 40);
        int biased = exponent + 127;
        if (kept == (std::uint64_t{1} << 24)) {
            kept >>= 1;
            ++biased;
        }
        if (biased >= 0xFF)
            return sign | 0x7F800000u;
        return sign | static_cast<std::uint32_t>(biased) << 23 |
               static_cast<std::uint32_t>(kept & 0x7FFFFFu);
    }
    // A subnormal single keeps the bits from 2^-149 up; rounding up to 2^-126
    // gives the encoding of the smallest normal by itself.
    return sign |
           static_cast<std::uint32_t>(shiftedRoundingToEven(significand, 40 + (-126 - exponent)));
}

ExtendedBits floor(ExtendedBits value) {
    return integral(value, Toward::Down);
}

ExtendedBits ceil(ExtendedBits value) {
    return integral(value, Toward::Up);
}

long long truncated(ExtendedBits value) {
    return toInteger(value, false);
}

long long roundedHalfAway(ExtendedBits value) {
    return toInteger(value, true);
}

} // namespace software_extended
