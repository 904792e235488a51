/*
 * Turns the argument vector into one Invocation and prints nothing itself: help, version and
 * refusal texts are carried back as strings in the result. The first word after an optional
 * leading "--" decides the outcome, tried in turn as no word at all, a program option, a command
 * name, and finally a refusal. A command's own arguments are handed on unread. Help is built from
 * the same command table that is searched for a match, so a listed command is also one that can be
 * called.
 */
#include "host/command_line.h"

#include "commands/command_options.h"
#include "console/printable.h"

#include <utility>

#ifndef KMITOCET_VERSION
#error "KMITOCET_VERSION comes from the CMake project version"
#endif

namespace {

// Without the check for an empty short name, an option that has none would match an empty
// argument.
bool names(const Option& option, std::string_view argument) {
    return argument == option.name || (!option.shortName.empty() && argument == option.shortName);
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

// Shares its kind with help and version; what sets it apart is text in err instead of out, and
// usageStatus.
Invocation refusal(const std::string& why) {
    Invocation refused;
    refused.kind = Invocation::Kind::Answer;
    refused.err = messageLine("", why + helpPointer(""));
    refused.status = usageStatus;
    return refused;
}

std::string helpText(TableView<const Command*> commands) {
    const std::string program(programName);
    std::string text = "Usage: " + program + "\n";
    // Seven spaces, the width of "Usage: ", keep the program name aligned on every usage line.
    for (const Command* command : commands)
        text += "       " + usageLine(*command) + "\n";
    text += "       " + program + " " + std::string(helpOption.name) + " | " +
            std::string(versionOption.name) +
            "\n"
            "\n"
            "Finds the crystal frequency at which an Atmel AT89C2051 draws the least\n"
            "average supply current, for work done at the start of each time frame\n"
            "with the processor idle until the next timer interrupt. With no\n"
            "arguments it runs the dialogue (in Czech): it asks for the speed the\n"
            "work needs and the supply voltage, then lets you check other crystals.\n"
            "The dialogue ends when you answer 1 to its last question\n"
            "(\"0 = opakuj,  1 = konec\"); Ctrl+C is a character there, not a way out.\n";
    // An empty table drops the heading and the hint about command options together.
    if (!commands.empty()) {
        text += "\nCommands:\n";
        std::vector<HelpRow> rows;
        for (const Command* command : commands)
            rows.emplace_back(std::string(command->name), command->summary);
        appendHelpRows(text, rows);
        text += "'" + calledAs("COMMAND") + " " + std::string(helpOption.name) +
                "' lists the options of a command.\n";
    }
    text += "\nOptions:\n";
    appendHelpRows(text, {optionRow(helpOption), optionRow(versionOption)});
    text += "\n" + helpEnd();
    return text;
}

// The version, then who holds the copyright and under which licence, as
// LICENSE says, and in short what the licence allows and disclaims.
std::string versionText() {
    return std::string(programName) +
           " " KMITOCET_VERSION "\n"
           "Copyright (C) 2026 kmitocet developers\n"
           "Licence: the MIT licence <https://spdx.org/licenses/MIT.html>.\n"
           "This is free software: you may use, change and pass it on, with its\n"
           "copyright and permission notice. It comes with no warranty of any kind.\n";
}

} // namespace

Invocation readCommandLine(int argc, const char* const* argv, TableView<const Command*> commands) {
    // "--" ends the program's options, as it ends a command's: what follows
    // is the command, whatever it looks like ("kmitocet -- --help" names
    // none). With nothing after it the program has no arguments, as
    // "ls --" is "ls", and runs the dialogue.
    int at = 1;
    if (argc > 1 && std::string_view(argv[1]) == "--")
        at = 2;
    // Also covers an argc of 0, so argv[at] below is always a real argument.
    if (argc <= at)
        return {};
    const std::string_view first = argv[at];
    const bool optionsEnded = at == 2;
    const bool help = !optionsEnded && names(helpOption, first);
    if (help || (!optionsEnded && names(versionOption, first))) {
        // Options are recognised only while at is 1, so first is argv[1] and argv[2] is the first
        // surplus word.
        if (argc > 2)
            return refusal("unexpected argument '" + shown(argv[2]) + "' after " +
                           std::string(first));
        return answer(help ? helpText(commands) : versionText());
    }
    for (const Command* command : commands) {
        if (command->name != first)
            continue;
        Invocation invocation;
        invocation.kind = Invocation::Kind::Command;
        invocation.command = command;
        // For "kmitocet -- x a b", argc is 5 and at is 2, so this takes argv[3] and argv[4]; with
        // nothing after the name the range is empty.
        invocation.arguments.assign(argv + at + 1, argv + argc);
        return invocation;
    }
    // The test for empty must precede front(), which is undefined on an empty view. An empty word,
    // or a dashed one after "--", is reported as a command.
    const bool option = !optionsEnded && !first.empty() && first.front() == '-';
    return refusal(std::string(option ? "unknown option '" : "unknown command '") + shown(first) +
                   "'");
}
