#pragma once

#include <string>
#include <string_view>

// Bad input on the command line: one line that says what is wrong, without
// the program's name, which the command puts in front.
struct UsageError {
    std::string message;
};

// The most of an argument a message quotes: enough to recognise it, and
// the line stays readable however long the argument was.
inline constexpr std::size_t quotedLength = 40;

// An argument as a message shows it: in quotes, with every byte outside
// printable ASCII shown as "?", so the message stays one line; one longer
// than `most` by its first characters and its length: '1111...'...
// (100000 characters).
inline std::string quoted(std::string_view argument, std::size_t most = quotedLength) {
    std::string text = "'";
    for (const char c : argument.substr(0, most))
        text += c >= ' ' && c <= '~' ? c : '?';
    text += "'";
    if (argument.size() > most)
        text += "... (" + std::to_string(argument.size()) + " characters)";
    return text;
}
