/*
 * Sorts the process arguments into an Invocation: none means the dialogue, a help or version
 * option a finished text, a known command name that command with the arguments after it, and
 * anything else a refusal. The first argument picks the branch. Texts and status are only stored
 * in the result; nothing is printed or run here.
 */
#include "host/command_line.h"

#include "console/printable.h"

#include <algorithm>
#include <utility>

#ifndef KMITOCET_VERSION
#error "KMITOCET_VERSION comes from the CMake project version"
#endif

namespace {

struct Option {
    std::string_view shortName;
    std::string_view longName;
    std::string_view summary;
};

constexpr Option helpOption{"-h", "--help", "show this help and exit"};
constexpr Option versionOption{"-V", "--version", "show the version and exit"};

bool names(const Option& option, std::string_view argument) {
    return argument == option.shortName || argument == option.longName;
}

// Arguments come from anywhere; one with an escape sequence in it must not
// reach the terminal as one.
std::string shown(std::string_view argument) {
    std::string text;
    printable::appendMarked(text, argument);
    return text;
}

Invocation answer(std::string out) {
    Invocation invocation;
    invocation.kind = Invocation::Kind::Answer;
    invocation.out = std::move(out);
    return invocation;
}

// A refusal is an Answer too, but with its text in err and usageStatus as status. The reason is
// inserted as it stands, so callers pass unknown argument text through shown first.
Invocation refusal(const std::string& why) {
    Invocation refused;
    refused.kind = Invocation::Kind::Answer;
    refused.err = "kmitocet: " + why + "; try 'kmitocet --help'\n";
    refused.status = usageStatus;
    return refused;
}

// Names in one column, summaries lined up in the next.
void appendTable(std::string& text, const std::vector<std::pair<std::string, std::string>>& rows) {
    // The width is the longest name's, and two more blanks part the columns: beside "-V,
    // --version" (13 characters), "-h, --help" (10) is followed by 13 - 10 + 2 = 5 blanks. No name
    // exceeds the width, so the unsigned subtraction cannot wrap.
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    for (const auto& [name, summary] : rows)
        text += "  " + name + std::string(width - name.size() + 2, ' ') + summary + "\n";
}

std::string helpText(const std::vector<Subcommand>& commands) {
    std::string text = "Usage: kmitocet\n";
    for (const Subcommand& command : commands)
        text += "       " + std::string(command.usage) + "\n";
    text += "       kmitocet --help | --version\n"
            "\n"
            "Finds the crystal frequency at which an Atmel AT89C2051 draws the least\n"
            "average supply current, for work done at the start of each time frame\n"
            "with the processor idle until the next timer interrupt. With no\n"
            "arguments it runs the dialogue (in Czech): it asks for the speed the\n"
            "work needs and the supply voltage, then lets you check other crystals.\n"
            "The dialogue ends when you answer 1 to its last question\n"
            "(\"0 = opakuj,  1 = konec\"); Ctrl+C is a character there, not a way out.\n";
    if (!commands.empty()) {
        text += "\nCommands:\n";
        std::vector<std::pair<std::string, std::string>> rows;
        for (const Subcommand& command : commands)
            rows.emplace_back(std::string(command.name), std::string(command.summary));
        appendTable(text, rows);
        text += "'kmitocet COMMAND --help' lists the options of a command.\n";
    }
    text += "\nOptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Option& option : {helpOption, versionOption})
        rows.emplace_back(std::string(option.shortName) + ", " + std::string(option.longName),
                          std::string(option.summary));
    appendTable(text, rows);
    text += "\nThe manual page kmitocet(1) tells the rest.\n";
    return text;
}

} // namespace

Invocation readCommandLine(int argc, const char* const* argv,
                           const std::vector<Subcommand>& commands) {
    // Also covers an argc of 0, where there is no argv[1] to read.
    if (argc <= 1)
        return {};
    const std::string_view first = argv[1];
    const bool help = names(helpOption, first);
    if (help || names(versionOption, first)) {
        if (argc > 2)
            return refusal("unexpected argument '" + shown(argv[2]) + "' after " +
                           std::string(first));
        return answer(help ? helpText(commands) : "kmitocet " KMITOCET_VERSION "\n");
    }
    for (const Subcommand& command : commands) {
        if (command.name != first)
            continue;
        Invocation invocation;
        invocation.kind = Invocation::Kind::Command;
        // Points into the caller's vector, and the arguments view argv's own strings, so both must
        // outlive the Invocation and the vector must not reallocate meanwhile.
        invocation.command = &command;
        // Starts after the command's name; with argc 2 the range is empty. A --help here is left
        // for the command itself.
        invocation.arguments.assign(argv + 2, argv + argc);
        return invocation;
    }
    // An empty argument has no front to look at, so it is reported as an unknown command.
    const bool option = !first.empty() && first.front() == '-';
    return refusal(std::string(option ? "unknown option '" : "unknown command '") + shown(first) +
                   "'");
}
