#include "frame/host_console.h"
#include "frame/run_program.h"
#include "frame/signals.h"
#include "frame/switches.h"

#include <cstdio>
#include <new>
#include <unistd.h>

extern char** environ;

namespace {

// The start-up: switches read, console taken over, the run, the console
// given back. Every way the process ends passes through here.
int startProgram() {
    // Read and kept; nothing here depends on them.
    [[maybe_unused]] const Switches switches = readSwitches(environ);

    Outcome outcome;
    try {
        HostConsole console;
        outcome = runProgram(console.screen(), console.keyboard());
        console.giveBack();
    } catch (const std::bad_alloc&) {
        // The one start-up requirement a Linux process can fail.
        static constexpr char message[] = "Program too big";
        [[maybe_unused]] const auto ignored = ::write(STDOUT_FILENO, message, sizeof message - 1);
        return 1;
    }
    if (outcome.kind == Outcome::Kind::Signal)
        signals::endBySignal(outcome.signal);
    return outcome.status;
}

} // namespace

int main() {
    return startProgram();
}
