#include "commands/command_runner.h"

#include "commands/command_check_points.h"
#include "commands/usage_error.h"
#include "commands/whole_file.h"
#include "runtime/outcome.h"
#include "runtime/run_error.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int fileStatus = 1;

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
    } catch (const UsageError& error) {
        return fail(name, err, error.message, usageStatus);
    } catch (const FileNotWritten& error) {
        return fail(name, err, error.message, fileStatus);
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
