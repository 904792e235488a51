#pragma once

#include "commands/command_options.h"
#include "runtime/outcome.h" // usageStatus, the status of a refusal

#include <string>
#include <string_view>
#include <vector>

// What the arguments ask for, decided before anything is set up, so that
// help, the version and a refusal never touch the terminal.
struct Invocation {
    enum class Kind {
        Dialogue, // no arguments, or "--" alone
        Answer,   // help, the version or a refusal: `out`, `err` and `status`
        Command,  // `command` with `arguments`
    };
    Kind kind = Kind::Dialogue;
    std::string out;
    std::string err;
    int status = 0;
    const Command* command = nullptr;
    std::vector<std::string_view> arguments;
};

// argv as main gets it, and the program's table of commands beside the
// dialogue, in the order --help lists them.
Invocation readCommandLine(int argc, const char* const* argv, TableView<const Command*> commands);
