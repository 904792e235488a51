/*
 * Sorts a command's arguments in one pass into operands and options, then checks the number of
 * operands; the first problem found throws UsageError. The result holds views, not copies, so the
 * argument texts and the option names must outlive it.
 */
#include "commands/command_arguments.h"

#include "commands/usage_error.h"

#include <string>

namespace {

// "-5" and "-.5" are numbers, so only a dash before a letter or a second
// dash starts an option.
bool isOption(std::string_view argument) {
    // An empty argument and a lone "-" are therefore operands.
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    const char next = argument[1];
    return next == '-' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
}

// The pointer returned leads into the caller's list and is valid only as long as that list is.
const KnownOption* find(std::initializer_list<KnownOption> options, std::string_view name) {
    for (const KnownOption& option : options)
        if (option.name == name)
            return &option;
    return nullptr;
}

} // namespace

// An option given without taking a value yields an empty view, while nullopt means it was not
// given at all.
std::optional<std::string_view> CommandArguments::value(std::string_view option) const {
    const auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

CommandArguments readArguments(const std::vector<std::string_view>& arguments,
                               std::initializer_list<KnownOption> options,
                               std::initializer_list<std::string_view> operandNames,
                               std::string_view usage) {
    // Always throws, and the code after each call relies on that: option is dereferenced below
    // without another null check.
    const auto fail = [usage](const std::string& what) {
        throw UsageError{what + " (usage: " + std::string(usage) + ")"};
    };
    CommandArguments read;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // "--" ends the options, as everywhere: what follows is an operand
        // whatever it looks like.
        if (argument == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !isOption(argument)) {
            read.operands.push_back(argument);
            continue;
        }
        const KnownOption* option = find(options, argument);
        if (option == nullptr)
            fail("unknown option " + quoted(argument));
        if (read.has(option->name))
            fail(std::string(option->name) + " is given twice");
        std::string_view value;
        if (option->takesValue) {
            if (i + 1 == arguments.size())
                fail(std::string(option->name) + " needs a value");
            // The next argument is the value whatever it looks like, so "-5", "--csv" or even "--"
            // is taken here. Advancing i keeps it from being read again as an argument of its own.
            value = arguments[++i];
        }
        read.options.emplace(option->name, value);
    }
    // The number of operands read is also the index of the first one missing: with two names and
    // one operand, index 1 names the second.
    if (read.operands.size() < operandNames.size())
        fail("missing " + std::string(operandNames.begin()[read.operands.size()]));
    if (read.operands.size() > operandNames.size())
        fail("unexpected argument " + quoted(read.operands[operandNames.size()]));
    return read;
}
