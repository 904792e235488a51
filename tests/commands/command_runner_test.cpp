/*
 * Checks how runCommand turns the outcome of a command into an exit status, standard output and
 * one line of error text. Each test hands a body to runProbe, which wraps it in a throwaway
 * Command and runs it against streams the test supplies. The body returns the output text or
 * throws, and the test then compares the status and what reached the streams. FailingOutput stands
 * in for standard output where the write itself has to fail.
 */
#include "commands/command_runner.h"
#include "support/extended_values.h"

#include "commands/output_file.h"
#include "runtime/positions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Standard output whose every write fails, leaving errno as a failed
// write(2) under C's stdout leaves it.
struct FailingOutput : std::streambuf {
    explicit FailingOutput(int error) : error(error) {}
    int overflow(int) override {
        errno = error;
        return traits_type::eof();
    }
    // Text written as a block comes here and single characters go to overflow, so both must fail.
    // Reporting 0 characters taken makes the ostream set its error state, and errno is set on each
    // call so that the reason is there to read.
    std::streamsize xsputn(const char*, std::streamsize) override {
        errno = error;
        return 0;
    }
    int error;
};

// A command named `name` that takes no arguments and whose run is `body`.
std::function<std::string()> probeBody;

std::string probeRun(const CommandArguments&) {
    return probeBody();
}

int runProbe(std::string_view name, std::ostream& out, std::ostream& err,
             std::function<std::string()> body) {
    // Set before the run, because probeRun takes its body from this shared variable; a second
    // probe replaces the first, so probes must not overlap.
    probeBody = std::move(body);
    const Command probe{name, "", {}, {}, [] { return std::string(); }, probeRun};
    return runCommand(probe, {}, out, err);
}

TEST(CommandRunner, EachFailureIsOneLineAndItsStatusWithNothingOnStandardOutput) {
    struct Case {
        std::function<std::string()> body;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {[]() -> std::string { throw UsageError{"missing SPEED"}; }, 2,
         "kmitocet curve: missing SPEED\n"},
        {[]() -> std::string {
             throw UsageError{"--baud needs a value", true};
         },
         2, "kmitocet curve: --baud needs a value; try 'kmitocet curve --help'\n"},
        {[]() -> std::string { throw FileNotWritten{"cannot write 'x'"}; }, 1,
         "kmitocet curve: cannot write 'x'\n"},
        // A fault the model meets is reported as the dialogue reports it.
        {[]() -> std::string {
             // The store is expected to throw, so the return after it only gives the lambda its
             // value. The fault number, 6, is both in the message and the exit status.
             CommandCheckPoints checks;
             SingleReal field = 0;
             checks.store(field, extendedMax, positions::search::nextProbe);
             return "not reached";
         },
         6, "kmitocet curve: Error 6 at pgm-ctr: 1372\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runProbe("curve", out, err, c.body), c.status) << c.err;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CommandRunner, OutputThatCannotBeWrittenIsStatus3WithTheReasonAndAClosedPipeIsNone) {
    struct Case {
        int error;
        int status;
        const char* err;
    };
    // The text after the last colon is the system's wording for the errno that FailingOutput left.
    const Case cases[] = {
        {ENOSPC, 3, "kmitocet crystals: cannot write the output: No space left on device\n"},
        {EBADF, 3, "kmitocet crystals: cannot write the output: Bad file descriptor\n"},
        {EPIPE, 0, ""},
    };
    // The help is output as the rows are.
    const std::function<std::string()> bodies[] = {
        [] { return std::string("rows\n"); },
        []() -> std::string { throw HelpAsked{"help\n"}; },
    };
    for (const auto& body : bodies) {
        for (const Case& c : cases) {
            // A fresh stream for each case, since an ostream that has failed stays failed and
            // would write nothing more.
            FailingOutput failing(c.error);
            std::ostream out(&failing);
            std::ostringstream err;
            EXPECT_EQ(runProbe("crystals", out, err, body), c.status) << c.err;
            EXPECT_EQ(err.str(), c.err);
        }
    }
}

TEST(CommandRunner, AFaultLeftFromBeforeDoesNotCount) {
    SingleReal field = 0;
    // Raises the fault outside the command, before it runs. The body then stores 5, which fits a
    // single, so a status other than 0 could come only from this earlier store.
    storeSingle(field, extendedMax);
    std::ostringstream out;
    std::ostringstream err;
    const auto body = [] {
        CommandCheckPoints checks;
        SingleReal stored = 0;
        checks.store(stored, 5, positions::dialogue::voltage);
        return std::string("ok\n");
    };
    EXPECT_EQ(runProbe("curve", out, err, body), 0) << err.str();
    EXPECT_EQ(out.str(), "ok\n");
}

} // namespace
