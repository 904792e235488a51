#include "console/number_format.h"

#include "console/decimal_scaling.h"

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

char* putDigits(char* at, const char* digits, int count) {
    for (int i = 0; i < count; ++i)
        *at++ = digits[i];
    return at;
}

char* putZeros(char* at, int count) {
    for (int i = 0; i < count; ++i)
        *at++ = '0';
    return at;
}

// An exponent has one to four digits.
char* putExponent(char* at, int value) {
    char reversed[4];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *at++ = reversed[--count];
    return at;
}

} // namespace

NumberText formatNumberText(ExtendedReal value) {
    NumberText text;
    char* const start = text.chars_.data();
    char* at = start;
    if (value == 0) {
        *at++ = ' ';
        *at++ = '0';
        *at++ = ' ';
        text.size_ = static_cast<std::size_t>(at - start);
        return text;
    }
    const bool negative = value < 0;
    const decimal_scaling::SevenDigits rounded =
        decimal_scaling::roundToSevenDigits(negative ? -value : value);

    // 0.d1d2...dn x 10^e, trailing zeros dropped.
    char d[8];
    const std::uint32_t digits = rounded.digits;
    d[0] = static_cast<char>('0' + digits / 1000000);
    const std::uint32_t rest = digits % 1000000;
    putPair(d + 1, rest / 10000);
    putPair(d + 3, rest / 100 % 100);
    putPair(d + 5, rest % 100);
    int n = shownDigits;
    while (d[n - 1] == '0')
        --n;
    const int e = rounded.exponent + 1;

    *at++ = negative ? '-' : ' ';
    if (e > shownDigits || n - e > shownDigits) {
        *at++ = d[0];
        if (n > 1) {
            *at++ = '.';
            at = putDigits(at, d + 1, n - 1);
        }
        *at++ = 'E';
        *at++ = e > shownDigits ? '+' : '-';
        at = putExponent(at, e > shownDigits ? e - 1 : 1 - e);
    } else if (e >= n) {
        at = putDigits(at, d, n);
        at = putZeros(at, e - n);
    } else if (e > 0) {
        at = putDigits(at, d, e);
        *at++ = '.';
        at = putDigits(at, d + e, n - e);
    } else {
        *at++ = '.';
        at = putZeros(at, -e);
        at = putDigits(at, d, n);
    }
    *at++ = ' ';
    text.size_ = static_cast<std::size_t>(at - start);
    return text;
}
