#include "commands/command_runner.h"

#include "commands/command_check_points.h"
#include "commands/usage_error.h"
#include "commands/whole_file.h"
#include "runtime/outcome.h"
#include "runtime/run_error.h"

namespace {

constexpr int usageStatus = 2;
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
        const int number = static_cast<int>(fault.error);
        return fail(name, err,
                    "Error " + std::to_string(number) +
                        " at pgm-ctr: " + std::to_string(fault.position),
                    number);
    }
    out << text << std::flush;
    if (!out)
        return fail(name, err, "cannot write the output", outputFailedStatus);
    return 0;
}
