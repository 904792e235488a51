#pragma once

#include <csignal>

// Which signals end the process at their default action, told apart by who
// sends them. Whatever holds something to undo before the process ends (the
// terminal's settings, a temporary file) must handle exactly these.
namespace ending_signals {

// Sent from outside to ask the process to end: it may end in order, then by
// the same signal.
inline constexpr int requests[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGSTKFLT, SIGPWR,
};

// Raised by what the process itself does: there is no going on in order,
// only the undoing that is safe in a handler, then the end.
inline constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS};

// Each request, the real-time signals among them, whose numbers are known
// only at run time.
template <typename Action> void forEachRequest(Action action) {
    for (const int signal : requests)
        action(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        action(signal);
}

// A write to a pipe nobody reads ends the process too, unless the signal
// is ignored, as the program does wherever it writes.
inline bool endsTheProcess(int signal) {
    if (signal == SIGPIPE || (signal >= SIGRTMIN && signal <= SIGRTMAX))
        return true;
    for (const int request : requests)
        if (signal == request)
            return true;
    for (const int crash : crashes)
        if (signal == crash)
            return true;
    return false;
}

} // namespace ending_signals
