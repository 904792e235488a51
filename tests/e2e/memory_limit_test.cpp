// The built program started under a limit on its address space (`ulimit
// -v`), on every way it can start: each ends by doing its work or by
// saying that the memory ran out, never by an abort, at every limit from
// the lowest one the system can load it under to well past the one its
// work needs.

#include "e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string program = KMITOCET_BINARY;

struct LimitedRun {
    bool exited = false;
    int status = -1; // the exit status, or the signal when not exited
    std::string out;
    std::string err;
};

std::ostream& operator<<(std::ostream& os, const LimitedRun& run) {
    return os << (run.exited ? "exit " : "signal ") << run.status << ", stdout \""
              << run.out.substr(0, 80) << "\", stderr \"" << run.err.substr(0, 200) << "\"";
}

// Starts the program with these arguments, the dialogue's keys on standard
// input, under `ulimit -v kb` when kb is not 0, and with only `granted`
// requests for memory granted when that is not negative. Its output goes
// to files named by `tag`, so that several can run at once.
pid_t startLimited(const e2e::TempDir& dir, const std::string& tag,
                   const std::vector<std::string>& arguments, long kb, long granted = -1) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp;
    for (std::string& argument : argv)
        argp.push_back(argument.data());
    argp.push_back(nullptr);
    const std::string keys = dir.file("keys");
    const std::string out = dir.file("out" + tag);
    const std::string err = dir.file("err" + tag);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open(keys.c_str(), O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, STDIN_FILENO) < 0 ||
            ::dup2(o, STDOUT_FILENO) < 0 || ::dup2(e, STDERR_FILENO) < 0)
            ::_exit(126);
        const struct rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (kb > 0) {
            const rlimit limit{static_cast<rlim_t>(kb) * 1024, static_cast<rlim_t>(kb) * 1024};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (granted >= 0) {
            ::setenv("LD_PRELOAD", KMITOCET_FAIL_ALLOCATIONS, 1);
            ::setenv("KMITOCET_ALLOCATIONS_GRANTED", std::to_string(granted).c_str(), 1);
        }
        ::execv(argp[0], argp.data());
        ::_exit(127);
    }
    return child;
}

LimitedRun finishLimited(const e2e::TempDir& dir, const std::string& tag, pid_t child) {
    LimitedRun run;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "fork or wait failed";
        return run;
    }
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    run.out = dir.read("out" + tag).value_or("");
    run.err = dir.read("err" + tag).value_or("");
    return run;
}

LimitedRun runLimited(const e2e::TempDir& dir, const std::vector<std::string>& arguments, long kb,
                      long granted = -1) {
    return finishLimited(dir, "", startLimited(dir, "", arguments, kb, granted));
}

// The loader's or the C library's own failure to set the process up
// (their messages vary with what they could not map); the program never
// exits with 127.
bool notLoaded(const LimitedRun& run) {
    return run.exited && run.status == 127 && run.out.empty();
}

struct StartUp {
    const char* name;
    std::vector<std::string> arguments;
    // What it says when the memory is not there, on standard output (the
    // dialogue) or standard error, and the status then.
    std::string tooLittleOut;
    std::string tooLittleErr;
    int tooLittleStatus;
};

// Every way the program starts, in `dir`, with the dialogue's keys there.
std::vector<StartUp> everyStartUp(const e2e::TempDir& dir) {
    dir.write("keys", "500\n5\n12\n1\n");
    const std::string outOfMemory = "kmitocet: out of memory\n";
    return {
        {"dialogue", {}, "Program too big", "", 1},
        {"version", {"--version"}, "", outOfMemory, 4},
        {"help", {"--help"}, "", outOfMemory, 4},
        {"refusal", {"--bogus"}, "", outOfMemory, 4},
        {"crystals", {"crystals", "500", "5"}, "", outOfMemory, 4},
        {"crystals help", {"crystals", "--help"}, "", outOfMemory, 4},
        // The battery's life is worked in GMP's exact fractions.
        {"crystals battery", {"crystals", "500", "5", "--battery", "2.2"}, "", outOfMemory, 4},
        {"curve", {"curve", "500", "5"}, "", outOfMemory, 4},
        {"curve to a file", {"curve", "500", "5", "--svg", dir.file("c.svg")}, "", outOfMemory, 4},
    };
}

bool reportsTooLittle(const StartUp& startUp, const LimitedRun& run) {
    return run.exited && run.status == startUp.tooLittleStatus && run.out == startUp.tooLittleOut &&
           run.err == startUp.tooLittleErr;
}

TEST(MemoryLimit, EveryStartUpReportsTooLittleMemoryOrDoesItsWork) {
    if (KMITOCET_SANITIZED)
        GTEST_SKIP() << "the sanitizers reserve far more address space than any limit tried here";
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the limit falls on the emulator, whose buffer for translated code alone "
                        "is far more than any limit tried here";
    e2e::TempDir dir;
    const std::vector<StartUp> startUps = everyStartUp(dir);
    std::vector<LimitedRun> unlimited;
    for (const StartUp& startUp : startUps)
        unlimited.push_back(runLimited(dir, startUp.arguments, 0));

    // The lowest limit the program starts under at all, to 4 KiB, taken
    // with the help: it is as small at start as any.
    long low = 1024;
    long high = 256 * 1024;
    ASSERT_TRUE(notLoaded(runLimited(dir, {"--version"}, low)));
    ASSERT_FALSE(notLoaded(runLimited(dir, {"--version"}, high)));
    while (high - low > 4) {
        const long middle = (low + high) / 2;
        (notLoaded(runLimited(dir, {"--version"}, middle)) ? low : high) = middle;
    }

    // Each start-up must be seen to report and to succeed within the sweep,
    // or the sweep did not cross what it is for.
    std::vector<int> reported(startUps.size(), 0);
    std::vector<int> succeeded(startUps.size(), 0);
    // The dialogue needs about 350 KiB more than the loader.
    constexpr long sweptKb = 512;
    for (long kb = high - 16; kb <= high + sweptKb; kb += 4) {
        std::vector<pid_t> started;
        for (std::size_t i = 0; i < startUps.size(); ++i)
            started.push_back(startLimited(dir, std::to_string(i), startUps[i].arguments, kb));
        for (std::size_t i = 0; i < startUps.size(); ++i) {
            const StartUp& startUp = startUps[i];
            const LimitedRun run = finishLimited(dir, std::to_string(i), started[i]);
            SCOPED_TRACE(std::string(startUp.name) + " under ulimit -v " + std::to_string(kb));
            if (notLoaded(run))
                continue;
            ASSERT_TRUE(run.exited) << run;
            if (reportsTooLittle(startUp, run)) {
                ++reported[i];
                continue;
            }
            ++succeeded[i];
            ASSERT_EQ(run.status, unlimited[i].status) << run;
            ASSERT_EQ(run.out, unlimited[i].out) << run;
            ASSERT_EQ(run.err, unlimited[i].err) << run;
        }
    }
    std::ostringstream counts;
    counts << "loaded from ulimit -v " << high << ";";
    for (std::size_t i = 0; i < startUps.size(); ++i) {
        EXPECT_GT(reported[i], 0) << startUps[i].name << " never reported too little memory";
        EXPECT_GT(succeeded[i], 0) << startUps[i].name << " never succeeded";
        counts << " " << startUps[i].name << " " << reported[i] << "/" << succeeded[i];
    }
    std::cout << counts.str() << " (reported/succeeded)\n";
}

// The memory refused from each request on in turn, the first to the last a
// run makes: wherever it runs out, the program says so, with nothing it
// cannot allocate then standing in the way of the report.
TEST(MemoryLimit, MemoryRefusedFromAnyRequestOnIsReported) {
    if (KMITOCET_SANITIZED)
        GTEST_SKIP() << "the sanitizers' allocator would be bypassed by the one preloaded";
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the emulator does not preload a library into the program";
    e2e::TempDir dir;
    const std::vector<StartUp> startUps = everyStartUp(dir);
    std::vector<LimitedRun> whole;
    for (const StartUp& startUp : startUps)
        whole.push_back(runLimited(dir, startUp.arguments, 0));
    // The start-ups side by side, each with a batch of the next counts of
    // requests granted at once, until one is granted what its whole run asks
    // for.
    constexpr long batch = 8;
    std::vector<long> granted(startUps.size(), 0);
    std::vector<bool> done(startUps.size(), false);
    while (std::find(done.begin(), done.end(), false) != done.end()) {
        std::vector<pid_t> started(startUps.size() * batch, -1);
        for (std::size_t i = 0; i < startUps.size(); ++i)
            for (long j = 0; j < batch && !done[i]; ++j)
                started[i * batch + j] = startLimited(dir, std::to_string(i * batch + j),
                                                      startUps[i].arguments, 0, granted[i] + j);
        for (std::size_t i = 0; i < startUps.size(); ++i) {
            if (done[i])
                continue;
            const StartUp& startUp = startUps[i];
            long enough = -1;
            for (long j = 0; j < batch; ++j) {
                const LimitedRun run =
                    finishLimited(dir, std::to_string(i * batch + j), started[i * batch + j]);
                SCOPED_TRACE(std::string(startUp.name) + " granted " +
                             std::to_string(granted[i] + j));
                ASSERT_TRUE(run.exited) << run;
                if (reportsTooLittle(startUp, run))
                    continue;
                ASSERT_EQ(run.status, whole[i].status) << run;
                ASSERT_EQ(run.out, whole[i].out) << run;
                ASSERT_EQ(run.err, whole[i].err) << run;
                if (enough < 0)
                    enough = granted[i] + j;
            }
            done[i] = enough >= 0;
            granted[i] = done[i] ? enough : granted[i] + batch;
            // Far more requests than a whole run makes are a run that does
            // not end its asking.
            ASSERT_LT(granted[i], 20000) << startUp.name;
        }
    }
    std::ostringstream counts;
    for (std::size_t i = 0; i < startUps.size(); ++i)
        counts << " " << startUps[i].name << " " << granted[i];
    std::cout << "requests for memory in a whole run:" << counts.str() << "\n";
}

} // namespace
