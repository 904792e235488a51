#pragma once

#include "commands/command_runner.h"
#include "commands/crystals_command.h"
#include "commands/curve_command.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// A command run in-process, as the program's command line would run it.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

inline CommandRun runCommandLine(const Command& command,
                                 const std::vector<std::string_view>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCommand(command, arguments, out, err);
    return {status, out.str(), err.str()};
}
