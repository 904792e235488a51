#include "commands/command_runner.h"

#include "commands/output_file.h"
#include "console/number_reader.h"
#include "runtime/outcome.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

// ---- Arguments --------------------------------------------------------------

namespace {

// The width the help keeps to: the terminal's, as the program's own --help.
constexpr std::size_t helpWidth = 80;

constexpr KnownOption helpOption{"--help", "", "show this help and exit"};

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

const KnownOption* find(TableView<KnownOption> options, std::string_view name) {
    for (const KnownOption& option : options)
        if (option.name == name)
            return &option;
    return nullptr;
}

std::string shownName(const KnownOption& option) {
    std::string name(option.name);
    if (option.takesValue())
        name += " " + std::string(option.value);
    return name;
}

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

std::string usageLine(const CommandSyntax& syntax) {
    std::string line = "kmitocet " + std::string(syntax.name);
    for (const std::string_view operand : syntax.operandNames)
        line += " " + std::string(operand);
    if (syntax.options.size() != 0)
        line += " [OPTION]...";
    return line;
}

std::string commandHelp(const CommandSyntax& syntax) {
    std::string help =
        "Usage: " + usageLine(syntax) + "\n\n" + syntax.description() + "\nOptions:\n";
    std::vector<const KnownOption*> rows;
    for (const KnownOption& option : syntax.options)
        rows.push_back(&option);
    rows.push_back(&helpOption);
    std::size_t width = 0;
    for (const KnownOption* option : rows)
        width = std::max(width, shownName(*option).size());
    for (const KnownOption* option : rows) {
        const std::string name = shownName(*option);
        help += "  " + name + std::string(width - name.size() + 2, ' ');
        appendWrapped(help, option->help, width + 4);
    }
    help += "\nA value may also be joined to its option by \"=\", as in --name=value.\n"
            "The manual page kmitocet(1) tells the rest.\n";
    return help;
}

std::optional<std::string_view> CommandArguments::value(std::string_view option) const {
    const auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

void refuse(const CommandSyntax& syntax, const std::string& what) {
    throw UsageError{what + "; try 'kmitocet " + std::string(syntax.name) + " --help'"};
}

CommandArguments readArguments(const std::vector<std::string_view>& arguments,
                               const CommandSyntax& syntax) {
    const auto fail = [&syntax](const std::string& what) { refuse(syntax, what); };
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
        const KnownOption* option =
            name == helpOption.name ? &helpOption : find(syntax.options, name);
        if (option == nullptr)
            fail("unknown option " + quoted(argument));
        if (joined && !option->takesValue())
            fail(std::string(option->name) + " takes no value: " + quoted(argument));
        if (option == &helpOption)
            throw HelpAsked{commandHelp(syntax)};
        if (read.has(option->name))
            fail(std::string(option->name) + " is given twice");
        std::string_view value;
        if (option->takesValue()) {
            if (joined)
                value = argument.substr(equals + 1);
            else if (i + 1 == arguments.size())
                fail(std::string(option->name) + " needs a value");
            else
                value = arguments[++i];
            // No option of a command means anything by an empty value, and
            // an empty file name is no file.
            if (value.empty())
                fail(std::string(option->name) + " has an empty value");
        }
        read.options.emplace(option->name, value);
    }
    if (read.operands.size() < syntax.operandNames.size())
        fail("missing " + std::string(syntax.operandNames[read.operands.size()]));
    if (read.operands.size() > syntax.operandNames.size())
        fail("unexpected argument " + quoted(read.operands[syntax.operandNames.size()]));
    return read;
}

// ---- Numbers ----------------------------------------------------------------

std::optional<ExtendedReal> readCommandLineNumber(std::string_view argument) {
    const NumberRead number = readDecimalNumber(argument);
    if (number.length == 0 || number.length != argument.size())
        return std::nullopt;
    return number.value;
}

int writtenSign(std::string_view number) {
    const int sign = !number.empty() && number.front() == '-' ? -1 : 1;
    // Up to the exponent's letter: a digit other than 0 there makes the
    // number other than zero, whatever the exponent.
    for (const char c : number) {
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
            break;
        if (c >= '1' && c <= '9')
            return sign;
    }
    return 0;
}

SingleReal readStoredArgument(std::string_view argument, std::string_view what) {
    const std::optional<ExtendedReal> value = readCommandLineNumber(argument);
    if (!value)
        throw UsageError{std::string(what) + " is not a number: " + quoted(argument)};
    SingleReal stored = 0;
    storeSingle(stored, *value);
    if (pendingFault() != RunError::None) {
        clearPendingFault();
        throw UsageError{std::string(what) + " is too large: " + quoted(argument)};
    }
    return stored;
}

// ---- Running ----------------------------------------------------------------

namespace {

int fail(std::string_view name, std::ostream& err, const std::string& message, int status) {
    err << "kmitocet " << name << ": " << message << '\n' << std::flush;
    return status;
}

} // namespace

int runCommand(std::string_view name, std::ostream& out, std::ostream& err,
               const std::function<std::string()>& body) {
    // The program-start step: no fault from before counts.
    clearPendingFault();
    std::string text;
    try {
        text = body();
    } catch (const HelpAsked& asked) {
        text = asked.text;
    } catch (const UsageError& error) {
        return fail(name, err, error.message, usageStatus);
    } catch (const FileNotWritten& error) {
        return fail(name, err, error.message, fileNotWrittenStatus);
    } catch (const ModelFault& fault) {
        return fail(name, err, runErrorReport(fault.error, fault.position),
                    static_cast<int>(fault.error));
    }
    // The program's standard output writes through C's stdout, whose
    // failed write leaves errno saying why, as coreutils' close_stdout
    // relies on. A reader that went away is no failure: the dialogue and
    // --help end quietly then too.
    errno = 0;
    out << text << std::flush;
    if (out)
        return 0;
    const int error = errno;
    if (error == EPIPE)
        return 0;
    const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : "";
    return fail(name, err, "cannot write the output" + reason, outputFailedStatus);
}
