#pragma once

#include "console/number_format.h"
#include "runtime/extended_real.h"

#include <cstdint>
#include <gmp.h>
#include <string>

// Numbers as the commands write them. The dialogue's own form, with its
// blank for a plus sign and no zero before the point, is kept for what
// repeats the dialogue; tables and CSV write numbers as designers do.

// A number as the dialogue prints it, without the blank that stands for a
// plus sign and the blank after it: ".1602564", "-6.39959E-3".
inline std::string figure(ExtendedReal value) {
    std::string text = formatNumber(value);
    text.pop_back();
    if (text.front() == ' ')
        text.erase(0, 1);
    return text;
}

// The same digits written out, with a 0 before the point and never an
// exponent: "0.1602564", "-0.00639959", "12345680". The number is the
// dialogue's, so a CSV keeps every digit the dialogue shows.
std::string decimal(ExtendedReal value);

// numerator / denominator, both positive, rounded once to `decimals`
// places after the point, a tie to the even one: 2 / 3 to 2 places is
// "0.67".
std::string fixedQuotient(mpz_srcptr numerator, mpz_srcptr denominator, int decimals);
std::string fixedQuotient(long numerator, long denominator, int decimals);

// `value`, finite, rounded once to `decimals` places after the point, to
// nearest with ties to even, from its exact binary value: "0.16", "12.000",
// "-0.79". A value that rounds to zero has no sign: "0.00".
std::string fixed(ExtendedReal value, int decimals);

// A figure of a command's head or prose, the dialogue's digits: with a 0
// before the point and no exponent, "0.4859909", unless that takes more
// than 16 characters, as for a design of 1E-40 cycles/ms or a tolerance of
// 1E-300 %, which keep the exponent form, "1.681558E-44".
std::string headFigure(ExtendedReal value);

// A whole number of units over 10^digits as a decimal, without the zeros
// that end its fraction: 18432000 over 10^6 is "18.432", a frame of
// 10^10 ps over 10^9 is "10".
std::string exactDecimal(std::int64_t units, int digits);

// Whole digits read as a number with `decimals` places: "79" with 2 is
// "0.79", "12000" with 3 "12.000".
std::string withDecimals(std::string digits, int decimals);
