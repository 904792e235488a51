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
    long at = static_cast<long>(point) + exponent;
    if (at <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - at), '0');
        at = 1;
    } else if (at > static_cast<long>(digits.size())) {
        digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
    }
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
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
    mpz_ptr get() { return value_; }

private:
    mpz_t value_;
};

} // namespace

std::string fixed(ExtendedReal value, int decimals) {
    Integer scaled;
    if (value != 0) {
        // |value| * 10^decimals = significand * 5^decimals * 2^(exponent + decimals).
        const decimal_scaling::BinaryValue binary = decimal_scaling::decompose(absolute(value));
        mpz_set_ui(scaled.get(), binary.significand);
        Integer power;
        mpz_ui_pow_ui(power.get(), 5, static_cast<unsigned long>(decimals));
        mpz_mul(scaled.get(), scaled.get(), power.get());
        const long shift = static_cast<long>(binary.exponent) + decimals;
        if (shift >= 0) {
            mpz_mul_2exp(scaled.get(), scaled.get(), static_cast<mp_bitcnt_t>(shift));
        } else {
            const auto bits = static_cast<mp_bitcnt_t>(-shift);
            // Past the point: the first bit dropped is the half, any below
            // it make more than a half, none make a tie, which goes even.
            const bool half = mpz_tstbit(scaled.get(), bits - 1) != 0;
            const bool aboveHalf = half && mpz_scan1(scaled.get(), 0) < bits - 1;
            mpz_fdiv_q_2exp(scaled.get(), scaled.get(), bits);
            if (aboveHalf || (half && mpz_odd_p(scaled.get())))
                mpz_add_ui(scaled.get(), scaled.get(), 1);
        }
    }
    std::string digits(mpz_sizeinbase(scaled.get(), 10) + 1, '\0');
    mpz_get_str(digits.data(), 10, scaled.get());
    digits.resize(digits.find('\0'));
    digits = withDecimals(digits, decimals);
    const bool negative = value < 0 && mpz_sgn(scaled.get()) != 0;
    return (negative ? "-" : "") + digits;
}

namespace {

// Longer than this, the written-out digits are mostly zeros.
constexpr std::size_t longestHeadDecimal = 16;

} // namespace

std::string headFigure(ExtendedReal value) {
    const std::string text = decimal(value);
    return text.size() <= longestHeadDecimal ? text : figure(value);
}

std::string exactDecimal(std::int64_t units, int digits) {
    std::int64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    std::string text = std::to_string(units / scale);
    std::string fraction = std::to_string(units % scale + scale).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

std::string withDecimals(std::string digits, int decimals) {
    const auto places = static_cast<std::size_t>(decimals);
    if (digits.size() <= places)
        digits.insert(0, places + 1 - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.size() - places, ".");
    return digits;
}
