#include "host/host_io.h"
#include "host/signals.h"
#include "runtime/outcome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

struct EndOnTermination : SignalService {
    void serviceSignals(bool) override {
        if (const int signal = signals::termination())
            throw SignalArrived{signal};
    }
};

// A signal that arrives after the keyboard has looked for one, but before
// it blocks, must still end the wait. Here it is made to come at exactly
// that moment: raised while blocked, it can only be taken inside the wait.
// A wait that misses it would last until the input closes, 10 s later: a
// machine however busy gets to the wait long before.
TEST(FdKeyboardDeathTest, ASignalThatComesAsTheWaitBeginsEndsIt) {
    EXPECT_EXIT(
        {
            signals::install();
            int keys[2];
            if (::pipe(keys) != 0)
                std::_Exit(3);
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_BLOCK, &term, nullptr);
            ::raise(SIGTERM);
            std::thread closer([&] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                ::close(keys[1]);
            });
            closer.detach();
            EndOnTermination service;
            PipeKeyboard keyboard(keys[0], service);
            try {
                keyboard.nextKey();
            } catch (const SignalArrived& arrived) {
                std::_Exit(arrived.signal == SIGTERM ? 0 : 2);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Counts the resizes it is asked to act on, as the console would repaint.
struct CountResizes : SignalService {
    void serviceSignals(bool) override {
        if (signals::takeResized())
            ++resizes;
    }
    int resizes = 0;
};

// Dragging a window's edge sends a resize every few milliseconds. A lone
// Esc must still be decided once the escape timeout has passed since it
// came, not wait for a pause in the resizes. They are sent every
// millisecond until the Esc comes out, or for far longer than the timeout
// if it never does while they go on. The first is sent before the wait
// begins, so at least one is acted on however the threads are scheduled.
TEST(TerminalKeyboardDeathTest, ALoneEscIsDecidedWhileResizesKeepComing) {
    EXPECT_EXIT(
        {
            signals::install();
            int keys[2];
            if (::pipe(keys) != 0 || ::write(keys[1], "\x1b", 1) != 1)
                std::_Exit(3);
            const pthread_t reader = ::pthread_self();
            std::atomic<bool> decided{false};
            std::atomic<bool> firstSent{false};
            bool gaveUp = false;
            std::thread resizer([&] {
                const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!decided) {
                    if (std::chrono::steady_clock::now() >= giveUpAt) {
                        gaveUp = true;
                        return;
                    }
                    ::pthread_kill(reader, SIGWINCH);
                    firstSent = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            while (!firstSent)
                std::this_thread::yield();
            CountResizes service;
            TerminalKeyboard keyboard(keys[0], service);
            const Key key = keyboard.nextKey();
            decided = true;
            resizer.join();
            if (gaveUp) {
                std::fputs("the Esc waited until the resizes stopped\n", stderr);
                std::_Exit(1);
            }
            if (!(key == Key::of(Key::Kind::Escape)) || service.resizes == 0) {
                std::fprintf(stderr, "key kind %d after %d resizes\n", static_cast<int>(key.kind),
                             service.resizes);
                std::_Exit(2);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
