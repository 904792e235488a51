/*
 * Reads arguments as decimal numbers, accepting only those that are a number from end to end, and
 * narrows them to singles with a UsageError on failure.
 */
#include "commands/command_line_number.h"

#include "commands/usage_error.h"
#include "console/number_reader.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"

#include <string>

std::optional<ExtendedReal> readCommandLineNumber(std::string_view argument) {
    const NumberRead number = readDecimalNumber(argument);
    // Length 0 needs its own test, since an empty argument also has size 0 and would pass the
    // comparison.
    if (number.length == 0 || number.length != argument.size())
        return std::nullopt;
    return number.value;
}

SingleReal readStoredArgument(std::string_view argument, std::string_view what) {
    const std::optional<ExtendedReal> value = readCommandLineNumber(argument);
    if (!value)
        throw UsageError{std::string(what) + " is not a number: " + quoted(argument)};
    SingleReal stored = 0;
    storeSingle(stored, *value);
    // An overflow shows only as a pending fault, so none may be pending on entry or this argument
    // would be blamed for it. It is cleared before the throw so that no later check finds it.
    if (pendingFault() != RunError::None) {
        clearPendingFault();
        throw UsageError{std::string(what) + " is too large: " + quoted(argument)};
    }
    return stored;
}
