#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

// An option a command knows: "--csv", or "--battery" with the argument
// after it as its value.
struct KnownOption {
    std::string_view name;
    bool takesValue;
};

// A command's arguments sorted out: the operands in order, and each option
// given with its value, if it takes one. Options may stand anywhere before
// a "--", which ends them.
struct CommandArguments {
    std::vector<std::string_view> operands;
    std::map<std::string_view, std::string_view> options;

    bool has(std::string_view option) const { return options.count(option) != 0; }
    std::optional<std::string_view> value(std::string_view option) const;
};

// Throws UsageError for an option the command does not know, one given
// twice or without its value, and for fewer or more operands than named;
// the message ends with the usage line.
CommandArguments readArguments(const std::vector<std::string_view>& arguments,
                               std::initializer_list<KnownOption> options,
                               std::initializer_list<std::string_view> operandNames,
                               std::string_view usage);
