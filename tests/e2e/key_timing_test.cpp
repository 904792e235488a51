// The built program in a real terminal (tmux), with keys that come together
// or split across reads: Esc right before another key, the markers of a
// bracketed paste, and an arrow key whose bytes come a few milliseconds
// apart.

#include "e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using e2e::milliseconds;
using e2e::PaneState;
using e2e::ProgramInPane;
using e2e::TmuxSession;

// As the pane shows them, trailing blanks removed.
constexpr std::string_view speedPrompt =
    "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)";
constexpr std::string_view speedPromptBlanks = "    ";
constexpr std::string_view voltagePrompt = "zadej napajeci napeti (3 nebo 5V)";
// The full-load crystal of a speed of 500 cycles/ms.
constexpr std::string_view fullLoadOf500 = " 6            MHz";

// Well under the escape timeout of 50 ms, and far longer than the program
// needs to take a byte it waits for: the second half of a sequence comes
// while the first waits for it.
constexpr milliseconds splitGap{5};
// The most the halves may have been apart, as this test saw it, for a run
// to tell anything: a busy machine may keep the test from sending the
// second half in time, and the program then rightly takes the Esc alone.
constexpr milliseconds mostApart{30};

std::optional<std::size_t> rowStarting(const PaneState& pane, std::string_view text) {
    for (std::size_t i = 0; i < pane.rows.size(); ++i)
        if (pane.rows[i].rfind(text, 0) == 0)
            return i;
    return std::nullopt;
}

// The speed prompt with `entry` typed after it and the cursor at its end:
// the program has the terminal and waits for a key.
::testing::AssertionResult showsSpeedEntry(const TmuxSession& pane, std::string_view entry) {
    const std::string row = std::string(speedPrompt) +
                            std::string(entry.empty() ? std::string_view() : speedPromptBlanks) +
                            std::string(entry);
    const int column =
        static_cast<int>(speedPrompt.size() + speedPromptBlanks.size() + entry.size());
    PaneState last;
    if (pane.waitFor(
            [&](const PaneState& state) {
                const auto at = rowStarting(state, speedPrompt);
                return at && state.rows[*at] == row && state.cursorY == static_cast<int>(*at) &&
                       state.cursorX == column;
            },
            last))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no speed entry \"" << entry << "\" with the cursor after it\n"
           << last.describe();
}

// Once the voltage is asked for, the row above it gives the full-load
// crystal of the speed that was entered.
::testing::AssertionResult showsFullLoad(const TmuxSession& pane, std::string_view expected) {
    PaneState last;
    const bool asked = pane.waitFor(
        [](const PaneState& state) { return rowStarting(state, voltagePrompt).has_value(); }, last);
    if (!asked)
        return ::testing::AssertionFailure() << "the voltage was not asked for\n"
                                             << last.describe();
    const std::size_t at = *rowStarting(last, voltagePrompt);
    if (at == 0 || last.rows[at - 1] != expected)
        return ::testing::AssertionFailure() << "no full-load row \"" << expected << "\"\n"
                                             << last.describe();
    return ::testing::AssertionSuccess();
}

using KeyTiming = e2e::TmuxTest;

// ---------------------------------------------------------------------------
// Keys that tmux sends in one go, as fast typing or a paste brings them.

struct TogetherCase {
    const char* name;
    std::string keys; // typed literally, then Enter
};

std::ostream& operator<<(std::ostream& os, const TogetherCase& c) {
    return os << c.name;
}

class KeysTogether : public KeyTiming, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(KeysTogether, EnterTheSpeedTheyMean) {
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    ASSERT_TRUE(showsSpeedEntry(pane, ""));
    pane.type(GetParam().keys);
    pane.press("Enter");
    EXPECT_TRUE(showsFullLoad(pane, fullLoadOf500));
}

INSTANTIATE_TEST_SUITE_P(Typed, KeysTogether,
                         ::testing::Values(
                             // Esc erases the 999, then 500 is typed.
                             TogetherCase{"EscapeThenDigits", "999\x1b"
                                                              "500"},
                             // A terminal left in bracketed-paste mode by an earlier program.
                             TogetherCase{"PasteMarkers", "\x1b[200~500\x1b[201~"},
                             TogetherCase{"EscapeInsideAPaste", "\x1b[200~7\x1b"
                                                                "500\x1b[201~"}),
                         [](const ::testing::TestParamInfo<TogetherCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// A sequence split across reads. tmux sends a key's bytes in one write, so
// the keys come from a terminal of the test's own instead: the program runs
// in the pane with its standard input on that terminal, and the test writes
// each half straight to its master side.

class KeysTerminal {
public:
    KeysTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no terminal for the keys: " +
                                     std::string(std::strerror(errno)));
        path_ = ::ptsname(master_);
    }
    ~KeysTerminal() { hangUp(); }
    KeysTerminal(const KeysTerminal&) = delete;
    KeysTerminal& operator=(const KeysTerminal&) = delete;

    const std::string& path() const { return path_; }

    bool send(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = ::write(master_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // As when a terminal window is closed.
    void hangUp() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string path_;
};

// The bytes the process has read so far, from /proc/PID/io.
std::optional<long long> bytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return std::nullopt;
}

// Checked every fifth of a millisecond: the time it takes to notice is
// part of the gap between the halves. Gives the time of the last look that
// found them not yet read (`sent` at the latest), so the read came after it.
std::optional<std::chrono::steady_clock::time_point>
waitUntilRead(pid_t pid, long long count, std::chrono::steady_clock::time_point sent) {
    auto unread = sent;
    const auto deadline = std::chrono::steady_clock::now() + e2e::defaultTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto lookedAt = std::chrono::steady_clock::now();
        const auto read = bytesRead(pid);
        if (read && *read >= count)
            return unread;
        unread = lookedAt;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
}

// Esc reaches the program alone and waits for the rest; "[D" comes a few
// milliseconds later, well within the wait, and the two are the Left key.
// A wait much shorter than the one the program promises takes the Esc on
// its own, and "[D" as two characters of the entry.
TEST_F(KeyTiming, ArrowKeyInTwoWritesAFewMillisecondsApartIsLeft) {
    constexpr int attempts = 5;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        KeysTerminal keys;
        e2e::TempDir dir;
        dir.write("keys-from-tty.sh",
                  "#!/bin/sh\nexec " + std::string(KMITOCET_BINARY) + " < " + keys.path() + "\n");
        ASSERT_EQ(::chmod(dir.file("keys-from-tty.sh").c_str(), 0755), 0);
        ProgramInPane run(dir.file("keys-from-tty.sh"));
        TmuxSession& pane = run.pane();
        const pid_t pid = run.pid();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(showsSpeedEntry(pane, ""));
        ASSERT_TRUE(keys.send("5000"));
        ASSERT_TRUE(showsSpeedEntry(pane, "5000"));

        const auto before = bytesRead(pid);
        ASSERT_TRUE(before.has_value()) << "cannot see what the program read";
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(keys.send("\x1b"));
        const auto unread = waitUntilRead(pid, *before + 1, sent);
        ASSERT_TRUE(unread.has_value()) << "the program did not read the Esc";
        std::this_thread::sleep_for(splitGap);
        ASSERT_TRUE(keys.send("[D\r"));
        const auto apart = std::chrono::steady_clock::now() - *unread;
        if (apart > mostApart) {
            ASSERT_LT(attempt, attempts) << "the halves were never sent close enough together";
            continue;
        }
        EXPECT_TRUE(showsFullLoad(pane, fullLoadOf500))
            << "the halves came at most "
            << std::chrono::duration_cast<std::chrono::microseconds>(apart).count() << " us apart";

        // The keys' terminal going away while a key is awaited is the end of
        // the input, not a failure to read it.
        keys.hangUp();
        ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
        EXPECT_EQ(run.outcome(), "exit 0") << pane.state().describe();
        return;
    }
}

} // namespace
