#include "support/extended_values.h"

#include "console/number_format.h"

#include <cstdint>
#include <iomanip>
#include <stdexcept>
#include <string>

#include <gmp.h>
#include <mpfr.h>

namespace {

// The 80-bit format in MPFR's terms: 64 bits, values below 2^16384, the
// least subnormal 2^-16445 = 0.1b x 2^-16444.
constexpr mpfr_prec_t precision = 64;
constexpr mpfr_exp_t lowestExponent = -16444;
constexpr mpfr_exp_t highestExponent = 16384;

ExtendedBits fieldsOf(mpfr_t value) {
    const std::uint16_t sign = mpfr_signbit(value) ? ExtendedBits::signBit : 0;
    if (mpfr_zero_p(value))
        return {0, sign};
    if (mpfr_inf_p(value))
        return {ExtendedBits::integerBit,
                static_cast<std::uint16_t>(sign | ExtendedBits::infiniteExponent)};
    // value = integer x 2^exponent, the integer below 2^64.
    mpz_t integer;
    mpz_init(integer);
    const long exponent = mpfr_get_z_2exp(integer, value);
    mpz_abs(integer, integer);
    const long length = static_cast<long>(mpz_sizeinbase(integer, 2));
    // The biased exponent of the value with its integer bit at bit 63.
    const long biased = exponent + length - 1 + ExtendedBits::exponentBias;
    // Subnormals are multiples of 2^-16445.
    const long shift = biased >= 1 ? 64 - length : exponent + 16445;
    // A subnormal's low bits below 2^-16445 are zeros, so a shift right is exact.
    if (shift >= 0)
        mpz_mul_2exp(integer, integer, static_cast<mp_bitcnt_t>(shift));
    else
        mpz_tdiv_q_2exp(integer, integer, static_cast<mp_bitcnt_t>(-shift));
    const std::uint64_t significand = mpz_get_ui(integer);
    mpz_clear(integer);
    return {significand, static_cast<std::uint16_t>(sign | (biased >= 1 ? biased : 0))};
}

} // namespace

ExtendedReal operator""_x(const char* literal) {
    const mpfr_exp_t savedLowest = mpfr_get_emin();
    const mpfr_exp_t savedHighest = mpfr_get_emax();
    mpfr_set_emin(lowestExponent);
    mpfr_set_emax(highestExponent);
    mpfr_t value;
    mpfr_init2(value, precision);
    char* end = nullptr;
    const int rounding = mpfr_strtofr(value, literal, &end, 0, MPFR_RNDN);
    const bool whole = *end == '\0';
    mpfr_subnormalize(value, mpfr_check_range(value, rounding, MPFR_RNDN), MPFR_RNDN);
    const ExtendedBits bits = fieldsOf(value);
    mpfr_clear(value);
    mpfr_set_emin(savedLowest);
    mpfr_set_emax(savedHighest);
    if (!whole)
        throw std::invalid_argument(std::string("not a number literal: ") + literal);
    return extendedFromBits(bits);
}

ExtendedReal nextTowardZero(ExtendedReal positive) {
    ExtendedBits bits = positive.bits();
    if (bits.significand == ExtendedBits::integerBit && bits.biasedExponent() > 1) {
        // From a power of two down into the binade below.
        bits.significand = ~std::uint64_t{0};
        --bits.signAndExponent;
    } else {
        --bits.significand;
        // The smallest normals step down into the subnormals.
        if (bits.biasedExponent() == 1 && (bits.significand & ExtendedBits::integerBit) == 0)
            --bits.signAndExponent;
    }
    return extendedFromBits(bits);
}

std::ostream& operator<<(std::ostream& out, ExtendedReal value) {
    const ExtendedBits bits = value.bits();
    const auto flags = out.flags();
    if (isFinite(value))
        out << '"' << formatNumber(value) << "\" ";
    out << "(0x" << std::hex << std::setw(4) << std::setfill('0') << bits.signAndExponent << ' '
        << std::setw(16) << bits.significand << ')';
    out.flags(flags);
    return out;
}
