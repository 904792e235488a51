// The built program with a failed read of its piped input made on cue: a
// read that found the input ready yet got nothing is tried again, any other
// failure ends the run with the reason, never as the end of the input.

#include "e2e/tmux_session.h"
#include "runtime/outcome.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct ReadFault {
    const char* name;
    int error; // of the first read
    bool runGoesOn;
};

std::ostream& operator<<(std::ostream& os, const ReadFault& c) {
    return os << c.name;
}

class ReadFaultTest : public ::testing::TestWithParam<ReadFault> {};

TEST_P(ReadFaultTest, FirstReadFails) {
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the emulator does not preload a library into the program";
    const ReadFault& c = GetParam();
    const std::string keys = "500\n5\n12\n1\n";
    e2e::TempDir dir;
    dir.write("input", keys);
    const e2e::CommandResult run =
        e2e::runCommand({"env", "LD_PRELOAD=" KMITOCET_IO_ON_CUE,
                         // A sanitizer's run time would insist on being loaded first.
                         "ASAN_OPTIONS=verify_asan_link_order=0",
                         "KMITOCET_FAIL_READ=" + std::to_string(c.error), KMITOCET_BINARY},
                        dir.file("input"));
    if (c.runGoesOn) {
        const TranscriptRun model = runTranscript(keys);
        EXPECT_EQ(run.status, model.outcome.status) << run.errors;
        EXPECT_EQ(run.output, model.text);
        EXPECT_EQ(run.errors, "");
    } else {
        EXPECT_EQ(run.status, inputFailedStatus);
        EXPECT_EQ(run.errors,
                  "kmitocet: cannot read the input: " + std::string(std::strerror(c.error)) + "\n");
        // Nothing was read: the output stops at the first prompt, where the
        // end of the input would have added a line feed.
        const std::string atEnd = runTranscript("").text;
        EXPECT_EQ(run.output, atEnd.substr(0, atEnd.size() - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, ReadFaultTest,
                         ::testing::Values(ReadFault{"TakenByAnotherReader", EAGAIN, true},
                                           ReadFault{"Interrupted", EINTR, true},
                                           // A terminal's hang-up, but this is a file.
                                           ReadFault{"InputOutputError", EIO, false},
                                           ReadFault{"NotPermitted", EACCES, false}),
                         [](const ::testing::TestParamInfo<ReadFault>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
