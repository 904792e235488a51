#include "commands/command_options.h"

#include <algorithm>
#include <cctype>

#ifndef KMITOCET_BUG_REPORT_URL
#error "KMITOCET_BUG_REPORT_URL comes from the CMake project"
#endif

const std::string_view bugReportAddress = KMITOCET_BUG_REPORT_URL;

// ---- Refusals ---------------------------------------------------------------

std::string calledAs(std::string_view command) {
    std::string name(programName);
    if (!command.empty())
        name += " " + std::string(command);
    return name;
}

std::string messageLine(std::string_view command, std::string_view what) {
    return calledAs(command) + ": " + std::string(what) + "\n";
}

std::string helpPointer(std::string_view command) {
    return "; try '" + calledAs(command) + " " + std::string(helpOption.name) + "'";
}

// ---- Help -------------------------------------------------------------------

namespace {

// The width the help keeps to: the terminal's.
constexpr std::size_t helpWidth = 80;

// `text` in lines that begin at `indent` and end before the help's width,
// broken between words; the first line's indent is already written.
void appendWrapped(std::string& help, std::string_view text, std::size_t indent) {
    std::size_t column = indent;
    bool lineStarted = false;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        if (word.empty())
            continue;
        if (lineStarted && column + 1 + word.size() > helpWidth) {
            help += "\n" + std::string(indent, ' ');
            column = indent;
            lineStarted = false;
        }
        if (lineStarted) {
            help += ' ';
            ++column;
        }
        help += word;
        column += word.size();
        lineStarted = true;
    }
    help += '\n';
}

} // namespace

void appendHelpRows(std::string& help, const std::vector<HelpRow>& rows) {
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    for (const auto& [name, text] : rows) {
        help += "  " + name + std::string(width - name.size() + 2, ' ');
        appendWrapped(help, text, width + 4);
    }
}

HelpRow optionRow(const Option& option) {
    std::string name(option.name);
    if (!option.shortName.empty())
        name = std::string(option.shortName) + ", " + name;
    if (option.takesValue())
        name += " " + std::string(option.value);
    return {name, option.help};
}

std::string helpEnd() {
    return "The manual page " + std::string(programName) +
           "(1) tells the rest.\n"
           "Report bugs at <" +
           std::string(bugReportAddress) + ">.\n";
}

// ---- A command's arguments --------------------------------------------------

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

// What a reader may well mean as a number though the program reads none:
// "-inf" is then refused as not a number, not as an unknown option.
bool namesANumberNotRead(std::string_view word) {
    for (const std::string_view name : {"inf", "infinity", "nan"})
        if (equalIgnoringCase(word, name))
            return true;
    return false;
}

// "-5", "-.5" and "-inf" are numbers, and "-" alone an operand, so only a
// second dash, or one dash before a word of letters that names no such
// number, starts an option.
bool isOption(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    const char next = argument[1];
    if (next == '-')
        return true;
    const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    return letter && !namesANumberNotRead(argument.substr(1));
}

bool names(const Option& option, std::string_view name) {
    return name == option.name || (!option.shortName.empty() && name == option.shortName);
}

const Option* find(TableView<Option> options, std::string_view name) {
    if (names(helpOption, name))
        return &helpOption;
    for (const Option& option : options)
        if (names(option, name))
            return &option;
    return nullptr;
}

} // namespace

std::string usageLine(const Command& command) {
    std::string line = calledAs(command.name);
    for (const std::string_view operand : command.operands)
        line += " " + std::string(operand);
    if (!command.options.empty())
        line += " [OPTION]...";
    return line;
}

std::string commandHelp(const Command& command) {
    std::string help =
        "Usage: " + usageLine(command) + "\n\n" + command.description() + "\nOptions:\n";
    std::vector<HelpRow> rows;
    for (const Option& option : command.options)
        rows.push_back(optionRow(option));
    rows.push_back(optionRow(helpOption));
    appendHelpRows(help, rows);
    help += "\nA value may also be joined to its option by \"=\", as in --name=value.\n"
            "A repeated option takes its last value, unless it may be given more than once.\n" +
            helpEnd();
    return help;
}

std::optional<std::string_view> CommandArguments::value(std::string_view option) const {
    const auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string_view> CommandArguments::values(std::string_view option) const {
    std::vector<std::string_view> given;
    const auto [first, last] = options.equal_range(option);
    for (auto i = first; i != last; ++i)
        given.push_back(i->second);
    return given;
}

void refuse(const std::string& what) {
    throw UsageError{what, true};
}

CommandArguments readArguments(const std::vector<std::string_view>& arguments,
                               const Command& command) {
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
        // "--battery=220" is "--battery 220", as getopt_long reads it.
        const std::size_t equals =
            argument.rfind("--", 0) == 0 ? argument.find('=') : std::string_view::npos;
        const bool joined = equals != std::string_view::npos;
        const std::string_view name = argument.substr(0, equals);
        const Option* option = find(command.options, name);
        if (option == nullptr)
            refuse("unknown option " + quoted(argument));
        if (joined && !option->takesValue())
            refuse(std::string(option->name) + " takes no value: " + quoted(argument));
        if (option == &helpOption)
            throw HelpAsked{commandHelp(command)};
        std::string_view value;
        if (option->takesValue()) {
            if (joined)
                value = argument.substr(equals + 1);
            else if (i + 1 == arguments.size())
                refuse(std::string(option->name) + " needs a value");
            else
                value = arguments[++i];
            // No option of a command means anything by an empty value, and
            // an empty file name is no file.
            if (value.empty())
                refuse(std::string(option->name) + " has an empty value");
        }
        // As getopt_long's callers do, a later value replaces an earlier
        // one, so that a script's default can be overridden by appending;
        // only the value that counts is judged, when the command reads it.
        if (!option->repeatable)
            read.options.erase(option->name);
        read.options.emplace(option->name, value);
    }
    if (read.operands.size() < command.operands.size())
        refuse("missing " + std::string(command.operands[read.operands.size()]));
    if (read.operands.size() > command.operands.size())
        refuse("unexpected argument " + quoted(read.operands[command.operands.size()]));
    return read;
}
