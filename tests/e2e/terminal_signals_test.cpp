// The built program in a real terminal (tmux), ended from outside by each
// signal whose default action ends a process: whichever it is, the
// terminal's settings are given back before the process ends by it.

#include "e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using e2e::PaneState;
using e2e::ProgramInPane;

bool showsSpeedPrompt(const PaneState& state) {
    for (const std::string& row : state.rows)
        if (row.find("(odpovida frekvenci krystalu/12 v KHz)") != std::string::npos)
            return true;
    return false;
}

using TerminalSignals = e2e::TmuxTest;

// The ending signals the tests of the ways out do not send; every one of
// them left unhandled would end the process with the terminal still raw.
TEST_F(TerminalSignals, EveryEndingSignalGivesTheTerminalBackFirst) {
    std::vector<int> sent{SIGUSR2, SIGVTALRM, SIGPROF, SIGXFSZ, SIGIO, SIGSTKFLT, SIGPWR};
    // The emulator moves each real-time signal sent to it onto a higher one
    // of the host, keeping the lowest for its own use: the last has none to
    // go to.
    if (!KMITOCET_UNDER_EMULATOR)
        sent.push_back(SIGRTMAX);
    else
        std::cout << "not sent under the emulator: " << strsignal(SIGRTMAX) << "\n";
    // All started at once, so that their terminals come up together.
    std::vector<std::unique_ptr<ProgramInPane>> runs;
    for (std::size_t i = 0; i < sent.size(); ++i)
        runs.push_back(std::make_unique<ProgramInPane>(KMITOCET_BINARY));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(strsignal(sent[i]));
        ProgramInPane& run = *runs[i];
        PaneState last;
        ASSERT_TRUE(run.pane().waitFor(showsSpeedPrompt, last)) << last.describe();
        const pid_t pid = run.pid();
        ASSERT_GT(pid, 0) << "the launcher did not tell the program's pid";
        ASSERT_EQ(::kill(pid, sent[i]), 0);
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(strsignal(sent[i]));
        ProgramInPane& run = *runs[i];
        ASSERT_TRUE(run.waitForEnd()) << "the program did not end\n"
                                      << run.pane().state().describe();
        EXPECT_EQ(run.outcome(), "signal " + std::to_string(sent[i]));
        EXPECT_EQ(run.modesAfter(), run.modesBefore()) << "stty -g after the end differs";
        const PaneState after = run.pane().state();
        EXPECT_EQ(after.scrollLower, after.height - 1) << after.describe();
    }
}

} // namespace
