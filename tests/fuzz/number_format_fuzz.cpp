// Any finite 80-bit value, printed, and where the reading rules can hold
// the printed text, read back.

#include "console/number_format.h"
#include "console/number_reader.h"
#include "fuzz_check.h"
#include "runtime/extended_real.h"
#include "support/extended_values.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The fuzz bytes in the 80-bit layout: significand, then sign and exponent.
// The integer bit follows from the exponent, so every pattern is a valid
// normal, subnormal or zero; infinities and NaNs are left out.
std::optional<ExtendedReal> valueFrom(const std::uint8_t* data, std::size_t size) {
    unsigned char raw[10] = {};
    std::memcpy(raw, data, size < 10 ? size : 10);
    if ((raw[8] | (raw[9] & 0x7F) << 8) == 0x7FFF)
        return std::nullopt;
    const bool normal = raw[8] != 0 || (raw[9] & 0x7F) != 0;
    raw[7] = static_cast<unsigned char>(normal ? raw[7] | 0x80 : raw[7] & 0x7F);
    ExtendedBits bits;
    std::memcpy(&bits.significand, raw, sizeof bits.significand);
    bits.signAndExponent = static_cast<std::uint16_t>(raw[8] | raw[9] << 8);
    return extendedFromBits(bits);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - at;
}

// The printed body (between the sign position and the trailing blank) as
// read against the grammar.
struct Body {
    bool exponentForm = false;
    int significantDigits = 0;
    long long exponent = 0; // of the leading digit: d.ddd x 10^exponent
    std::size_t exponentDigits = 0;
};

// "d[.ddd]" with d not zero and no trailing zero after the point.
Body exponentForm(std::string_view body, std::size_t letter) {
    Body b;
    b.exponentForm = true;
    const std::string_view mantissa = body.substr(0, letter);
    require(!mantissa.empty() && mantissa[0] >= '1' && mantissa[0] <= '9',
            "exponent form starts with a digit other than 0");
    if (mantissa.size() > 1) {
        require(mantissa[1] == '.' && mantissa.size() > 2 &&
                    digitsFrom(mantissa, 2) == mantissa.size() - 2,
                "exponent form has one digit before the point and digits after it");
        require(mantissa.back() != '0', "no trailing zero after the point");
    }
    b.significantDigits = mantissa.size() == 1 ? 1 : static_cast<int>(mantissa.size()) - 1;
    const std::string_view exponent = body.substr(letter + 1);
    require(exponent.size() >= 2 && (exponent[0] == '+' || exponent[0] == '-'),
            "the exponent has a sign");
    b.exponentDigits = exponent.size() - 1;
    require(digitsFrom(exponent, 1) == b.exponentDigits && exponent[1] != '0',
            "the exponent is digits without a leading zero");
    for (const char c : exponent.substr(1))
        b.exponent = b.exponent * 10 + (c - '0');
    if (exponent[0] == '-')
        b.exponent = -b.exponent;
    return b;
}

// Digits with at most one point, no zero before the point, no trailing zero
// after it.
Body fixedForm(std::string_view body) {
    Body b;
    const std::size_t whole = digitsFrom(body, 0);
    require(whole == 0 || body[0] != '0', "no zero before the point");
    if (whole == body.size()) {
        require(whole > 0, "a number has digits");
        b.significantDigits = static_cast<int>(whole);
        b.exponent = static_cast<long long>(whole) - 1;
        return b;
    }
    require(body[whole] == '.', "fixed form is digits and one point");
    const std::size_t fraction = digitsFrom(body, whole + 1);
    require(fraction > 0 && whole + 1 + fraction == body.size(),
            "the point is followed by digits and nothing else");
    require(body.back() != '0', "no trailing zero after the point");
    if (whole > 0) {
        b.significantDigits = static_cast<int>(whole + fraction);
        b.exponent = static_cast<long long>(whole) - 1;
    } else {
        const std::size_t zeros = body.find_first_not_of('0', 1) - 1;
        b.significantDigits = static_cast<int>(fraction - zeros);
        b.exponent = -static_cast<long long>(zeros) - 1;
    }
    return b;
}

Body checkGrammar(const std::string& text, ExtendedReal value) {
    require(text.size() >= 3 && text.back() == ' ', "the text ends in a blank");
    require(text[0] == (value < 0 ? '-' : ' '), "the sign position shows the sign");
    const std::string_view body = std::string_view(text).substr(1, text.size() - 2);
    require(body.find(' ') == std::string_view::npos, "one trailing blank and none inside");
    const std::size_t letter = body.find('E');
    const Body b = letter == std::string_view::npos ? fixedForm(body) : exponentForm(body, letter);
    require(b.significantDigits >= 1 && b.significantDigits <= 7,
            "at most seven significant digits");
    const bool wouldNeedMoreThanSeven = b.exponent >= 7 || b.significantDigits - 1 - b.exponent > 7;
    require(b.exponentForm == wouldNeedMoreThanSeven,
            "exponent form exactly where fixed form needs more than seven digits either side");
    require(text.size() <= (b.exponentDigits <= 2 ? 14u : 16u),
            "14 characters, 16 with a longer exponent");
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<ExtendedReal> value = valueFrom(data, size);
    if (!value)
        return 0;
    const ExtendedReal v = *value;
    const std::string text = formatNumber(v);
    const std::string mirrored = formatNumber(-v);

    if (v == 0) {
        require(text == " 0 " && mirrored == " 0 ", "zero of either sign prints as \" 0 \"");
        return 0;
    }
    const Body b = checkGrammar(text, v);
    require(mirrored == (text[0] == '-' ? " " : "-") + text.substr(1),
            "the negated value differs only in the sign position");

    // From 10^-4900 on the seven digits read back as a normal value; at
    // 10^4932 the reading rules settle on 2^127 instead.
    if (b.exponent < -4900 || b.exponent > 4931)
        return 0;
    const ExtendedReal back = parseNumber(text);
    // Read back, the text is off its decimal value by a few ulps at most,
    // far less than half a unit in the eighteenth digit, so printing it
    // again must give the same seven digits.
    require(formatNumber(back) == text, "the printed text reads back to the same text");
    // Off the value by at most half a unit in the seventh digit, plus what
    // the eighteen digits rounded first (half a unit in the eighteenth) and
    // the ulps of reading back add.
    const long double unit = std::pow(10.0L, static_cast<long double>(b.exponent - 6));
    require(std::fabs(hostLongDouble(back) - hostLongDouble(v)) <= (0.5L + 1e-9L) * unit,
            "the text is the value rounded to seven significant digits");
    return 0;
}
