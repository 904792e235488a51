/*
 * Turns a command's arguments into one text, and that text, or a failure caught on the way, into
 * output and an exit status. runCommand clears the pending fault, then reads the arguments and
 * runs the command inside one try, so that a request for help and a refusal leave by the same path
 * as the command's own result. The number readers accept an argument only when the decimal reader
 * takes all of it; storing one as a single also goes through the shared pending fault.
 */
#include "commands/command_runner.h"

#include "commands/output_file.h"
#include "console/number_reader.h"
#include "runtime/outcome.h"
#include "runtime/real_arithmetic.h"

#include <cerrno>
#include <cstring>

// ---- Numbers ----------------------------------------------------------------

std::optional<ExtendedReal> readCommandLineNumber(std::string_view argument) {
    const NumberRead number = readDecimalNumber(argument);
    // The reader stops at the first character it cannot use: "11,0592" gives a length of 2 against
    // a size of 7. The test for 0 is needed for an empty argument, whose length and size agree.
    if (number.length == 0 || number.length != argument.size())
        return std::nullopt;
    return number.value;
}

int writtenSign(std::string_view number) {
    return readDecimalNumber(number).written.sign();
}

SingleReal readStoredArgument(std::string_view argument, std::string_view what) {
    const std::optional<ExtendedReal> value = readCommandLineNumber(argument);
    if (!value)
        throw UsageError{std::string(what) + " is not a number: " + quoted(argument)};
    SingleReal stored = 0;
    storeSingle(stored, *value);
    // storeSingle tells of an overflow only through the pending fault. It is cleared before the
    // throw so that no later check takes it for a fault of the model.
    if (pendingFault() != RunError::None) {
        clearPendingFault();
        throw UsageError{std::string(what) + " is too large: " + quoted(argument)};
    }
    return stored;
}

// ---- Running ----------------------------------------------------------------

namespace {

int fail(std::string_view name, std::ostream& err, const std::string& message, int status) {
    err << messageLine(name, message) << std::flush;
    return status;
}

} // namespace

int runCommand(const Command& command, const std::vector<std::string_view>& arguments,
               std::ostream& out, std::ostream& err) {
    const std::string_view name = command.name;
    // The program-start step: no fault from before counts.
    clearPendingFault();
    std::string text;
    try {
        text = command.run(readArguments(arguments, command));
    } catch (const HelpAsked& asked) {
        text = asked.text;
    } catch (const UsageError& error) {
        const std::string pointer = error.pointsToHelp ? helpPointer(name) : "";
        return fail(name, err, error.message + pointer, usageStatus);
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
    // The flush makes a failed write show in the stream's state here, while errno still belongs to
    // it.
    out << text << std::flush;
    if (out)
        return 0;
    const int error = errno;
    if (error == EPIPE)
        return 0;
    const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : "";
    return fail(name, err, "cannot write the output" + reason, outputFailedStatus);
}
