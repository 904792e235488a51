#include "commands/frame_length.h"

#include "commands/command_runner.h"

#include <string>

namespace {

constexpr int picosecondDigits = 9; // of a millisecond
constexpr int longestFrameDigits = 14;
// An exponent this large already puts any argument a command line can
// hold far outside the frame's range; counting on would only overflow.
constexpr std::int64_t exponentCap = 1'000'000'000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number d1 d2 ... dn x 10^scale picoseconds, with d1 and dn not 0 (no
// digits for zero).
struct DecimalValue {
    bool negative = false;
    std::string digits;
    std::int64_t scale = 0;
};

// The argument has already been found to be wholly a number.
DecimalValue decimalValue(std::string_view text) {
    DecimalValue value;
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-')
        value.negative = text[at++] == '-';
    std::int64_t fractionDigits = 0;
    bool inFraction = false;
    for (; at < text.size() && (isDigit(text[at]) || text[at] == '.'); ++at) {
        if (text[at] == '.') {
            inFraction = true;
            continue;
        }
        if (inFraction)
            ++fractionDigits;
        if (!value.digits.empty() || text[at] != '0')
            value.digits += text[at];
    }
    std::int64_t exponent = 0;
    if (at < text.size()) {
        ++at; // the exponent's letter
        bool negativeExponent = false;
        if (text[at] == '+' || text[at] == '-')
            negativeExponent = text[at++] == '-';
        for (; at < text.size(); ++at)
            if (exponent < exponentCap)
                exponent = 10 * exponent + (text[at] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    value.scale = exponent - fractionDigits + picosecondDigits;
    while (!value.digits.empty() && value.digits.back() == '0') {
        value.digits.pop_back();
        ++value.scale;
    }
    return value;
}

} // namespace

FrameLength readFrameLength(std::string_view argument) {
    if (!readCommandLineNumber(argument))
        throw UsageError{"the frame is not a number: " + quoted(argument)};
    const DecimalValue value = decimalValue(argument);
    const auto length = static_cast<std::int64_t>(value.digits.size());
    const UsageError outOfRange{"the frame must be from 0.01 ms to 10000 ms: " + quoted(argument)};
    // At least 10^(length - 1 + scale) and below 10^(length + scale).
    if (value.negative || value.digits.empty() || length + value.scale > longestFrameDigits ||
        length + value.scale < 1)
        throw outOfRange;
    // The whole picoseconds, of at most 14 digits, and whether a fraction
    // of one is left (the last digit is not 0, so any dropped digit is).
    std::int64_t picoseconds = 0;
    for (std::int64_t i = 0; i < length + value.scale; ++i)
        picoseconds =
            10 * picoseconds + (i < length ? value.digits[static_cast<std::size_t>(i)] - '0' : 0);
    const bool fraction = value.scale < 0;
    if (picoseconds < shortestFrame.picoseconds || picoseconds > longestFrame.picoseconds ||
        (picoseconds == longestFrame.picoseconds && fraction))
        throw outOfRange;
    if (fraction)
        throw UsageError{"the frame is held to a picosecond, 9 decimals of a millisecond: " +
                         quoted(argument)};
    return {picoseconds};
}
