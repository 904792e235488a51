#include "console/number_reader.h"

#include <algorithm>
#include <cstdint>

namespace {

// Only the first 18 digits are kept, so they always fit the integer.
constexpr long long keptDigits = 18;

// 10^4932 is the largest power of ten the extended range holds.
constexpr int largestDecimalExponent = 4932;

struct Mantissa {
    std::uint64_t leading = 0; // the kept digits as an integer
    long long digits = 0;      // significant digits seen, kept or not
    long long point = 0;       // place of the point, counted in significant digits
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void skipBlanks(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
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
        ++mantissa.digits;
    }
    if (!pointSeen)
        mantissa.point = mantissa.digits;
    return mantissa;
}

int readExponent(std::string_view& text) {
    if (text.empty())
        return 0;
    const char letter = text.front();
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd')
        return 0;
    text.remove_prefix(1);
    const bool negative = readSign(text);
    int magnitude = 0;
    for (; !text.empty() && isDigit(text.front()); text.remove_prefix(1))
        magnitude = std::min(magnitude * 10 + (text.front() - '0'), 9999);
    return negative ? -magnitude : magnitude;
}

// Built from a few rounded constants rather than rounded once, so above 10^27
// the power can be an ulp or so off the nearest value; entered numbers depend
// on exactly these roundings.
ExtendedReal powerOfTen(int exponent) {
    static const ExtendedReal exactPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // Nearest extended values of 10^(8 * 2^i), as the fields of the 80-bit
    // format, so that every host starts from the same constants.
    static const ExtendedReal binaryPowers[] = {
        ExtendedReal::fromBits({0xBEBC200000000000u, 0x4019}), // 10^8
        ExtendedReal::fromBits({0x8E1BC9BF04000000u, 0x4034}), // 10^16
        ExtendedReal::fromBits({0x9DC5ADA82B70B59Eu, 0x4069}), // 10^32
        ExtendedReal::fromBits({0xC2781F49FFCFA6D5u, 0x40D3}), // 10^64
        ExtendedReal::fromBits({0x93BA47C980E98CE0u, 0x41A8}), // 10^128
        ExtendedReal::fromBits({0xAA7EEBFB9DF9DE8Eu, 0x4351}), // 10^256
        ExtendedReal::fromBits({0xE319A0AEA60E91C7u, 0x46A3}), // 10^512
        ExtendedReal::fromBits({0xC976758681750C17u, 0x4D48}), // 10^1024
        ExtendedReal::fromBits({0x9E8B3B5DC53D5DE5u, 0x5A92}), // 10^2048
        ExtendedReal::fromBits({0xC46052028A20979Bu, 0x7525}), // 10^4096
    };
    // The exponent stays below 8192, so 10^4096, the last factor taken, is
    // the highest the table needs.
    ExtendedReal power = exactPowers[exponent % 8];
    for (int i = 0, bits = exponent / 8; bits != 0; ++i, bits >>= 1)
        if (bits & 1)
            power = power * binaryPowers[i];
    return power;
}

ExtendedReal magnitudeOf(const Mantissa& mantissa, int exponent) {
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
        return leading * powerOfTen(static_cast<int>(scale));
    return leading / powerOfTen(static_cast<int>(-scale));
}

ExtendedReal readDecimal(std::string_view text) {
    const bool negative = readSign(text);
    const Mantissa mantissa = readMantissa(text);
    // No digits, or only zeros: zero, whatever exponent follows.
    ExtendedReal magnitude = 0;
    if (mantissa.digits > 0)
        magnitude = magnitudeOf(mantissa, readExponent(text));
    // Applied to zero as well, so a lone "-" reads as negative zero.
    return negative ? -magnitude : magnitude;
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

// The text after the "&".
ExtendedReal readBasedInteger(std::string_view text) {
    int base = text.empty() ? 0 : baseNamedBy(text.front());
    if (base != 0)
        text.remove_prefix(1);
    else
        base = 8; // without a letter the digits are octal
    std::uint32_t value = 0;
    for (; !text.empty(); text.remove_prefix(1)) {
        const int digit = digitValue(text.front());
        if (digit < 0 || digit >= base)
            break;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (value > 0xFFFF)
            return 0;
    }
    // The 16 bits are a two's complement integer.
    const long signedValue = value >= 0x8000 ? static_cast<long>(value) - 0x10000 : value;
    return static_cast<ExtendedReal>(signedValue);
}

} // namespace

ExtendedReal parseNumber(std::string_view entry) {
    skipBlanks(entry);
    if (!entry.empty() && entry.front() == '&')
        return readBasedInteger(entry.substr(1));
    return readDecimal(entry);
}
