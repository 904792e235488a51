/*
 * Writes numbers as decimal text by two routes. One rewrites the digits figure() has already
 * rounded, moving the point without computing the value again. The other scales an exact quotient
 * of whole numbers in GMP and rounds it once, and withDecimals then places the point. exactDecimal
 * needs neither, as it splits a 64-bit count of units with integer division.
 */
#include "commands/figures.h"

#include "console/decimal_scaling.h"

#include <cstddef>
#include <cstdlib>
#include <gmp.h>

std::string decimal(ExtendedReal value) {
    std::string text = figure(value);
    const bool negative = text.front() == '-';
    std::string digits = text.substr(negative ? 1 : 0);
    long exponent = 0;
    if (const std::size_t e = digits.find('E'); e != std::string::npos) {
        exponent = std::strtol(digits.c_str() + e + 1, nullptr, 10);
        digits.erase(e);
    }
    // The digits and where the point stands among them.
    std::size_t point = digits.find('.');
    if (point == std::string::npos)
        point = digits.size();
    else
        digits.erase(point, 1);
    // The point's place once the exponent is applied. "6.39959E-3" gives 1 - 3 = -2, so three
    // zeros go in front and the point follows the first: "0.00639959". ".1602564" gives 0 and
    // gains one zero.
    long at = static_cast<long>(point) + exponent;
    if (at <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - at), '0');
        at = 1;
    } else if (at > static_cast<long>(digits.size())) {
        digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
    }
    // When the point would fall after the last digit the number is whole and gets none.
    if (static_cast<std::size_t>(at) < digits.size())
        digits.insert(static_cast<std::size_t>(at), ".");
    return (negative ? "-" : "") + digits;
}

namespace {

// An mpz_t for the span of one call.
class Integer {
public:
    Integer() { mpz_init(value_); }
    ~Integer() { mpz_clear(value_); }
    // A copy would share the same limbs, and both destructors would clear them.
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
    mpz_ptr get() { return value_; }

private:
    mpz_t value_;
};

} // namespace

std::string fixedQuotient(mpz_srcptr numerator, mpz_srcptr denominator, int decimals) {
    Integer whole, rest;
    mpz_ui_pow_ui(whole.get(), 10, static_cast<unsigned long>(decimals));
    mpz_mul(whole.get(), whole.get(), numerator);
    // The remainder decides the rounding: doubled, it is compared with the denominator. 2 / 3 to 2
    // places is 200 / 3 = 66 rest 2, and 4 > 3 gives 67. 1 / 8 is 12 rest 4, a tie, and 12 stays
    // because it is even.
    mpz_fdiv_qr(whole.get(), rest.get(), whole.get(), denominator);
    mpz_mul_2exp(rest.get(), rest.get(), 1);
    const int half = mpz_cmp(rest.get(), denominator);
    if (half > 0 || (half == 0 && mpz_odd_p(whole.get())))
        mpz_add_ui(whole.get(), whole.get(), 1);
    // mpz_sizeinbase can be one too high in base 10, so the text is cut at the terminator GMP
    // writes.
    std::string digits(mpz_sizeinbase(whole.get(), 10) + 1, '\0');
    mpz_get_str(digits.data(), 10, whole.get());
    digits.resize(digits.find('\0'));
    return withDecimals(digits, decimals);
}

std::string fixedQuotient(long numerator, long denominator, int decimals) {
    Integer top, bottom;
    mpz_set_si(top.get(), numerator);
    mpz_set_si(bottom.get(), denominator);
    return fixedQuotient(top.get(), bottom.get(), decimals);
}

std::string fixed(ExtendedReal value, int decimals) {
    // |value| = significand * 2^exponent, a quotient of whole numbers.
    Integer numerator, denominator;
    mpz_set_ui(denominator.get(), 1);
    // Zero skips this, leaving the numerator at the 0 that mpz_init sets.
    if (value != 0) {
        const decimal_scaling::BinaryValue binary = decimal_scaling::decompose(absolute(value));
        mpz_set_ui(numerator.get(), binary.significand);
        if (binary.exponent >= 0)
            mpz_mul_2exp(numerator.get(), numerator.get(),
                         static_cast<mp_bitcnt_t>(binary.exponent));
        else
            mpz_mul_2exp(denominator.get(), denominator.get(),
                         static_cast<mp_bitcnt_t>(-binary.exponent));
    }
    const std::string digits = fixedQuotient(numerator.get(), denominator.get(), decimals);
    // A value that rounds to zero has no sign.
    const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
    return (negative ? "-" : "") + digits;
}

namespace {

// Longer than this, the written-out digits are mostly zeros.
constexpr std::size_t longestHeadDecimal = 16;

} // namespace

std::string headFigure(ExtendedReal value) {
    const std::string text = decimal(value);
    // The length counts the sign and the point. 1.681558E-44 written out would take 52 characters.
    return text.size() <= longestHeadDecimal ? text : figure(value);
}

std::string exactDecimal(std::int64_t units, int digits) {
    std::int64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    std::string text = std::to_string(units / scale);
    // Adding the scale keeps the fraction's leading zeros: 18050000 over 10^6 leaves 50000, then
    // 1050000, and without its first digit "050000".
    std::string fraction = std::to_string(units % scale + scale).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

std::string withDecimals(std::string digits, int decimals) {
    const auto places = static_cast<std::size_t>(decimals);
    // Pads so that one digit stands before the point: "0" with 2 places becomes "000", then
    // "0.00".
    if (digits.size() <= places)
        digits.insert(0, places + 1 - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.size() - places, ".");
    return digits;
}
