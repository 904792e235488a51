#pragma once

#include "console/printable.h"
#include "model/check_points.h"
#include "runtime/extended_real.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// How a command reads its command line and runs: its refusals, its
// arguments, its numbers, its check points, and the one place that turns
// its result or failure into output and an exit status.

// ---- Refusals ---------------------------------------------------------------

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
    printable::appendMarked(text, argument.substr(0, most));
    text += "'";
    if (argument.size() > most)
        text += "... (" + std::to_string(argument.size()) + " characters)";
    return text;
}

// ---- Arguments --------------------------------------------------------------

// An option a command knows, with what its help says of it: "--csv", or
// "--battery" with a value written "--battery MAH" or "--battery=MAH".
struct KnownOption {
    std::string_view name;
    // The value's name in the help, "MAH"; empty for an option without one.
    std::string_view value;
    // One line for the command's --help.
    std::string_view help;

    bool takesValue() const { return !value.empty(); }
};

// A constant table seen whole. The tables of a command are constants, not
// vectors: nothing may allocate before the dialogue's check of the memory.
template <typename Entry> class TableView {
public:
    template <std::size_t size>
    constexpr TableView(const Entry (&table)[size]) : first(table), count(size) {}

    const Entry* begin() const { return first; }
    const Entry* end() const { return first + count; }
    std::size_t size() const { return count; }
    const Entry& operator[](std::size_t i) const { return first[i]; }

private:
    const Entry* first;
    std::size_t count;
};

// All that the command line and the help know of a command, in tables each
// command keeps beside its code: a new option is one entry in its table.
struct CommandSyntax {
    std::string_view name;                    // "crystals"
    TableView<std::string_view> operandNames; // "SPEED", "VOLTAGE"
    // Lines for --help, composed when asked, as they name the design's
    // limits.
    std::string (*description)();
    TableView<KnownOption> options;
};

// "kmitocet crystals SPEED VOLTAGE [OPTION]...": short whatever the
// options are, since --help lists them.
std::string usageLine(const CommandSyntax& syntax);

// The command's --help: its usage, its description, and its options lined
// up with what they do.
std::string commandHelp(const CommandSyntax& syntax);

// The command's arguments asked for its help: the help is its whole output.
struct HelpAsked {
    std::string text;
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

// Bad input of the command: `what` with the pointer to its help.
[[noreturn]] void refuse(const CommandSyntax& syntax, const std::string& what);

// Reads the options in order: "--help" throws HelpAsked, unless an option
// before it was refused. Throws UsageError for an option the command does
// not know, one given twice, without its value, with an empty one or with
// one it does not take, and then for fewer or more operands than named;
// the message points to the help.
CommandArguments readArguments(const std::vector<std::string_view>& arguments,
                               const CommandSyntax& syntax);

// ---- Numbers ----------------------------------------------------------------

// The value of an argument that is wholly one decimal number, read as the
// dialogue reads an entry: a sign, digits with an optional point, an optional
// exponent after E or D. Any other argument has none: "11,0592" is refused
// instead of read as 11, and so is "5E", where the dialogue reads the 5 and
// leaves the letter. Blanks and based integers are not taken.
std::optional<ExtendedReal> readCommandLineNumber(std::string_view argument);

// The sign of the number an argument that is wholly one writes: -1, 0 or 1,
// read off its digits. Its value cannot tell: a magnitude below the least
// the formats hold reads as a zero, and "-1E-5000" would pass for "-0",
// "1E-300" for "0".
int writtenSign(std::string_view number);

// The argument stored as a single, as the dialogue stores an entry. Throws
// UsageError, naming the argument as `what`, for an argument that is not
// wholly a number or lies beyond the single range.
SingleReal readStoredArgument(std::string_view argument, std::string_view what);

// ---- Check points -----------------------------------------------------------

// A fault the model met, and the position at which the dialogue would
// report it.
struct ModelFault {
    RunError error;
    int position;
};

// The model's check points for a command: stores as the dialogue stores,
// and the first fault found throws a ModelFault, since a command has no
// screen to report it on.
class CommandCheckPoints final : public CheckPoints {
private:
    void checkPointReached(int position) override {
        const RunError fault = pendingFault();
        clearPendingFault();
        throw ModelFault{fault, position};
    }
};

// ---- Running ----------------------------------------------------------------

// Runs the command `name`: `body` returns its whole standard output, or
// its help as HelpAsked, which is written only once all of it is there, so
// a failure leaves nothing on `out`. Each way it fails is one line on `err` and an exit status: 2
// for bad input, 1 for a file not written, the error's number for a fault the model met (as the
// dialogue's report), 3 when `out` cannot be written, with the reason errno gives; a closed pipe on
// `out` is a quiet end.
int runCommand(std::string_view name, std::ostream& out, std::ostream& err,
               const std::function<std::string()>& body);
