#include "console/number_format.h"

#include "console/decimal_scaling.h"

#include <cstring>

namespace {

constexpr int shownDigits = 7;

// "00" to "99", two digits at a time.
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

void putPair(char* at, std::uint32_t pair) {
    at[0] = digitPairs[2 * pair];
    at[1] = digitPairs[2 * pair + 1];
}

// The seven digits of a number from 10^6 to 10^7 - 1 as the bytes of a
// word, the first lowest, the eighth byte 0. Worked out in the word itself:
// as eight digits, split into halves of four in its two 32-bit lanes, each
// half into pairs in 16-bit lanes and each pair into digits in bytes, by
// multiplying with reciprocals that are exact for these ranges (x / 100 is
// x * 5243 >> 19 below 43,699, x / 10 is x * 103 >> 10 below 179) and whose
// products stay inside their lanes; the leading 0 is then shifted out.
std::uint64_t digitBytes(std::uint32_t digits) {
    const std::uint64_t high = digits / 10000;
    std::uint64_t lanes = high | (digits - 10000 * high) << 32;
    const std::uint64_t hundreds = (lanes * 5243 >> 19) & 0x0000007F0000007Fu;
    lanes = hundreds | (lanes - 100 * hundreds) << 16;
    const std::uint64_t tens = (lanes * 103 >> 10) & 0x000F000F000F000Fu;
    lanes = tens | (lanes - 10 * tens) << 8;
    return (lanes | 0x3030303030303030u) >> 8;
}

// Up to seven digits or zeros; eight bytes always go in, so the text has
// room for them past its last character (see NumberText::capacity). The
// digits are the bytes of a word from `first` on, kept in a register: put
// there in pieces and read back whole, they would wait for the pieces.
char* putDigits(char* at, std::uint64_t digits, int first, int count) {
    const std::uint64_t from = digits >> (8 * first);
    std::memcpy(at, &from, 8);
    return at + count;
}

char* putZeros(char* at, int count) {
    std::memcpy(at, "00000000", 8);
    return at + count;
}

// An exponent has one to four digits.
char* putExponent(char* at, std::uint32_t value) {
    if (value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    if (value < 100) {
        putPair(at, value);
        return at + 2;
    }
    if (value < 1000) {
        *at = static_cast<char>('0' + value / 100);
        putPair(at + 1, value % 100);
        return at + 3;
    }
    putPair(at, value / 100);
    putPair(at + 2, value % 100);
    return at + 4;
}

char* putZero(char* at) {
    at[0] = ' ';
    at[1] = '0';
    at[2] = ' ';
    return at + 3;
}

// Inlined into each entry, so that the digits reach it in registers and
// each number is one call: this is half the work of a trace line.
[[gnu::always_inline]] inline char* putNumber(char* at, bool negative,
                                              decimal_scaling::SevenDigits rounded) {
    // 0.d1d2...dn x 10^e, trailing zeros dropped: d1 the lowest byte of d.
    const std::uint64_t d = digitBytes(rounded.digits);
    // The digits that are not '0' end at the highest byte left set here;
    // d1 is never '0'.
    const std::uint64_t notZeros = d ^ 0x30303030303030u;
    const int n = (64 - __builtin_clzll(notZeros) + 7) / 8;
    const int e = rounded.exponent + 1;

    *at++ = negative ? '-' : ' ';
    if (e > shownDigits || n - e > shownDigits) {
        *at++ = static_cast<char>(d);
        if (n > 1) {
            *at++ = '.';
            at = putDigits(at, d, 1, n - 1);
        }
        *at++ = 'E';
        *at++ = e > shownDigits ? '+' : '-';
        at = putExponent(at, static_cast<std::uint32_t>(e > shownDigits ? e - 1 : 1 - e));
    } else if (e >= n) {
        at = putDigits(at, d, 0, n);
        at = putZeros(at, e - n);
    } else if (e > 0) {
        at = putDigits(at, d, 0, e);
        *at++ = '.';
        at = putDigits(at, d, e, n - e);
    } else {
        *at++ = '.';
        at = putZeros(at, -e);
        at = putDigits(at, d, 0, n);
    }
    *at++ = ' ';
    return at;
}

} // namespace

char* formatNumberInto(char* at, ExtendedReal value) {
    if (value == 0)
        return putZero(at);
    const bool negative = value < 0;
    return putNumber(at, negative, decimal_scaling::roundToSevenDigits(negative ? -value : value));
}

char* formatNumberInto(char* at, SingleReal value) {
    if (value == 0)
        return putZero(at);
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return putNumber(
        at, (bits >> 31) != 0,
        decimal_scaling::roundToSevenDigits(decimal_scaling::decomposeSingle(bits & 0x7FFFFFFFu)));
}

NumberText formatNumberText(ExtendedReal value) {
    NumberText text;
    char* const start = text.chars_.data();
    text.size_ = static_cast<std::size_t>(formatNumberInto(start, value) - start);
    return text;
}
