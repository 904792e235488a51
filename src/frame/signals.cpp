#include "frame/signals.h"

#include "console/terminal_backend.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace signals {
namespace {

volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;

termios emergencyTermios{};
volatile std::sig_atomic_t haveEmergencyTermios = 0;
volatile std::sig_atomic_t emergencyScrollRegion = 0;

extern "C" void recordTermination(int signal) {
    if (terminationSignal == 0)
        terminationSignal = signal;
}
extern "C" void recordStop(int) {
    stopRequested = 1;
}
extern "C" void recordContinue(int) {
    continued = 1;
}
extern "C" void recordResize(int) {
    resized = 1;
}

// Only async-signal-safe calls: write and tcsetattr, then the default
// action, which SA_RESETHAND has already put back.
extern "C" void restoreAndDie(int signal) {
    if (emergencyScrollRegion != 0) {
        const auto& text = TerminalBackend::restoreSequence;
        [[maybe_unused]] const auto ignored = ::write(STDOUT_FILENO, text.data(), text.size());
    }
    if (haveEmergencyTermios != 0)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &emergencyTermios);
    ::raise(signal);
}

void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked read or write comes back with EINTR, so the
    // main loop sees what arrived.
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

} // namespace

void install() {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        handle(signal, recordTermination, 0);
    handle(SIGTSTP, recordStop, 0);
    handle(SIGCONT, recordContinue, 0);
    handle(SIGWINCH, recordResize, 0);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
        handle(signal, restoreAndDie, SA_RESETHAND | SA_NODEFER);
    // A closed pipe is seen as EPIPE from write and ends the run quietly.
    handle(SIGPIPE, SIG_IGN, 0);
}

int termination() {
    return terminationSignal;
}

bool takeStopRequest() {
    const bool requested = stopRequested != 0;
    stopRequested = 0;
    return requested;
}

bool takeContinued() {
    const bool value = continued != 0;
    continued = 0;
    return value;
}

bool takeResized() {
    const bool value = resized != 0;
    resized = 0;
    return value;
}

void prepareEmergencyRestore(const termios* saved, bool scrollRegion) {
    haveEmergencyTermios = 0;
    if (saved != nullptr) {
        emergencyTermios = *saved;
        haveEmergencyTermios = 1;
    }
    emergencyScrollRegion = scrollRegion ? 1 : 0;
}

void endBySignal(int signal) {
    handle(signal, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // A signal whose default is to be ignored would land here.
    std::_Exit(128 + signal);
}

} // namespace signals
