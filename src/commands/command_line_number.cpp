#include "commands/command_line_number.h"

#include "commands/usage_error.h"
#include "console/number_reader.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"

#include <string>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void skipSign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
}

// True when at least one digit was skipped.
bool skipDigits(std::string_view& text) {
    const std::size_t before = text.size();
    while (!text.empty() && isDigit(text.front()))
        text.remove_prefix(1);
    return text.size() != before;
}

bool isExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

bool isWholeDecimal(std::string_view text) {
    skipSign(text);
    const bool wholeDigits = skipDigits(text);
    bool fractionDigits = false;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        fractionDigits = skipDigits(text);
    }
    if (!wholeDigits && !fractionDigits)
        return false;
    if (!text.empty() && isExponentLetter(text.front())) {
        text.remove_prefix(1);
        skipSign(text);
        // The dialogue reads "5E" as 5; here a letter with no exponent is
        // more likely a slip than a number.
        if (!skipDigits(text))
            return false;
    }
    return text.empty();
}

} // namespace

std::optional<ExtendedReal> readCommandLineNumber(std::string_view argument) {
    if (!isWholeDecimal(argument))
        return std::nullopt;
    return parseNumber(argument);
}

SingleReal readStoredArgument(std::string_view argument, std::string_view what) {
    const std::optional<ExtendedReal> value = readCommandLineNumber(argument);
    if (!value)
        throw UsageError{std::string(what) + " is not a number: " + quoted(argument)};
    SingleReal stored = 0;
    storeSingle(stored, *value);
    if (pendingFault() != RunError::None) {
        clearPendingFault();
        throw UsageError{std::string(what) + " is too large: " + quoted(argument)};
    }
    return stored;
}
