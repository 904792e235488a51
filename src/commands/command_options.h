#pragma once

#include "console/printable.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The command line's options, its help and its refusals, worded one way
// for the program's own arguments (src/host/) and for each command's.

// The program's name, as its help, its version and every message name it.
inline constexpr std::string_view programName = "kmitocet";

// ---- Refusals ---------------------------------------------------------------

// Bad input on the command line: one line that says what is wrong, without
// the program's name, which messageLine puts in front, and whether the
// command's help tells how to give it instead (helpPointer follows then).
struct UsageError {
    std::string message;
    bool pointsToHelp = false;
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
    printable::appendMarked(text, argument.substr(0, most));
    text += "'";
    if (argument.size() > most)
        text += "... (" + std::to_string(argument.size()) + " characters)";
    return text;
}

// What the user typed to reach `command`: "kmitocet crystals", or
// "kmitocet" alone for the program's own arguments (an empty `command`).
std::string calledAs(std::string_view command);

// A message of `command` on standard error: "kmitocet crystals: WHAT\n".
std::string messageLine(std::string_view command, std::string_view what);

// What a refusal of an argument ends with: "; try 'kmitocet crystals --help'".
std::string helpPointer(std::string_view command);

// ---- Options ----------------------------------------------------------------

// An option, with what the help says of it: "--csv", or "--battery" with a
// value written "--battery MAH" or "--battery=MAH". Only the help, the
// program's and each command's, and the version have a short name; every
// other option is taken by its long name.
struct Option {
    std::string_view name;
    // The value's name in the help, "MAH"; empty for an option without one.
    std::string_view value;
    // One line for the help.
    std::string_view help;
    std::string_view shortName = "";
    // Whether it may be given more than once, each value adding to the
    // others; any other option given again takes its last value.
    bool repeatable = false;

    bool takesValue() const { return !value.empty(); }
};

inline constexpr Option helpOption{"--help", "", "show this help and exit", "-h"};
inline constexpr Option versionOption{"--version", "", "show the version and exit", "-V"};

// ---- Help -------------------------------------------------------------------

// A row of a help's table: what is named, and what it does.
using HelpRow = std::pair<std::string, std::string_view>;

// The rows, each named after two blanks, what each does lined up two blanks
// after the longest name and broken between words before the width of a
// terminal.
void appendHelpRows(std::string& help, const std::vector<HelpRow>& rows);

// An option's row: "-h, --help", "--baud RATE".
HelpRow optionRow(const Option& option);

// Where reports of bugs go, the project's one address for them (the
// build's KMITOCET_BUG_REPORT_URL, which the manual page names too).
extern const std::string_view bugReportAddress;

// The help's last lines: where the rest is told, and where to report.
std::string helpEnd();

// ---- A command's arguments --------------------------------------------------

// A constant table seen whole. The tables of a command are constants, not
// vectors: nothing may allocate before the dialogue's check of the memory.
template <typename Entry> class TableView {
public:
    constexpr TableView() = default;
    template <std::size_t size>
    constexpr TableView(const Entry (&table)[size]) : first(table), count(size) {}

    const Entry* begin() const { return first; }
    const Entry* end() const { return first + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Entry& operator[](std::size_t i) const { return first[i]; }

private:
    const Entry* first = nullptr;
    std::size_t count = 0;
};

// A command's arguments sorted out: the operands in order, and each option
// given with its value, if it takes one: of one given more than once the
// last, unless it is repeatable. Options may stand anywhere before a "--",
// which ends them.
struct CommandArguments {
    std::vector<std::string_view> operands;
    // A repeatable option's values in the order given.
    std::multimap<std::string_view, std::string_view> options;

    bool has(std::string_view option) const { return options.count(option) != 0; }
    std::optional<std::string_view> value(std::string_view option) const;
    std::vector<std::string_view> values(std::string_view option) const;
};

// A command beside the dialogue, `kmitocet NAME ARGUMENT...`, that answers
// at once without taking the terminal: one row of the program's table of
// commands, kept beside the command's code. The command line, the help
// and the run know of it only this; a new option is one entry in its
// table.
struct Command {
    std::string_view name;                // "crystals"
    std::string_view summary;             // one line for the program's --help
    TableView<std::string_view> operands; // "SPEED", "VOLTAGE"
    TableView<Option> options;
    // Lines for its own --help, composed when asked, as they name the
    // design's limits.
    std::string (*description)();
    // Its whole standard output for its arguments read against the above;
    // it may throw what runCommand reports (command_runner.h).
    std::string (*run)(const CommandArguments& arguments);
};

// "kmitocet crystals SPEED VOLTAGE [OPTION]...": short whatever the
// options are, since --help lists them.
std::string usageLine(const Command& command);

// The command's --help: its usage, its description, and its options lined
// up with what they do.
std::string commandHelp(const Command& command);

// The command's arguments asked for its help: the help is its whole output.
struct HelpAsked {
    std::string text;
};

// Bad input that the command's help tells how to give: `what`, to which
// the refusal adds the pointer to the help.
[[noreturn]] void refuse(const std::string& what);

// Reads the options in order: "--help" or "-h" throws HelpAsked, unless an
// option before it was refused. Throws UsageError for an option the command
// does not know, one without its value, with an empty one or with one it
// does not take, and then for fewer or more operands than named; the
// message points to the help.
CommandArguments readArguments(const std::vector<std::string_view>& arguments,
                               const Command& command);
