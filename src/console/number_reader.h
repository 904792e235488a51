#pragma once

#include "runtime/extended_real.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A number read from the start of a text: its value, and how many
// characters the number took, counted from the text's first one. Where no
// number stands there the length is 0 and the value is the 0 the dialogue
// reads then (-0 after a lone minus sign). A caller that wants the whole
// text to be a number compares the length with the text's.
struct NumberRead {
    ExtendedReal value;
    std::size_t length = 0;
};

// A decimal number as it is written, before any rounding: the sign, then
// 0.d1 d2 d3 ... x 10^exponent with d1 the first digit that is not 0. The
// first digits are kept as one integer, the rest only as whether each of
// them is 0; so a caller that needs the number exactly (a frame length, a
// sign) takes it from here and the reader's grammar is the only one. Zero,
// of either sign, has no digits.
struct WrittenDecimal {
    static constexpr int keptDigits = 18;
    // No text could hold the digits to bring a number with an exponent
    // past this back into any range, so a larger one is held at it; ten
    // times it still fits the integer, so reading on never overflows.
    static constexpr std::int64_t exponentLimit = 100'000'000'000'000'000;

    bool negative = false;
    // d1 ... dn, the first digits up to keptDigits, without the 0s that end
    // them; 0 for zero.
    std::uint64_t leading = 0;
    int leadingDigits = 0; // n
    // Every digit after dn is 0: then the number is exactly
    // leading x 10^(exponent - leadingDigits).
    bool restZero = true;
    std::int64_t exponent = 0;

    // -1, 0 or 1; 0 for zero of either sign.
    int sign() const { return leading == 0 ? 0 : negative ? -1 : 1; }

    // The magnitude in whole units of 10^-unitDigits, what is below a unit
    // dropped, and whether anything was. The caller has checked that
    // exponent + unitDigits, the whole's digits, is at most keptDigits.
    struct Whole {
        std::int64_t units;
        bool fraction;
    };
    Whole wholeUnits(std::int64_t unitDigits) const {
        Whole whole{static_cast<std::int64_t>(leading), !restZero};
        const std::int64_t scale = exponent + unitDigits - leadingDigits;
        for (std::int64_t step = scale; step > 0; --step)
            whole.units *= 10;
        for (std::int64_t step = scale; step < 0; ++step) {
            whole.fraction = whole.fraction || whole.units % 10 != 0;
            whole.units /= 10;
        }
        return whole;
    }
};

struct DecimalRead : NumberRead {
    WrittenDecimal written;
};

// The number at the start of an entry line: blanks skipped, a decimal number
// or an "&" based integer, the rest of the line ignored. The blanks before a
// number count towards its length. Never fails.
NumberRead readLeadingNumber(std::string_view entry);

// A decimal number from the first character on, as the entry line has it: a
// sign, digits with at most one point, an exponent after E or D. No blanks
// are skipped and no based integer is taken. An exponent letter without
// digits after it is no part of the number: "5E" is the number 5 and a letter.
// With the value comes the number as written; where no number stands that
// is zero, with the sign written, if any.
DecimalRead readDecimalNumber(std::string_view text);

// The value alone: text with no number at its start reads as 0.
inline ExtendedReal parseNumber(std::string_view entry) {
    return readLeadingNumber(entry).value;
}
