// The built program with its standard input and output on pipes, as a shell
// pipeline or a redirection would give them.

#include "e2e/tmux_session.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Input { Bytes, File, Closed, DevNull, Directory };
enum class Output { Pipe, DevFull, Closed, File };

struct Options {
    Input input = Input::Bytes;
    std::string_view bytes;
    int file = -1; // for Input::File, read from its current offset
    Output output = Output::Pipe;
    // Like `| head -n N`: after this many lines the reading end is closed.
    int closeAfterLines = -1;
    // The keys' pipe stays open once the bytes are written, as a terminal
    // would: a run that goes on to its next entry waits there.
    bool keepInputOpen = false;
    std::chrono::milliseconds timeout{10000};
    // Like `ulimit -v`, when not 0.
    long addressSpaceKb = 0;
    // For Output::File, the file, and like `ulimit -f` its limit in bytes.
    int outputFile = -1;
    long fileSizeLimit = 0;
    // Ignored in the program from its start, as `nohup` or `&` leave them.
    std::vector<int> ignored;
    // The program's ends of the pipes left non-blocking, as a careless
    // parent may leave them.
    bool nonBlocking = false;
    // For this long no key is written and no output read.
    std::chrono::milliseconds hold{0};
    // Once the output shows this, these signals are sent in this order; no
    // key is written before. With stopAround the program is stopped
    // (SIGSTOP) first, and continued after.
    std::string_view whenShown;
    std::vector<int> signalsWhenShown;
    bool stopAround = false;
};

struct ChildRun {
    std::string out;
    std::string err;
    bool exited = false;
    int status = -1; // the exit status when exited
    int signal = 0;  // the terminating signal otherwise
    bool timedOut = false;
    long peakKb = 0; // ru_maxrss
    double seconds = 0;
    double cpuSeconds = 0;     // user and system time
    bool outputClosed = false; // closed after closeAfterLines
    // Some process of the child's group still lived after it was reaped.
    bool leftBehind = false;
};

std::ostream& operator<<(std::ostream& os, const ChildRun& run) {
    if (run.timedOut)
        return os << "timed out";
    if (run.exited)
        os << "exit " << run.status;
    else
        os << "signal " << run.signal << " (" << strsignal(run.signal) << ")";
    return os << ", stderr \"" << run.err << "\"";
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Appends what is there; false once the writer has gone.
bool drain(int fd, std::string& into) {
    char buffer[65536];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
    return count < 0 && (errno == EINTR || errno == EAGAIN);
}

[[noreturn]] void execProgram(const Options& options, int in, int out, int err) {
    // A shell starts a pipeline's commands with the default disposition of
    // SIGPIPE and nothing blocked; this process ignores SIGPIPE meanwhile,
    // and an ignored signal would stay ignored across exec.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : options.ignored)
        std::signal(signal, SIG_IGN);
    if (options.addressSpaceKb > 0) {
        const rlimit limit{static_cast<rlim_t>(options.addressSpaceKb) * 1024,
                           static_cast<rlim_t>(options.addressSpaceKb) * 1024};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    if (options.fileSizeLimit > 0) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.nonBlocking) {
        ::fcntl(in, F_SETFL, O_NONBLOCK);
        ::fcntl(out, F_SETFL, O_NONBLOCK);
    }
    ::setpgid(0, 0);
    switch (options.input) {
    case Input::Bytes: ::dup2(in, STDIN_FILENO); break;
    case Input::File: ::dup2(options.file, STDIN_FILENO); break;
    case Input::Closed: ::close(STDIN_FILENO); break;
    case Input::DevNull: {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        break;
    }
    case Input::Directory: {
        const int root = ::open("/", O_RDONLY | O_DIRECTORY);
        ::dup2(root, STDIN_FILENO);
        break;
    }
    }
    switch (options.output) {
    case Output::Pipe: ::dup2(out, STDOUT_FILENO); break;
    case Output::DevFull: {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDOUT_FILENO);
        break;
    }
    case Output::Closed: ::close(STDOUT_FILENO); break;
    case Output::File: ::dup2(options.outputFile, STDOUT_FILENO); break;
    }
    ::dup2(err, STDERR_FILENO);
    ::execl(KMITOCET_BINARY, KMITOCET_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
}

// Writing keys to a child that has already ended must not end us; the
// disposition goes back afterwards, as other tests start programs too.
class SigpipeIgnored {
public:
    SigpipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~SigpipeIgnored() { sigaction(SIGPIPE, &saved_, nullptr); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

private:
    struct sigaction saved_ {};
};

void sendSignals(pid_t pid, const std::vector<int>& signals, bool stopAround) {
    if (stopAround) {
        ::kill(pid, SIGSTOP);
        if (!e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
            ADD_FAILURE() << "the program did not stop";
    }
    for (const int signal : signals)
        ::kill(pid, signal);
    if (stopAround)
        ::kill(pid, SIGCONT);
}

ChildRun runBuilt(const Options& options) {
    const SigpipeIgnored sigpipeIgnored;
    ChildRun run;
    int in[2] = {-1, -1};
    int out[2];
    int err[2];
    if ((options.input == Input::Bytes && ::pipe2(in, O_CLOEXEC) != 0) ||
        ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return run;
    }
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0)
        execProgram(options, in[0], out[1], err[1]);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return run;
    }
    ::setpgid(pid, pid);
    closeFd(in[0]);
    closeFd(out[1]);
    closeFd(err[1]);
    int keys = in[1];
    int output = out[0];
    int errors = err[0];
    std::size_t written = 0;
    bool signalsSent = options.whenShown.empty();
    // Once every key is written, if it is to stay open.
    int keysWritten = -1;
    const auto allKeysWritten = [&] {
        if (options.keepInputOpen)
            std::swap(keys, keysWritten);
        else
            closeFd(keys);
    };
    if (keys >= 0) {
        ::fcntl(keys, F_SETFL, O_NONBLOCK);
        if (options.bytes.empty() && signalsSent)
            allKeysWritten();
    }
    const auto deadline = start + options.timeout;
    auto remainingMs = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return static_cast<int>(std::max<long long>(left.count(), 0));
    };

    if (options.hold.count() > 0)
        std::this_thread::sleep_for(options.hold);
    while ((output >= 0 || errors >= 0) && !run.timedOut) {
        pollfd fds[3];
        nfds_t count = 0;
        for (const auto& [fd, events] : {std::pair{signalsSent ? keys : -1, POLLOUT},
                                         std::pair{output, POLLIN}, std::pair{errors, POLLIN}})
            if (fd >= 0)
                fds[count++] = {fd, static_cast<short>(events), 0};
        const int ready = ::poll(fds, count, remainingMs());
        if (ready == 0) {
            run.timedOut = true;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == keys) {
                const ssize_t sent =
                    ::write(keys, options.bytes.data() + written, options.bytes.size() - written);
                if (sent > 0)
                    written += static_cast<std::size_t>(sent);
                if (sent < 0 && errno != EAGAIN && errno != EINTR)
                    closeFd(keys);
                else if (written == options.bytes.size())
                    allKeysWritten();
            } else if (fds[i].fd == output) {
                if (!drain(output, run.out))
                    closeFd(output);
                if (!signalsSent && run.out.find(options.whenShown) != std::string::npos) {
                    signalsSent = true;
                    sendSignals(pid, options.signalsWhenShown, options.stopAround);
                }
                if (options.closeAfterLines >= 0 &&
                    std::count(run.out.begin(), run.out.end(), '\n') >= options.closeAfterLines) {
                    closeFd(output);
                    run.outputClosed = true;
                }
            } else if (!drain(errors, run.err)) {
                closeFd(errors);
            }
        }
    }
    closeFd(keys);
    closeFd(keysWritten);
    closeFd(output);
    closeFd(errors);

    int status = 0;
    rusage usage{};
    if (run.timedOut)
        ::kill(-pid, SIGKILL);
    for (;;) {
        const pid_t reaped = ::wait4(pid, &status, run.timedOut ? 0 : WNOHANG, &usage);
        if (reaped == pid)
            break;
        if (reaped < 0 && errno != EINTR) {
            ADD_FAILURE() << "wait4: " << std::strerror(errno);
            return run;
        }
        if (reaped == 0 && Clock::now() >= deadline) {
            run.timedOut = true;
            ::kill(-pid, SIGKILL);
        } else if (reaped == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (run.timedOut)
        ADD_FAILURE() << "the program did not end within " << options.timeout.count() << " ms";
    run.seconds = secondsSince(start);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.leftBehind = ::kill(-pid, 0) == 0 || errno != ESRCH;
    return run;
}

ChildRun runBuilt(std::string_view bytes) {
    Options options;
    options.bytes = bytes;
    return runBuilt(options);
}

// Where two long texts part, for a message that stays readable.
std::string difference(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return "none";
    const auto at = static_cast<std::size_t>(
        std::mismatch(actual.begin(),
                      actual.begin() +
                          static_cast<std::ptrdiff_t>(std::min(actual.size(), expected.size())),
                      expected.begin())
            .first -
        actual.begin());
    const std::size_t from = at < 80 ? 0 : at - 80;
    return "at byte " + std::to_string(at) + " of " + std::to_string(actual.size()) + " / " +
           std::to_string(expected.size()) + "\nactual:   \"" + actual.substr(from, 160) +
           "\"\nexpected: \"" + expected.substr(from, 160) + "\"";
}

bool onlyTranscriptBytes(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\n' || (byte >= 32 && byte <= 126);
    });
}

bool endsWith(const std::string& text, std::string_view ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

long countOf(const std::string& text, char c) {
    return static_cast<long>(std::count(text.begin(), text.end(), c));
}

constexpr std::string_view speedPrompt =
    "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    ";

TEST(PipeRun, TypicalDialogueEndsWithStatusZero) {
    const ChildRun run = runBuilt("500\n5\n12\n1\n");
    ASSERT_TRUE(run.exited && run.status == 0) << run;
    EXPECT_EQ(run.err, "");
    const std::string& text = run.out;
    EXPECT_EQ(text.rfind("Program optimalizuje kmitocet krystalu procesoru ATMEL AT89C2051\n", 0),
              0u);
    for (const std::string_view line : {
             std::string_view("cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    500\n"),
             std::string_view("zadej napajeci napeti (3 nebo 5V)                    5\n"),
             std::string_view("optimalni kmitocet krystalu                17.01601      [ MHz ]\n"),
             std::string_view("zadej zvoleny kmitocet [MHz]   12\n"),
             std::string_view("spotreba je    6.78          [ mA ]\n"),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_TRUE(endsWith(text, "0 = opakuj,  1 = konec   1\n"))
        << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
    EXPECT_TRUE(onlyTranscriptBytes(text));
}

struct Script {
    const char* name;
    std::string_view bytes;
};

std::ostream& operator<<(std::ostream& os, const Script& script) {
    return os << script.name;
}

class PipeTranscript : public ::testing::TestWithParam<Script> {};

// The process around the dialogue (descriptors, buffering, exit status)
// adds nothing to and takes nothing from what the dialogue writes.
TEST_P(PipeTranscript, BuiltProgramWritesWhatTheInProcessRunWrites) {
    const std::string_view bytes = GetParam().bytes;
    const ChildRun run = runBuilt(bytes);
    const TranscriptRun expected = runTranscript(bytes);
    ASSERT_TRUE(run.exited) << run;
    EXPECT_EQ(run.status, expected.outcome.status);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == expected.text) << difference(run.out, expected.text);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PipeTranscript,
    ::testing::Values(Script{"Typical", "500\n5\n12\n1\n"},
                      Script{"RepeatedThenInputEnds", "500\n3\n12\n0\n250\n5\n30\n0\n"},
                      Script{"FiveRefusals", "3000\n2500\n2100\n2001\n5000\n6000\n500\n5\n12\n1\n"},
                      Script{"VoltageAskedAgain", "500\n4\n0\n5\n1\n3\n12\n1\n"},
                      Script{"OutOfRangeMenuEnds", "2000\n3\n0\n"},
                      Script{"OutOfRangeMenuAgain", "2000\n3\n2\n500\n5\n12\n1\n"},
                      Script{"ErrorAt991", "0\n5\n"}, Script{"ErrorAt1372", "-1\n5\n"},
                      Script{"EndsAtEmptyEntry", "500\n5\n"},
                      Script{"EndsInUnfinishedEntry", "500\n5\n1"},
                      Script{"EndsInUnfinishedLastEntry", "500\n5\n12\n1"},
                      Script{"CrLf", "500\r\n5\r\n12\r\n1\r\n"}, Script{"Cr", "500\r5\r12\r1\r"},
                      Script{"CrThenLfAreOneEnter", "500\r\n\n5\r\r\n12\n\r1\r"},
                      Script{"Erasing", "7\x1b"
                                        "50x\b0\x7f"
                                        "0\n5\n99\b\b12\n\x7f\x7f"
                                        "1\n"}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// A line of a megabyte: the entry takes its first 255 characters and the
// rest pass through without being kept.
TEST(PipeInput, MegabyteLineIsCutToTheEntryLimitQuicklyAndInLittleMemory) {
    const std::string_view head = "5";
    const std::string_view tail = "\n5\n12\n1\n";
    constexpr std::size_t lineLength = 1'000'000;
    // From a file written piece by piece: ru_maxrss also counts the pages
    // of this process that the fork copied, and a megabyte held here would
    // hide a megabyte held there.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string piece(10'000, 'x');
    std::fwrite(head.data(), 1, head.size(), file);
    for (std::size_t written = 0; written < lineLength; written += piece.size())
        std::fwrite(piece.data(), 1, piece.size(), file);
    std::fwrite(tail.data(), 1, tail.size(), file);
    ASSERT_EQ(std::fflush(file), 0);
    std::rewind(file);

    // The same dialogue with a short entry, for the memory it needs anyway.
    const ChildRun typical = runBuilt("500\n5\n12\n1\n");
    Options options;
    options.input = Input::File;
    options.file = fileno(file);
    const ChildRun run = runBuilt(options);
    std::fclose(file);
    ASSERT_TRUE(run.exited && run.status == 0) << run;
    EXPECT_EQ(run.err, "");
    // Processor time, which a busy machine does not stretch as it does the
    // time on the clock; another pass over the line for each byte of it
    // would take minutes.
    EXPECT_LT(run.cpuSeconds, 2.0);
    EXPECT_EQ(countOf(run.out, 'x'), 254);
    EXPECT_NE(run.out.find(std::string(speedPrompt) + "5" + std::string(18, 'x') + "\n"),
              std::string::npos);
    // Under the emulator ru_maxrss is the emulator's, which alone is more;
    // under the sanitizers their shadow memory and this test's own pages,
    // which the fork copied, come to the bound by themselves. The
    // comparison with the typical run below still holds in both.
    if (!KMITOCET_UNDER_EMULATOR && !KMITOCET_SANITIZED) {
        EXPECT_LT(run.peakKb, 16 * 1024);
    }
    // Not even the line once over.
    EXPECT_LT(run.peakKb, typical.peakKb + static_cast<long>(lineLength / 2 / 1024))
        << "typical run: " << typical.peakKb << " kB";
    const TranscriptRun expected =
        runTranscript(std::string(head) + std::string(lineLength, 'x') + std::string(tail));
    EXPECT_TRUE(run.out == expected.text) << difference(run.out, expected.text);

    RecordProperty("megabyte_line_seconds", std::to_string(run.seconds));
    RecordProperty("megabyte_line_peak_kb", std::to_string(run.peakKb));
    RecordProperty("typical_run_peak_kb", std::to_string(typical.peakKb));
    std::cout << "megabyte line: " << run.seconds << " s (" << run.cpuSeconds
              << " s of processor time), peak " << run.peakKb << " kB (typical run: peak "
              << typical.peakKb << " kB)\n";
}

// Every byte value as a key. The Enter, erase and Esc bytes come where the
// run still ends normally; the other 251 follow "500" in the speed entry.
TEST(PipeInput, EveryByteValueAsAKeyLeavesOnlyPrintableAsciiAndLineFeeds) {
    std::string bytes = "500";
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r' && byte != 8 && byte != 27 && byte != 127)
            bytes.push_back(static_cast<char>(byte));
    bytes += "\x08\x7f\r\n9\x1b"
             "5\n12\n1\n";
    const ChildRun run = runBuilt(bytes);
    ASSERT_TRUE(run.exited && run.status == 0) << run;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(onlyTranscriptBytes(run.out));
    // 0-31 less the four keys, 128-255 less the two erased at the end, and
    // the '?' key itself.
    EXPECT_EQ(countOf(run.out, '?'), 28 + 126 + 1);
    EXPECT_NE(run.out.find("spotreba je    6.78          [ mA ]\n"), std::string::npos);
    const TranscriptRun expected = runTranscript(bytes);
    EXPECT_TRUE(run.out == expected.text) << difference(run.out, expected.text);
}

// An empty pipe or file is no failure: the run ends at the first entry.
TEST(PipeInput, NoInputEndsAfterTheSpeedPrompt) {
    const std::string expected =
        "rezimu na preruseni od casovace.\n\n\n\n\n\n"
        "zadej pozadovanou prumernou vypocetni rychlost procesoru v strojovych\n" +
        std::string(speedPrompt) + "\n";
    for (const Input input : {Input::Bytes, Input::DevNull}) {
        Options options;
        options.input = input;
        const ChildRun run = runBuilt(options);
        ASSERT_TRUE(run.exited && run.status == 0) << run;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Program optimalizuje", 0), 0u) << run.out;
        EXPECT_TRUE(endsWith(run.out, expected)) << run.out;
        EXPECT_EQ(run.out, runTranscript("").text);
    }
}

// Input that cannot be read is a failure the user is told of, as output
// that cannot be written is; what was shown before it stays.
TEST(PipeInput, ReadFailuresAreReportedWithTheirReasonAndStatusThree) {
    struct Case {
        Input input;
        const char* reason;
    };
    for (const Case& c :
         {Case{Input::Directory, "Is a directory"}, Case{Input::Closed, "Bad file descriptor"}}) {
        SCOPED_TRACE(c.reason);
        Options options;
        options.input = c.input;
        const ChildRun run = runBuilt(options);
        ASSERT_TRUE(run.exited) << run;
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "kmitocet: cannot read the input: " + std::string(c.reason) + "\n");
        EXPECT_EQ(run.out.rfind("Program optimalizuje", 0), 0u) << run.out;
        EXPECT_TRUE(endsWith(run.out, "v strojovych\n" + std::string(speedPrompt))) << run.out;
    }
}

// `kmitocet < script | head -n 3`: the reader goes while a long search is
// still being written.
TEST(PipeOutput, ClosedReaderEndsTheRunPromptlyAndQuietly) {
    for (const std::string_view script :
         {std::string_view("-1\n5\n"), std::string_view("1E-40\n3\n")}) {
        SCOPED_TRACE("speed and voltage " + std::string(script.substr(0, script.find('\n'))) +
                     ", " + std::string(script.substr(script.find('\n') + 1, 1)));
        Options options;
        options.bytes = script;
        options.closeAfterLines = 3;
        // A run that went on past the closed pipe would wait for its next
        // entry and never end.
        options.keepInputOpen = true;
        const ChildRun run = runBuilt(options);
        // Speed -1 ends with error 6 when its output is read to the end, so
        // status 0 says the run ended at the closed pipe.
        ASSERT_TRUE(run.exited) << run;
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.outputClosed);
        EXPECT_FALSE(run.leftBehind);
        EXPECT_EQ(run.out.rfind("Program optimalizuje kmitocet krystalu procesoru ATMEL "
                                "AT89C2051\ntak, aby vzhledm k pozadovane prumerne vypocetni "
                                "rychlosti byl\nprikon procesoru minimalni.",
                                0),
                  0u);
    }
}

TEST(PipeOutput, LongSearchTranscriptTime) {
    const ChildRun run = runBuilt("-1\n5\n");
    ASSERT_TRUE(run.exited && run.status == 6) << run;
    EXPECT_TRUE(endsWith(run.out, "\nError 6 at pgm-ctr: 1372"));
    // Processor time, as a busy machine does not stretch it; the speed
    // itself is for the benchmark to show.
    EXPECT_LT(run.cpuSeconds, 5.0);
    RecordProperty("speed_minus_one_seconds", std::to_string(run.seconds));
    RecordProperty("speed_minus_one_bytes", std::to_string(run.out.size()));
    std::cout << "speed -1 transcript: " << run.out.size() << " bytes, " << countOf(run.out, '\n')
              << " lines in " << run.seconds << " s (" << run.cpuSeconds
              << " s of processor time)\n";
}

// ---------------------------------------------------------------------------
// Output that cannot be written is a failure the user is told of; a reader
// that went away is a quiet end.

TEST(PipeOutput, WriteFailuresAreReportedWithTheirReasonAndStatusThree) {
    struct Case {
        Output output;
        const char* reason;
    };
    for (const Case& c : {Case{Output::DevFull, "No space left on device"},
                          Case{Output::Closed, "Bad file descriptor"}}) {
        SCOPED_TRACE(c.reason);
        Options options;
        options.bytes = "500\n5\n12\n1\n";
        options.output = c.output;
        const ChildRun run = runBuilt(options);
        ASSERT_TRUE(run.exited) << run;
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "kmitocet: cannot write the output: " + std::string(c.reason) + "\n");
    }
}

// `ulimit -f`: the write past the limit fails, and the signal the kernel
// sends with it is not taken for one sent from outside.
TEST(PipeOutput, AFileGrownPastItsLimitIsAWriteFailure) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Options options;
    options.bytes = "-1\n5\n";
    options.output = Output::File;
    options.outputFile = fileno(file);
    options.fileSizeLimit = 100000;
    const ChildRun run = runBuilt(options);
    std::fclose(file);
    ASSERT_TRUE(run.exited) << run;
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "kmitocet: cannot write the output: File too large\n");
}

// A parent may leave the descriptors non-blocking; the program then waits
// for them like any other, and does not spin while nothing moves.
TEST(PipeOutput, NonBlockingDescriptorsAreWaitedOnNotSpunOn) {
    Options options;
    options.bytes = "-1\n5\n";
    options.nonBlocking = true;
    // Neither a key nor a read for two seconds: the program first waits
    // for its first key, and then (for the long search) for its output to
    // drain.
    options.hold = std::chrono::milliseconds(2000);
    const ChildRun run = runBuilt(options);
    ASSERT_TRUE(run.exited) << run;
    EXPECT_EQ(run.status, 6);
    EXPECT_TRUE(run.out == runTranscript(options.bytes).text)
        << difference(run.out, runTranscript(options.bytes).text);
    // Spinning on EAGAIN takes the whole two held seconds of processor
    // time; the search itself, under the sanitizers, about a third of one.
    EXPECT_LT(run.cpuSeconds, 1.0) << "of " << run.seconds << " s";
}

// ---------------------------------------------------------------------------
// Start-up with too little memory: the program reports it and ends, or runs
// whole; it never dies half-way. Below some limit the system cannot even
// load it, which is not the program's to report.

TEST(PipeRun, TooLittleMemoryIsProgramTooBigWithStatusOne) {
#if KMITOCET_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve far more address space than any limit tried here";
#elif KMITOCET_UNDER_EMULATOR
    GTEST_SKIP() << "the limit falls on the emulator, whose buffer for translated code alone "
                    "is far more than any limit tried here";
#else
    const std::string_view bytes = "500\n5\n12\n1\n";
    const std::string whole = runTranscript(bytes).text;
    int tooBig = 0;
    int ran = 0;
    // The loader needs about 7 MiB with MPFR, GMP and the C++ run-time
    // shared (4.2 MiB with them linked in), the whole run 300 to 400 KiB
    // more: the sweep goes well past both, in steps finer than the band
    // where the start-up check is what fails.
    for (long kb = 2000; kb <= 16000; kb += 100) {
        Options options;
        options.bytes = bytes;
        options.addressSpaceKb = kb;
        const ChildRun run = runBuilt(options);
        SCOPED_TRACE("ulimit -v " + std::to_string(kb) + ": " + run.err);
        ASSERT_TRUE(run.exited) << run;
        // The loader's own failure (its message varies with what it could
        // not map); the program never exits with 127.
        if (run.status == 127 && run.out.empty())
            continue;
        if (run.status == 1) {
            ++tooBig;
            EXPECT_EQ(run.out, "Program too big");
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(ran, 0) << "too big after it had run with less";
            continue;
        }
        ++ran;
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out == whole) << difference(run.out, whole);
    }
    EXPECT_GT(tooBig, 0) << "no limit made the start-up check fail";
    EXPECT_GT(ran, 0) << "no limit let the program run";
#endif
}

// ---------------------------------------------------------------------------
// A signal the parent ignored stays ignored: `nohup kmitocet`, or a job
// started with `&` that an interrupt from the terminal must not end.

TEST(PipeRun, SignalsIgnoredAtStartStayIgnored) {
    Options options;
    options.bytes = "500\n5\n12\n1\n";
    options.ignored = {SIGHUP, SIGINT, SIGQUIT, SIGUSR1};
    // Sent once the program has set itself up and asks for the speed.
    options.whenShown = speedPrompt;
    options.signalsWhenShown = {SIGHUP, SIGINT, SIGQUIT, SIGUSR1};
    const ChildRun run = runBuilt(options);
    ASSERT_TRUE(run.exited) << run;
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out == runTranscript(options.bytes).text);
}

// Signals whose default ends a process, handled or not, end the run as
// that signal while a key is awaited.
TEST(PipeRun, EveryEndingSignalEndsTheRunAsItself) {
    for (const int signal : {SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                             SIGXFSZ, SIGPWR, SIGRTMIN, SIGRTMAX}) {
        // This test itself then runs under the emulator, which moves each
        // real-time signal it sends onto a higher one of the host, keeping
        // the lowest for its own use: the last has none to go to.
        if (KMITOCET_UNDER_EMULATOR && signal == SIGRTMAX) {
            std::cout << "not sent under the emulator: " << strsignal(signal) << "\n";
            continue;
        }
        SCOPED_TRACE(strsignal(signal));
        Options options;
        options.bytes = "500\n";
        options.whenShown = speedPrompt;
        options.signalsWhenShown = {signal};
        const ChildRun run = runBuilt(options);
        EXPECT_FALSE(run.exited) << run;
        EXPECT_EQ(run.signal, signal) << run;
    }
}

// Two ending signals that come together, pending while the run was
// stopped: the first one delivered decides how the run ends. Linux delivers
// pending standard signals lowest number first, so SIGHUP before SIGTERM,
// though SIGTERM was sent first.
TEST(PipeRun, TheFirstOfTwoEndingSignalsDecides) {
    Options options;
    options.whenShown = speedPrompt;
    options.signalsWhenShown = {SIGTERM, SIGHUP};
    options.stopAround = true;
    const ChildRun run = runBuilt(options);
    EXPECT_FALSE(run.exited) << run;
    EXPECT_EQ(run.signal, SIGHUP) << run;
}

// An ending signal that comes after the last byte is written, while the
// run winds up, still ends it as that signal: the program stops itself
// after each write to its output, and the signal is sent at the stop after
// the closing answer's echo, the last of them.
TEST(PipeRun, ASignalAfterTheLastWriteStillEndsTheRunAsItself) {
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the emulator does not preload a library into the program";
    e2e::TempDir dir;
    const std::string_view bytes = "500\n5\n12\n1\n";
    dir.write("keys", bytes);
    const std::string whole = runTranscript(bytes).text;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("LD_PRELOAD", KMITOCET_STOP_AFTER_WRITE, 1);
        // A sanitizer's run time would insist on being loaded first.
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        const int in = ::open(dir.file("keys").c_str(), O_RDONLY);
        const int out = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0)
            ::_exit(126);
        ::execl(KMITOCET_BINARY, KMITOCET_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    bool sent = false;
    int status = 0;
    while (::waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
        if (!sent && dir.read("out") == whole) {
            sent = true;
            ::kill(child, SIGTERM);
        }
        ::kill(child, SIGCONT);
    }
    ASSERT_TRUE(sent) << "the whole transcript was never written: " << *dir.read("out");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

} // namespace
