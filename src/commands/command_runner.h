#pragma once

#include "commands/command_options.h"
#include "model/check_points.h"
#include "runtime/extended_real.h"
#include "runtime/run_error.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// How a command runs: its numbers, its check points, and the one place
// that turns its result or failure into output and an exit status. Its
// arguments are read, and refused, as command_options.h words them.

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

// Runs `command` on its arguments, those after its name: its output, or
// its help as HelpAsked, is written only once all of it is there, so a
// failure leaves nothing on `out`. Each way it fails is one line on `err`
// and an exit status: 2 for bad input, 1 for a file not written, the
// error's number for a fault the model met (as the dialogue's report), 3
// when `out` cannot be written, with the reason errno gives; a closed pipe
// on `out` is a quiet end.
int runCommand(const Command& command, const std::vector<std::string_view>& arguments,
               std::ostream& out, std::ostream& err);
