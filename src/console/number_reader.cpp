#include "console/number_reader.h"

#include "runtime/power_of_ten.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cstdint>

namespace {

// Only the first 18 digits are kept, so they always fit the integer.
constexpr long long keptDigits = WrittenDecimal::keptDigits;

// 10^4932 is the largest power of ten the extended range holds.
constexpr int largestDecimalExponent = 4932;

// The value is worked from the written exponent held at four nines, which
// is past any the extended range needs.
constexpr std::int64_t valueExponentLimit = 9999;

struct Mantissa {
    std::uint64_t leading = 0; // the kept digits as an integer
    long long digits = 0;      // significant digits seen, kept or not
    long long point = 0;       // place of the point, counted in significant digits
    bool digitSeen = false;    // any digit, zeros included: without one there is no number
    bool restZero = true;      // every digit past the kept ones is 0
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t countBlanks(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() &&
           (text[count] == ' ' || text[count] == '\t' || text[count] == '\n'))
        ++count;
    return count;
}

// True for a minus sign.
bool readSign(std::string_view& text) {
    if (text.empty() || (text.front() != '+' && text.front() != '-'))
        return false;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

Mantissa readMantissa(std::string_view& text) {
    Mantissa mantissa;
    bool pointSeen = false;
    for (; !text.empty(); text.remove_prefix(1)) {
        const char c = text.front();
        if (c == '.' && !pointSeen) {
            pointSeen = true;
            mantissa.point = mantissa.digits;
            continue;
        }
        if (!isDigit(c))
            break;
        mantissa.digitSeen = true;
        if (c == '0' && mantissa.digits == 0) {
            // Zeros after the point but before the first digit that counts
            // only move the point.
            if (pointSeen)
                --mantissa.point;
            continue;
        }
        // Digits beyond the kept ones are dropped unrounded, yet still count
        // towards the place of the point.
        if (mantissa.digits < keptDigits)
            mantissa.leading = mantissa.leading * 10 + static_cast<unsigned>(c - '0');
        else if (c != '0')
            mantissa.restZero = false;
        ++mantissa.digits;
    }
    if (!pointSeen)
        mantissa.point = mantissa.digits;
    return mantissa;
}

bool isExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// A letter, and a sign, with no digit after them mean exponent 0 and are
// left unread: they are not part of the number.
std::int64_t readExponent(std::string_view& text) {
    std::string_view rest = text;
    if (rest.empty() || !isExponentLetter(rest.front()))
        return 0;
    rest.remove_prefix(1);
    const bool negative = readSign(rest);
    if (rest.empty() || !isDigit(rest.front()))
        return 0;
    std::int64_t magnitude = 0;
    for (; !rest.empty() && isDigit(rest.front()); rest.remove_prefix(1))
        magnitude = std::min(magnitude * 10 + (rest.front() - '0'), WrittenDecimal::exponentLimit);
    text = rest;
    return negative ? -magnitude : magnitude;
}

ExtendedReal magnitudeOf(const Mantissa& mantissa, std::int64_t writtenExponent) {
    const std::int64_t exponent =
        std::clamp(writtenExponent, -valueExponentLimit, valueExponentLimit);
    // The number is 0.d1d2d3... times 10^decimalExponent.
    const long long decimalExponent = mantissa.point + exponent;
    // From 10^4932 up, at the edge of the extended range, settle on a value
    // that still stores as a single.
    if (decimalExponent > largestDecimalExponent)
        return 0x1p127f;
    if (decimalExponent < -largestDecimalExponent)
        return 0;
    const long long scale = decimalExponent - std::min(mantissa.digits, keptDigits);
    // Dividing by a power of ten that the extended range cannot hold gives
    // zero, even where the quotient itself would be representable.
    if (scale < -largestDecimalExponent)
        return 0;
    const auto leading = static_cast<ExtendedReal>(mantissa.leading);
    if (scale >= 0)
        return multiply(leading, extendedPowerOfTen(static_cast<int>(scale)));
    return divide(leading, extendedPowerOfTen(static_cast<int>(-scale)));
}

WrittenDecimal writtenOf(bool negative, const Mantissa& mantissa, std::int64_t exponent) {
    WrittenDecimal written;
    written.negative = negative;
    if (mantissa.digits == 0)
        return written;
    written.leading = mantissa.leading;
    written.leadingDigits = static_cast<int>(std::min(mantissa.digits, keptDigits));
    for (; written.leading % 10 == 0; written.leading /= 10)
        --written.leadingDigits;
    written.restZero = mantissa.restZero;
    // The point's place is bounded by the text's length, far below the
    // limit, so the sum cannot overflow.
    written.exponent = std::clamp<std::int64_t>(
        mantissa.point + exponent, -WrittenDecimal::exponentLimit, WrittenDecimal::exponentLimit);
    return written;
}

// 0 to 35, or -1 for a character that is no digit in any base.
int digitValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// The base that a letter after "&" names, or 0 for any other character.
int baseNamedBy(char letter) {
    switch (letter) {
    case 'B':
    case 'b': return 2;
    case 'H':
    case 'h': return 16;
    case 'O':
    case 'o':
    case 'Q':
    case 'q': return 8;
    default: return 0;
    }
}

// The text from the "&" on.
NumberRead readBasedInteger(std::string_view text) {
    std::string_view rest = text.substr(1);
    int base = rest.empty() ? 0 : baseNamedBy(rest.front());
    if (base != 0)
        rest.remove_prefix(1);
    else
        base = 8; // without a letter the digits are octal
    std::uint32_t value = 0;
    bool digitSeen = false;
    bool beyondSixteenBits = false;
    for (; !rest.empty(); rest.remove_prefix(1)) {
        const int digit = digitValue(rest.front());
        if (digit < 0 || digit >= base)
            break;
        digitSeen = true;
        // The digits after the overflow still belong to the number.
        if (beyondSixteenBits)
            continue;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        beyondSixteenBits = value > 0xFFFF;
    }
    if (!digitSeen)
        return {};
    const std::size_t length = text.size() - rest.size();
    if (beyondSixteenBits)
        return {0, length};
    // The 16 bits are a two's complement integer.
    const long signedValue = value >= 0x8000 ? static_cast<long>(value) - 0x10000 : value;
    return {static_cast<ExtendedReal>(signedValue), length};
}

} // namespace

DecimalRead readDecimalNumber(std::string_view text) {
    std::string_view rest = text;
    const bool negative = readSign(rest);
    const Mantissa mantissa = readMantissa(rest);
    // Applied to zero as well, so a lone "-" reads as negative zero.
    const auto withSign = [negative](ExtendedReal magnitude) {
        return negative ? -magnitude : magnitude;
    };
    // No digits: no number, and zero, whatever follows.
    if (!mantissa.digitSeen)
        return {{withSign(0), 0}, writtenOf(negative, {}, 0)};
    const std::int64_t exponent = readExponent(rest);
    // Only zeros: zero, whatever the exponent.
    const ExtendedReal magnitude = mantissa.digits > 0 ? magnitudeOf(mantissa, exponent) : 0;
    return {{withSign(magnitude), text.size() - rest.size()},
            writtenOf(negative, mantissa, exponent)};
}

NumberRead readLeadingNumber(std::string_view entry) {
    const std::size_t blanks = countBlanks(entry);
    const std::string_view text = entry.substr(blanks);
    const NumberRead number =
        !text.empty() && text.front() == '&' ? readBasedInteger(text) : readDecimalNumber(text);
    // Blanks alone are no number.
    if (number.length == 0)
        return number;
    return {number.value, blanks + number.length};
}
