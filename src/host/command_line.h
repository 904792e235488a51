#pragma once

#include "runtime/outcome.h" // usageStatus, the status of a refusal

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// A command beside the dialogue, `kmitocet NAME ARGUMENT...`, that answers
// at once without taking the terminal.
struct Subcommand {
    std::string_view name;
    // The whole usage line, "kmitocet NAME ...", as --help shows it.
    std::string_view usage;
    // One line for --help.
    std::string_view summary;
    // Given the arguments after the name, writes its result to `out` and any
    // complaint to `err`, and gives the exit status.
    int (*run)(const std::vector<std::string_view>& arguments, std::ostream& out,
               std::ostream& err);
};

// The commands of this program, in the order --help lists them
// (subcommands.cpp).
const std::vector<Subcommand>& subcommands();

// What the arguments ask for, decided before anything is set up, so that
// help, the version and a refusal never touch the terminal.
struct Invocation {
    enum class Kind {
        Dialogue, // no arguments
        Answer,   // help, the version or a refusal: `out`, `err` and `status`
        Command,  // `command` with `arguments`
    };
    Kind kind = Kind::Dialogue;
    std::string out;
    std::string err;
    int status = 0;
    const Subcommand* command = nullptr;
    std::vector<std::string_view> arguments;
};

// argv as main gets it.
Invocation readCommandLine(int argc, const char* const* argv,
                           const std::vector<Subcommand>& commands);
