#include "runtime/ending_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the kernel does with a signal left at its default, seen in a child
// that raises it on itself.
bool defaultActionEndsAProcess(int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(signal, &fallback, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        // A crash's core is of no use here.
        ::raise(signal);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

bool isCrash(int signal) {
    for (const int crash : ending_signals::crashes)
        if (signal == crash)
            return true;
    return false;
}

// A signal missing from the lists would end the process with the terminal
// left raw or a temporary file left behind.
TEST(EndingSignals, AreExactlyTheOnesWhoseDefaultEndsAProcess) {
    int highest = SIGRTMAX;
#ifdef KMITOCET_TESTS_UNDER_EMULATOR
    // The emulator moves each real-time signal onto a higher one of the
    // host, keeping the lowest for itself: the last two have none to go to.
    highest -= 2;
    std::cout << "not raised under the emulator: signals " << highest + 1 << " to " << SIGRTMAX
              << "\n";
#endif
    for (int signal = 1; signal <= highest; ++signal) {
        struct sigaction found {};
        // SIGKILL and SIGSTOP cannot be handled, and the C library keeps
        // the numbers below SIGRTMIN for itself.
        if (signal == SIGKILL || signal == SIGSTOP || ::sigaction(signal, nullptr, &found) != 0)
            continue;
        EXPECT_EQ(ending_signals::endsTheProcess(signal), defaultActionEndsAProcess(signal))
            << "signal " << signal << " (" << ::strsignal(signal) << ")";
    }
}

// Each signal is a request or a crash, not both: a request is acted on in
// order, a crash at once.
TEST(EndingSignals, EachRequestIsTakenOnceAndIsNoCrash) {
    int seen[_NSIG] = {};
    ending_signals::forEachRequest([&](int signal) {
        ASSERT_GT(signal, 0);
        ASSERT_LT(signal, _NSIG);
        ++seen[signal];
        EXPECT_FALSE(isCrash(signal)) << ::strsignal(signal);
    });
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        EXPECT_EQ(seen[signal], 1) << signal;
    for (const int signal : ending_signals::requests)
        EXPECT_EQ(seen[signal], 1) << ::strsignal(signal);
}

} // namespace
