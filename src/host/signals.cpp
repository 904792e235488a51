#include "host/signals.h"

#include "host/terminal_state.h"
#include "runtime/ending_signals.h"
#include "runtime/outcome.h"

#include <cstdlib>
#include <unistd.h>

namespace signals {
namespace {

volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;

sigset_t handled;
// Taken from the dispositions found at the first install.
sigset_t ignoredWhenStarted;
bool startSeen = false;

extern "C" void recordTermination(int signal, siginfo_t* info, void*) {
    // A file grown past `ulimit -f` by our own write (the kernel sends it
    // in our name): the write fails with EFBIG, and that is reported as the
    // failure it is.
    if (signal == SIGXFSZ && info != nullptr &&
        (info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == ::getpid())))
        return;
    if (terminationSignal == 0)
        terminationSignal = signal;
}
extern "C" void recordStop(int) {
    stopRequested = 1;
}
extern "C" void recordContinue(int) {
    // Continued before it could stop: the stop asked for is over.
    stopRequested = 0;
    continued = 1;
}
extern "C" void recordResize(int) {
    resized = 1;
}

// Only async-signal-safe calls: write and tcsetattr, then the default
// action, which SA_RESETHAND has already put back.
extern "C" void restoreAndDie(int signal) {
    terminal_state::restoreFromHandler();
    ::raise(signal);
}

// Set while the first install runs: each call that sets our handler reads
// the disposition it replaces, and one the parent set to be ignored is put
// back at once, in half the calls of asking first.
bool firstInstall = false;

// `parentMayIgnore`: a signal found ignored at start stays ignored.
void take(int signal, struct sigaction& action, bool parentMayIgnore) {
    if (sigismember(&ignoredWhenStarted, signal) == 1)
        return;
    // The recording handlers never interleave.
    action.sa_mask = handled;
    // No SA_RESTART: a blocked read or write comes back with EINTR, so the
    // main loop sees what arrived.
    if (!firstInstall || !parentMayIgnore) {
        sigaction(signal, &action, nullptr);
        return;
    }
    struct sigaction found {};
    if (sigaction(signal, &action, &found) == 0 && found.sa_handler == SIG_IGN) {
        sigaction(signal, &found, nullptr);
        sigaddset(&ignoredWhenStarted, signal);
    }
}

void handle(int signal, void (*handler)(int), int flags, bool parentMayIgnore = true) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    take(signal, action, parentMayIgnore);
}

void handle(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO;
    take(signal, action, true);
}

void installHandlers() {
    ending_signals::forEachRequest([](int signal) { handle(signal, recordTermination); });
    handle(SIGTSTP, recordStop, 0);
    handle(SIGCONT, recordContinue, 0, false);
    handle(SIGWINCH, recordResize, 0, false);
    for (const int signal : ending_signals::crashes)
        handle(signal, restoreAndDie, SA_RESETHAND | SA_NODEFER);
}

// The first install: the mask every handler runs under is known before any
// is set. The signals are blocked meanwhile, so that one that comes between
// our handler set and an ignoring put back waits, and is dropped once it
// is ignored again.
void installFirst() {
    sigemptyset(&ignoredWhenStarted);
    sigemptyset(&handled);
    ending_signals::forEachRequest([](int signal) { sigaddset(&handled, signal); });
    for (const int signal : {SIGTSTP, SIGCONT, SIGWINCH})
        sigaddset(&handled, signal);
    sigset_t blocked = handled;
    for (const int signal : ending_signals::crashes)
        sigaddset(&blocked, signal);
    sigset_t outside;
    sigprocmask(SIG_BLOCK, &blocked, &outside);
    firstInstall = true;
    installHandlers();
    firstInstall = false;
    sigprocmask(SIG_SETMASK, &outside, nullptr);
}

} // namespace

void install() {
    if (startSeen) {
        installHandlers();
    } else {
        installFirst();
        startSeen = true;
    }
    // A closed pipe is seen as EPIPE from write and ends the run quietly.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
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

bool anyRecorded(bool waitingForKey) {
    if (terminationSignal != 0)
        return true;
    return waitingForKey && (stopRequested != 0 || continued != 0 || resized != 0);
}

bool ignoredAtStart(int signal) {
    return sigismember(&ignoredWhenStarted, signal) == 1;
}

const sigset_t& handledSet() {
    return handled;
}

void endBySignal(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // A signal whose default is to be ignored would land here.
    std::_Exit(signalStatus(signal));
}

} // namespace signals
