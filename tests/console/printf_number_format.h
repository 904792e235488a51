#pragma once

// The printed form of a real made with the C library's printf: the
// reference the integer formatter is proven against (tests and
// scripts/bench.sh only; the program does not use it).

#include "runtime/extended_real.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

namespace printf_reference {

constexpr int shownDigits = 7;

// A magnitude 0.d1d2d3... x 10^exponent, digits as characters.
struct Decimal {
    std::string digits;
    int exponent;
};

// glibc converts the exact binary value and rounds in the current mode, so
// the conversion runs to nearest with every exception masked, whatever the
// caller has set, and hands the caller's settings back afterwards.
inline Decimal eighteenDigits(long double magnitude) {
    std::fenv_t callers;
    std::feholdexcept(&callers);
    std::fesetround(FE_TONEAREST);
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", magnitude);
    std::fesetenv(&callers);

    // The point after the first digit is the locale's, so only the digits
    // before the 'e' are read; printf has already carried 9.99...95 up to
    // 1.00... with the exponent raised.
    Decimal result{"", 1};
    const char* c = text;
    for (; *c != '\0' && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            result.digits += *c;
    if (*c == 'e')
        ++c;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+')
        ++c;
    int exponent = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
        exponent = exponent * 10 + (*c - '0');
    result.exponent += negative ? -exponent : exponent;
    return result;
}

// The 18 digits were rounded once already; the eighth alone decides now, so
// a tie in it goes away from zero.
inline void roundToShownDigits(Decimal& number) {
    const bool up = number.digits[shownDigits] >= '5';
    number.digits.resize(shownDigits);
    if (!up)
        return;
    int i = shownDigits - 1;
    while (i >= 0 && number.digits[i] == '9')
        number.digits[i--] = '0';
    if (i >= 0) {
        ++number.digits[i];
    } else {
        number.digits[0] = '1';
        ++number.exponent;
    }
}

inline void dropTrailingZeros(Decimal& number) {
    number.digits.erase(number.digits.find_last_not_of('0') + 1);
}

inline std::string fixedForm(const Decimal& number) {
    const std::string& d = number.digits;
    const int n = static_cast<int>(d.size());
    const int e = number.exponent;
    if (e >= n)
        return d + std::string(e - n, '0');
    if (e > 0)
        return d.substr(0, e) + '.' + d.substr(e);
    return '.' + std::string(-e, '0') + d;
}

inline std::string exponentForm(const Decimal& number) {
    const std::string& d = number.digits;
    std::string text(1, d[0]);
    if (d.size() > 1)
        text += '.' + d.substr(1);
    const int e = number.exponent;
    text += e > shownDigits ? "E+" + std::to_string(e - 1) : "E-" + std::to_string(1 - e);
    return text;
}

inline std::string formatNumber(long double value) {
    if (value == 0)
        return " 0 ";
    Decimal number = eighteenDigits(std::fabs(value));
    roundToShownDigits(number);
    dropTrailingZeros(number);
    const int n = static_cast<int>(number.digits.size());
    const bool needsExponent = number.exponent > shownDigits || n - number.exponent > shownDigits;
    const std::string sign = value < 0 ? "-" : " ";
    return sign + (needsExponent ? exponentForm(number) : fixedForm(number)) + ' ';
}

} // namespace printf_reference
