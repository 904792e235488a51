#include "host/host_io.h"
#include "host/signals.h"
#include "runtime/outcome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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
// A wait that misses it would last until the input closes, 2 s later.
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
                std::this_thread::sleep_for(std::chrono::seconds(2));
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

} // namespace
