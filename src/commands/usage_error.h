#pragma once

#include <string>
#include <string_view>

// Bad input on the command line: one line that says what is wrong, without
// the program's name, which the command puts in front.
struct UsageError {
    std::string message;
};

// An argument as a message shows it: in quotes, with every byte outside
// printable ASCII shown as "?", so the message stays one line.
inline std::string quoted(std::string_view argument) {
    std::string text = "'";
    for (const char c : argument)
        text += c >= ' ' && c <= '~' ? c : '?';
    return text + "'";
}
