#include "commands/command_options.h"
#include "commands/command_runner.h"
#include "commands/crystals_command.h"
#include "commands/curve_command.h"
#include "console/fd_write.h"
#include "dialogue/run_program.h"
#include "host/command_line.h"
#include "host/host_console.h"
#include "host/signals.h"
#include "host/switches.h"
#include "runtime/outcome.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <gmp.h>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace {

// Every command beside the dialogue is one row here, in the order --help
// lists them; the command line and its help take them from this table
// alone, and each row from beside its command's code.
constexpr const Command* commands[] = {&crystalsCommand, &curveCommand};

// What the run needs beyond what start-up builds: its output batches, the
// exceptions that end it, the numbers it formats. Checked at start, since a
// process short of memory cannot even report its own failure later: the
// exception that would carry it needs memory too.
constexpr std::size_t runHeadroom = 256 * 1024;

bool memoryGranted() {
    void* probe = std::malloc(runHeadroom);
    if (probe == nullptr)
        return false;
    std::free(probe);
    return true;
}

// False when the memory is not there; the terminal is not touched yet.
bool buildConsole(std::optional<HostConsole>& console) {
    if (!memoryGranted())
        return false;
    try {
        console.emplace();
        return true;
    } catch (const std::bad_alloc&) {
        console.reset();
        return false;
    }
}

void tellOnStandardError(std::string_view what, std::string_view reason) {
    writeAll(STDERR_FILENO, programName);
    writeAll(STDERR_FILENO, ": ");
    writeAll(STDERR_FILENO, what);
    if (!reason.empty()) {
        writeAll(STDERR_FILENO, ": ");
        writeAll(STDERR_FILENO, reason);
    }
    writeAll(STDERR_FILENO, "\n");
}

// The start-up: switches read, console built and taken over, the run, the
// console given back. Every way the process ends passes through here.
int startProgram() {
    applySwitches(readSwitches(environ));

    std::optional<HostConsole> console;
    if (!buildConsole(console)) {
        // The one start-up requirement a Linux process can fail.
        writeAll(STDOUT_FILENO, "Program too big");
        return tooBigStatus;
    }
    console->takeTerminal();
    Outcome outcome = runProgram(console->screen(), console->keyboard());
    console->giveBack(true);
    // A signal that came while the run was ending still decides how it
    // ends: a hang-up that also closed the output ends by the hang-up.
    if (const int signal = signals::termination())
        outcome = endedBySignal(signal);
    switch (outcome.kind) {
    case Outcome::Kind::Signal: signals::endBySignal(outcome.signal);
    case Outcome::Kind::OutputFailed:
        tellOnStandardError("cannot write the output", std::strerror(outcome.error));
        break;
    case Outcome::Kind::InputFailed:
        tellOnStandardError("cannot read the input", std::strerror(outcome.error));
        break;
    case Outcome::Kind::OutOfMemory: tellOnStandardError("out of memory", ""); break;
    default: break;
    }
    return outcome.status;
}

// As in the dialogue, a reader of standard output that went away is seen
// as EPIPE and a file grown past its size limit as EFBIG, rather than as a
// signal that ends the process.
void seeWriteFailuresAsErrors() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

// Help, the version or a refusal, under the dialogue's rules for standard
// output: a reader that went away is no failure, any other write error is.
int deliver(const Invocation& answer) {
    seeWriteFailuresAsErrors();
    int status = answer.status;
    const int error = writeAll(STDOUT_FILENO, answer.out);
    if (error != 0 && error != EPIPE) {
        tellOnStandardError("cannot write the output", std::strerror(error));
        status = outputFailedStatus;
    }
    writeAll(STDERR_FILENO, answer.err);
    return status;
}

// A command beside the dialogue (crystals, curve) on the standard streams,
// with the switches from the environment.
// GMP, in the commands' exact figures, may not be given back a failed
// allocation nor an exception through its C frames: short of memory there,
// the process reports it and ends at once.
[[noreturn]] void endOutOfMemory() {
    tellOnStandardError("out of memory", "");
    std::_Exit(outOfMemoryStatus);
}

void* gmpAllocate(std::size_t size) {
    void* memory = std::malloc(size);
    if (memory == nullptr)
        endOutOfMemory();
    return memory;
}

void* gmpReallocate(void* memory, std::size_t, std::size_t size) {
    void* moved = std::realloc(memory, size);
    if (moved == nullptr)
        endOutOfMemory();
    return moved;
}

void gmpFree(void* memory, std::size_t) {
    std::free(memory);
}

// The streams are std::cout's and std::cerr's own kind, built here rather
// than by <iostream>, whose static set-up of all eight standard streams and
// their locale would cost every dialogue's start-up.
int runSubcommand(const Invocation& invocation) {
    mp_set_memory_functions(gmpAllocate, gmpReallocate, gmpFree);
    seeWriteFailuresAsErrors();
    applySwitches(readSwitches(environ));
    __gnu_cxx::stdio_sync_filebuf<char> outBuffer(stdout);
    __gnu_cxx::stdio_sync_filebuf<char> errBuffer(stderr);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    err.setf(std::ios_base::unitbuf);
    err.tie(&out);
    return runCommand(*invocation.command, invocation.arguments, out, err);
}

} // namespace

int main(int argc, char** argv) {
    // The dialogue takes nothing from the command line, and nothing may
    // allocate before its check of the memory.
    if (argc <= 1)
        return startProgram();
    // The same check for every other path, before its first allocation: in
    // a process this short of memory the C++ run-time's emergency store for
    // exceptions was not granted either, so a failed allocation could not
    // even be thrown, and the process would abort.
    if (!memoryGranted()) {
        tellOnStandardError("out of memory", "");
        return outOfMemoryStatus;
    }
    try {
        const Invocation invocation = readCommandLine(argc, argv, commands);
        switch (invocation.kind) {
        case Invocation::Kind::Dialogue: break; // as for no arguments
        case Invocation::Kind::Answer: return deliver(invocation);
        case Invocation::Kind::Command: return runSubcommand(invocation);
        }
    } catch (const std::bad_alloc&) {
        tellOnStandardError("out of memory", "");
        return outOfMemoryStatus;
    }
    return startProgram();
}
