// The built program in a real terminal (tmux): what it draws against the
// screen model, and the terminal it leaves behind on every way out.

#include "console/glyphs.h"
#include "console/key.h"
#include "e2e/tmux_session.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using e2e::milliseconds;
using e2e::PaneState;
using e2e::ProgramInPane;
using e2e::TmuxSession;

// One thing typed: literal text, a named tmux key pressed `times` times,
// text pasted, or a point where the screen must show the keys so far before
// going on.
struct Step {
    enum class Kind { Text, Key, Paste, Settle };
    Kind kind;
    std::string value;
    int times = 1;
};

using Script = std::vector<Step>;

Step text(std::string value) {
    return {Step::Kind::Text, std::move(value)};
}
Step key(std::string name, int times = 1) {
    return {Step::Kind::Key, std::move(name), times};
}
Step pasted(std::string value) {
    return {Step::Kind::Paste, std::move(value)};
}
Step settle() {
    return {Step::Kind::Settle, {}};
}

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What line entry gets from each named key, as the terminal's decoder makes
// it of the bytes tmux sends.
Key modelKey(const std::string& name) {
    if (name == "Enter")
        return Key::of(Key::Kind::Enter);
    if (name == "BSpace")
        return Key::of(Key::Kind::Backspace);
    if (name == "Escape")
        return Key::of(Key::Kind::Escape);
    if (name == "Left")
        return Key::of(Key::Kind::Left);
    if (name == "Right")
        return Key::character(0);
    if (name == "C-c")
        return Key::character(3);
    if (name == "C-z")
        return Key::character(26);
    if (name == "C-\\")
        return Key::character(28);
    ADD_FAILURE() << "no model for key " << name;
    return Key::character(0);
}

std::vector<Key> modelKeys(const Script& script, std::size_t steps) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < steps && i < script.size(); ++i) {
        const Step& step = script[i];
        if (step.kind == Step::Kind::Text || step.kind == Step::Kind::Paste) {
            for (const char c : step.value)
                keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
        } else if (step.kind == Step::Kind::Key) {
            for (int n = 0; n < step.times; ++n)
                keys.push_back(modelKey(step.value));
        }
    }
    return keys;
}

// The model as it stands waiting for the key after the first `steps` steps.
ScreenRun modelWaiting(const Script& script, std::size_t steps, int lineWidth = 80) {
    ScriptedKeyboard keyboard(modelKeys(script, steps));
    keyboard.pauseAtEnd();
    return runOnScreen(keyboard, lineWidth);
}
ScreenRun modelWaiting(const Script& script, int lineWidth = 80) {
    return modelWaiting(script, script.size(), lineWidth);
}

// The model run to its end with these keys.
ScreenRun modelEnded(const Script& script) {
    ScriptedKeyboard keyboard(modelKeys(script, script.size()));
    return runOnScreen(keyboard);
}

// The screen a terminal of `columns` x `rows` should show for the model:
// each cell's byte as its glyph, cut at the terminal's width.
struct Expected {
    std::vector<std::string> rows;
    int cursorX = 0;
    int cursorY = 0;
};

Expected shown(const ScreenRun& run, bool utf8, int columns = 80, int rows = 25) {
    Expected expected;
    for (int row = 1; row <= rows; ++row) {
        // Below the screen a taller terminal shows nothing of ours.
        if (row > static_cast<int>(run.rows.size())) {
            expected.rows.emplace_back();
            continue;
        }
        const std::string& cells = run.rows.at(static_cast<std::size_t>(row - 1));
        std::string line;
        for (std::size_t i = 0; i < cells.size() && static_cast<int>(i) < columns; ++i)
            appendGlyph(line, static_cast<std::uint8_t>(cells[i]), utf8);
        line.erase(line.find_last_not_of(' ') + 1);
        expected.rows.push_back(line);
    }
    // A cursor sent past the last column stops at it.
    expected.cursorX = std::min(run.cursorColumn, columns) - 1;
    expected.cursorY = run.cursorRow - 1;
    return expected;
}

// Once the program has ended, the shell's prompt must start a line of its
// own: a cursor left inside a line goes to the start of the next.
// On the terminal's last row, that line feed scrolls it.
Expected ended(Expected expected) {
    if (expected.cursorX != 0) {
        expected.cursorX = 0;
        ++expected.cursorY;
    }
    if (expected.cursorY >= static_cast<int>(expected.rows.size())) {
        expected.rows.erase(expected.rows.begin());
        expected.rows.emplace_back();
        expected.cursorY = static_cast<int>(expected.rows.size()) - 1;
    }
    return expected;
}

bool matches(const PaneState& pane, const Expected& expected) {
    return pane.rows == expected.rows && pane.cursorX == expected.cursorX &&
           pane.cursorY == expected.cursorY;
}

std::string difference(const PaneState& pane, const Expected& expected) {
    std::ostringstream text;
    text << "expected cursor at row " << expected.cursorY + 1 << " column " << expected.cursorX + 1
         << "; rows that differ (expected, then shown):\n";
    for (std::size_t i = 0; i < std::max(pane.rows.size(), expected.rows.size()); ++i) {
        const std::string want = i < expected.rows.size() ? expected.rows[i] : "(no row)";
        const std::string got = i < pane.rows.size() ? pane.rows[i] : "(no row)";
        if (want != got)
            text << "row " << i + 1 << " want |" << want << "|\n       got  |" << got << "|\n";
    }
    text << "the pane: " << pane.describe();
    return text.str();
}

::testing::AssertionResult showsModel(const TmuxSession& pane, const Expected& expected,
                                      std::string_view when,
                                      milliseconds timeout = e2e::defaultTimeout) {
    PaneState last;
    if (pane.waitFor([&](const PaneState& state) { return matches(state, expected); }, last,
                     timeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen does not match the model " << when << "\n"
                                         << difference(last, expected);
}

// Types the script; where the next key could change what a key before it
// means, waits for the screen to show it first. A lone Esc is told from the
// start of a key's sequence only by the pause after it.
// `size` is the terminal's: the model is drawn on it.
struct PaneSize {
    int columns = 80;
    int rows = 25;
    int lineWidth() const { return columns >= 80 ? 80 : 40; }
};

::testing::AssertionResult play(const TmuxSession& pane, const Script& script, bool utf8 = true,
                                PaneSize size = {}) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        const Step& step = script[i];
        if (step.kind == Step::Kind::Text)
            pane.type(step.value);
        else if (step.kind == Step::Kind::Paste)
            pane.paste(step.value);
        else if (step.kind == Step::Kind::Key)
            pane.press(step.value, step.times);
        const bool wait = step.kind == Step::Kind::Settle ||
                          (step.kind == Step::Kind::Key && step.value == "Escape");
        if (!wait)
            continue;
        auto shownSoFar = showsModel(
            pane,
            shown(modelWaiting(script, i + 1, size.lineWidth()), utf8, size.columns, size.rows),
            "after the first " + std::to_string(i + 1) + " steps of the keys");
        if (!shownSoFar)
            return shownSoFar;
    }
    return ::testing::AssertionSuccess();
}

// The first prompt shown: the program has set the terminal up and waits.
::testing::AssertionResult atSpeedPrompt(const TmuxSession& pane, bool utf8 = true,
                                         PaneSize size = {}) {
    return showsModel(pane,
                      shown(modelWaiting({}, size.lineWidth()), utf8, size.columns, size.rows),
                      "at the first prompt");
}

std::string repeated(std::string_view unit, std::size_t length) {
    std::string out;
    while (out.size() < length)
        out += unit;
    out.resize(length);
    return out;
}

const Script toClosingPrompt = {text("500"),  key("Enter"), text("5"),
                                key("Enter"), text("12"),   key("Enter")};
const Script clearedThenTypical = {text("500"),  key("Enter"), settle(),    text("5"),
                                   key("Enter"), text("12"),   key("Enter")};
const std::string shellLine = "echo '$ kmitocet'";
const Script toChosenFrequency = {text("500"), key("Enter"), text("5"), key("Enter")};

using TerminalTest = e2e::TmuxTest;

// The program on a terminal of `columns` x `rows`.
ProgramInPane::Options sized(int columns, int rows) {
    ProgramInPane::Options options;
    options.pane.columns = columns;
    options.pane.rows = rows;
    return options;
}

// The program run with support/io_on_cue.cpp preloaded, cued by `cue`.
std::string withCue(const std::string& cue) {
    // A sanitizer's run time would insist on being loaded first.
    return "LD_PRELOAD=" KMITOCET_IO_ON_CUE " ASAN_OPTIONS=verify_asan_link_order=0 " + cue;
}

// The bytes of TerminalBackend::restoreSequence and of the line feed after
// it, in hex for the cue.
constexpr const char* restoreWrite = "1b371b5b721b38";
constexpr const char* lastLineFeed = "0d0a";

// ---------------------------------------------------------------------------
// What the terminal shows is the screen model, cell for cell.

struct ScreenCase {
    const char* name;
    Script keys;
    const char* locale = "C.UTF-8";
    PaneSize size = {};
    std::string setUp = {}; // shell commands before the program starts
};

std::ostream& operator<<(std::ostream& os, const ScreenCase& c) {
    return os << c.name;
}

class TerminalScreen : public TerminalTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(TerminalScreen, MatchesTheModelForTheSameKeys) {
    const ScreenCase& c = GetParam();
    const bool utf8 = std::string_view(c.locale) != "C";
    ProgramInPane::Options options = sized(c.size.columns, c.size.rows);
    options.pane.locale = c.locale;
    options.setUp = c.setUp;
    ProgramInPane run(KMITOCET_BINARY, options);
    ASSERT_TRUE(atSpeedPrompt(run.pane(), utf8, c.size));
    ASSERT_TRUE(play(run.pane(), c.keys, utf8, c.size));
    EXPECT_TRUE(showsModel(
        run.pane(),
        shown(modelWaiting(c.keys, c.size.lineWidth()), utf8, c.size.columns, c.size.rows),
        "after all the keys"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalScreen,
    ::testing::Values(
        ScreenCase{"TypicalRunAtTheClosingPrompt", toClosingPrompt},
        ScreenCase{"VoltageRefusedThenAccepted",
                   {text("500"), key("Enter"), text("4"), key("Enter"), settle(), text("3"),
                    key("Enter")}},
        ScreenCase{"EntryEditedWithBackspaceEscAndLeft",
                   {text("12x"), key("BSpace"), settle(), key("Escape"), text("5009"), key("Left"),
                    key("Enter"), text("37"), key("Left")}},
        ScreenCase{"LongestEntryWrapsOverFourRowsThenBackspaces",
                   {text(repeated("1234567890", 255)), settle(), key("BSpace", 80)}},
        ScreenCase{"LongestEntryAtTheBottomRowScrolls",
                   toChosenFrequency +
                       Script{text(repeated("9876543210", 255)), settle(), key("BSpace", 100)}},
        ScreenCase{"RightArrowEntersCodeZeroShownBlank", {key("Right"), text("5")}},
        ScreenCase{"BytesAboveAsciiEachTakeACell", {text("\u00e9\u0159\u20ac")}},
        ScreenCase{"SignalKeysAreCharacters",
                   {key("C-c"), key("C-z"), key("C-\\"), settle(), key("BSpace", 3), text("500"),
                    key("Enter")}},
        ScreenCase{"SignalKeysAndBytesAboveAsciiAsQuestionMarksWithoutUtf8",
                   {key("C-c"), key("C-z"), key("C-\\"), text("\u00e9")},
                   "C"},
        ScreenCase{"LongSearchScrolls", {text("1"), key("Enter"), text("5"), key("Enter")}},
        // The most common size, and the smallest that takes the screen: row
        // 25 is off the terminal, and the screen is cleared, the shell's
        // line above included.
        ScreenCase{"TypicalRunOn80x24", clearedThenTypical, "C.UTF-8", {80, 24}, shellLine},
        ScreenCase{"TypicalRunOn40x24", clearedThenTypical, "C.UTF-8", {40, 24}, shellLine},
        // What the terminal was left with by an earlier program.
        ScreenCase{
            "TypicalRunUnderOcrnl", toClosingPrompt, "C.UTF-8", {}, "stty ocrnl -onlcr onlret"},
        ScreenCase{"TypicalRunUnderTabDelaysAndOnocr",
                   toClosingPrompt,
                   "C.UTF-8",
                   {},
                   "stty onocr tab1 cr3 nl1"},
        ScreenCase{"PasteIntoATerminalLeftMarkingPastes",
                   {pasted("500"), settle(), key("Enter"), pasted("5"), key("Enter")},
                   "C.UTF-8",
                   {},
                   "printf '\\033[?2004h'"}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Every way out gives the terminal back as it was.

struct WayOut {
    const char* name;
    Script keys;    // typed once the first prompt shows
    int signal = 0; // then sent from outside, while the next key is awaited
    std::string outcome;
    std::string shellStatus;
    std::optional<std::string> input = std::nullopt; // stdin from a file instead
};

std::ostream& operator<<(std::ostream& os, const WayOut& c) {
    return os << c.name;
}

const Script halfEntered = {text("50")};

class TerminalExit : public TerminalTest,
                     public ::testing::WithParamInterface<std::tuple<WayOut, bool>> {};

TEST_P(TerminalExit, GivesTheTerminalBack) {
    const auto& [way, hideCursor] = GetParam();
    if (KMITOCET_UNDER_EMULATOR && way.signal == SIGRTMIN)
        GTEST_SKIP() << "this test then runs under the emulator too, which sends SIGRTMIN as "
                        "another of the host's real-time signals, keeping the lowest for itself";
    ProgramInPane::Options options;
    options.hideCursor = hideCursor;
    options.input = way.input;
    ProgramInPane run(KMITOCET_BINARY, options);
    TmuxSession& pane = run.pane();

    if (!way.input) {
        ASSERT_TRUE(atSpeedPrompt(pane));
        // While it runs the region is the window's 24 rows, so the check
        // after the end can tell whether it was put back.
        const PaneState running = pane.state();
        EXPECT_EQ(running.scrollLower, 23) << running.describe();
        EXPECT_EQ(running.cursorVisible, !hideCursor) << running.describe();
        ASSERT_TRUE(play(pane, way.keys));
        if (way.signal != 0) {
            ASSERT_TRUE(showsModel(pane, shown(modelWaiting(way.keys), true), "at the prompt"));
            const pid_t pid = run.pid();
            ASSERT_GT(pid, 0) << "the launcher did not tell the program's pid";
            ASSERT_EQ(::kill(pid, way.signal), 0);
        }
    }
    ASSERT_TRUE(run.waitForEnd()) << "the program did not end\n" << pane.state().describe();

    EXPECT_EQ(run.outcome(), way.outcome) << "how the program ended, from its wait status";
    EXPECT_EQ(run.shellStatus(), way.shellStatus) << "$? of the shell that ran it";
    EXPECT_EQ(run.modesAfter(), run.modesBefore()) << "stty -g after the end differs";
    const PaneState after = pane.state();
    EXPECT_EQ(after.scrollUpper, 0) << after.describe();
    EXPECT_EQ(after.scrollLower, 24) << after.describe();
    EXPECT_EQ(after.cursorVisible, !hideCursor) << after.describe();

    // The last screen stays as the model left it.
    if (KMITOCET_UNDER_EMULATOR &&
        (way.signal == SIGQUIT || way.signal == SIGSEGV || way.signal == SIGTRAP))
        GTEST_SKIP() << "for a signal that dumps core the emulator writes a line of its own to "
                        "the terminal after the program has ended";
    const ScreenRun model = way.input    ? runOnScreen(*way.input)
                            : way.signal ? modelWaiting(way.keys)
                                         : modelEnded(way.keys);
    EXPECT_TRUE(showsModel(pane, ended(shown(model, true)), "after the end", milliseconds(0)));
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalExit,
    ::testing::Combine(
        ::testing::Values(
            WayOut{"OneAtTheClosingPrompt", toClosingPrompt + Script{text("1"), key("Enter")}, 0,
                   "exit 0", "0"},
            WayOut{"ZeroAtTheMenu",
                   {text("1000"), key("Enter"), text("5"), key("Enter"), text("0"), key("Enter")},
                   0,
                   "exit 0",
                   "0"},
            WayOut{"RunTimeError",
                   {text("0"), key("Enter"), text("5"), key("Enter")},
                   0,
                   "exit 11",
                   "11"},
            WayOut{"SignalKeysTypedThenTheRunGoesOn",
                   Script{key("C-c"), key("C-z"), key("C-\\"), settle(), key("BSpace", 3)} +
                       toClosingPrompt + Script{text("1"), key("Enter")},
                   0, "exit 0", "0"},
            WayOut{"Term", halfEntered, SIGTERM, "signal 15", "143"},
            WayOut{"Hup", halfEntered, SIGHUP, "signal 1", "129"},
            WayOut{"Int", halfEntered, SIGINT, "signal 2", "130"},
            WayOut{"Quit", halfEntered, SIGQUIT, "signal 3", "131"},
            WayOut{"Segv", halfEntered, SIGSEGV, "signal 11", "139"},
            WayOut{"Trap", halfEntered, SIGTRAP, "signal 5", "133"},
            WayOut{"Usr1", halfEntered, SIGUSR1, "signal 10", "138"},
            WayOut{"Alrm", halfEntered, SIGALRM, "signal 14", "142"},
            WayOut{"Xcpu", halfEntered, SIGXCPU, "signal 24", "152"},
            WayOut{"FirstRealTime", halfEntered, SIGRTMIN, "signal 34", "162"},
            WayOut{"EndOfInputFromAFile", {}, 0, "exit 0", "0", "500\n5\n"}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<WayOut, bool>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "CursorHidden" : "CursorShown");
    });

// The error report sits below an empty row under the voltage entry, and the
// shell's prompt starts on the line after it.
TEST_F(TerminalTest, RunTimeErrorReportEndsTheScreen) {
    ProgramInPane run(KMITOCET_BINARY);
    ASSERT_TRUE(atSpeedPrompt(run.pane()));
    ASSERT_TRUE(play(run.pane(), {text("0"), key("Enter"), text("5"), key("Enter")}));
    ASSERT_TRUE(run.waitForEnd()) << run.pane().state().describe();
    EXPECT_EQ(run.outcome(), "exit 11");
    const PaneState pane = run.pane().state();
    const std::string report = "Error 11 at pgm-ctr: 991";
    std::size_t voltageRow = pane.rows.size();
    for (std::size_t i = 0; i < pane.rows.size(); ++i) {
        if (pane.rows[i].rfind("zadej napajeci napeti (3 nebo 5V)", 0) == 0)
            voltageRow = i;
    }
    ASSERT_LT(voltageRow + 2, pane.rows.size()) << pane.describe();
    EXPECT_EQ(pane.rows[voltageRow].back(), '5') << pane.describe();
    EXPECT_EQ(pane.rows[voltageRow + 1], "") << pane.describe();
    EXPECT_EQ(pane.rows[voltageRow + 2], report) << pane.describe();
    EXPECT_EQ(pane.cursorY, static_cast<int>(voltageRow + 3)) << pane.describe();
    EXPECT_EQ(pane.cursorX, 0) << pane.describe();
}

// ---------------------------------------------------------------------------
// Stopped from outside, the terminal is the user's; continued, it is the
// program's again, raw and repainted. A stop it can see (SIGTSTP) it gives
// the terminal back for itself; one it cannot (SIGSTOP) leaves that to the
// shell, which puts its own settings back and may reset the terminal.

struct StopCase {
    const char* name;
    int signal;
    bool seen; // by the program, which then gives the terminal back
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) {
    return os << c.name;
}

class TerminalStop : public TerminalTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TerminalStop, GivesTheTerminalBackAndContinueTakesItAgain) {
    const StopCase& c = GetParam();
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    ASSERT_TRUE(atSpeedPrompt(pane));
    ASSERT_TRUE(play(pane, halfEntered + Script{settle()}));
    const pid_t pid = run.pid();
    ASSERT_GT(pid, 0);

    ASSERT_EQ(::kill(pid, c.signal), 0);
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
        << "not stopped by " << strsignal(c.signal) << "; state " << e2e::processState(pid);
    if (c.seen) {
        EXPECT_EQ(e2e::ttyModes(pane.paneTty()), run.modesBefore())
            << "while stopped, the terminal is not in the mode found at the start";
    } else {
        ASSERT_TRUE(e2e::setTtyModes(pane.paneTty(), run.modesBefore()));
        pane.resetTerminal();
    }
    PaneState stopped;
    EXPECT_TRUE(pane.waitFor(
        [](const PaneState& s) { return s.scrollUpper == 0 && s.scrollLower == 24; }, stopped))
        << "while stopped, the scroll region is not the whole screen\n"
        << stopped.describe();

    // What a shell writes meanwhile must be painted over on return.
    {
        const int tty = ::open(pane.paneTty().c_str(), O_WRONLY | O_NOCTTY);
        ASSERT_GE(tty, 0);
        const std::string_view scribble = "\x1b[H\x1b[2J[1]+  Stopped  kmitocet\r\n$ ";
        EXPECT_EQ(::write(tty, scribble.data(), scribble.size()),
                  static_cast<ssize_t>(scribble.size()));
        ::close(tty);
    }
    PaneState last;
    ASSERT_TRUE(pane.waitFor(
        [](const PaneState& s) {
            return !s.rows.empty() && s.rows[0] == "[1]+  Stopped  kmitocet";
        },
        last))
        << last.describe();

    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(showsModel(pane, shown(modelWaiting(halfEntered), true), "once continued"));
    std::istringstream settings(e2e::ttySettings(pane.paneTty()));
    const std::set<std::string> flags{std::istream_iterator<std::string>(settings), {}};
    for (const char* flag : {"-icanon", "-echo", "-isig", "-iexten", "-ixon", "-icrnl"})
        EXPECT_EQ(flags.count(flag), 1u) << flag << " not set once continued";

    // Echo, line editing or signal keys would each show here: "^C", nothing
    // until Enter, or the end of the run.
    const Script more = halfEntered + Script{text("0"), key("C-c")};
    ASSERT_TRUE(play(pane, {text("0"), key("C-c")}));
    ASSERT_TRUE(showsModel(pane, shown(modelWaiting(more), true), "typing once continued"));

    const Script rest = {key("BSpace"), key("Enter"), text("5"), key("Enter"),
                         text("12"),    key("Enter"), text("1"), key("Enter")};
    ASSERT_TRUE(play(pane, rest));
    ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 0");
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    EXPECT_TRUE(showsModel(pane, ended(shown(modelEnded(more + rest), true)), "after the end"));
}

INSTANTIATE_TEST_SUITE_P(Stops, TerminalStop,
                         ::testing::Values(StopCase{"Seen", SIGTSTP, true},
                                           StopCase{"Unseen", SIGSTOP, false}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// A resize repaints: cut to a narrower, lower terminal, whole again when it
// grows back.

TEST_F(TerminalTest, ResizeRepaintsTheScreen) {
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    ASSERT_TRUE(atSpeedPrompt(pane));
    ASSERT_TRUE(play(pane, halfEntered + Script{settle()}));
    const ScreenRun model = modelWaiting(halfEntered);

    pane.resize(60, 24);
    EXPECT_TRUE(showsModel(pane, shown(model, true, 60, 24), "on a 60x24 terminal"));

    pane.resize(80, 25);
    ASSERT_TRUE(showsModel(pane, shown(model, true), "grown back to 80x25"));

    const Script more = halfEntered + Script{text("0"), key("Enter")};
    ASSERT_TRUE(play(pane, {text("0"), key("Enter")}));
    EXPECT_TRUE(showsModel(pane, shown(modelWaiting(more), true), "typing after the resize"));
}

// ---------------------------------------------------------------------------
// While a long search prints, a stop, a continue and a resize are acted on
// between batches of output, so the screen at the end is the model's.

// The bytes of whole lines waiting in a terminal's input queue.
std::size_t queuedInput(const std::string& tty) {
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0)
        queued = 0;
    ::close(fd);
    return static_cast<std::size_t>(queued);
}

// Once tmux shows a title written to the pane's terminal now, it has shown
// everything written there before.
::testing::AssertionResult paneCaughtUp(const TmuxSession& pane, const std::string& title) {
    const int fd = ::open(pane.paneTty().c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0)
        return ::testing::AssertionFailure() << "cannot open " << pane.paneTty();
    const std::string set = "\x1b]2;" + title + "\x1b\\";
    const bool sent = ::write(fd, set.data(), set.size()) == static_cast<ssize_t>(set.size());
    ::close(fd);
    if (sent && e2e::pollUntil([&] { return pane.format("#{pane_title}") == title; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the pane did not show the title " << title;
}

// The keys of the long search of speed -1 at 5 V, but for its last Enter.
const Script toTheErrorBeforeItsEnter = {text("-1"), key("Enter"), text("5")};

// With the keys that start a long search typed but for the last Enter:
// that Enter (and `typedAfter`, typed with it) waits in the terminal's queue
// while the program is stopped, tmux stops draining, and the program goes
// on. It then waits in the middle of its output, whatever the machine's
// speed, `typedAfter` still queued; `pid` is the program's.
::testing::AssertionResult heldFromTheLastEnter(ProgramInPane& run, pid_t& pid,
                                                std::string_view typedAfter = {}) {
    TmuxSession& pane = run.pane();
    pid = run.pid();
    if (pid <= 0)
        return ::testing::AssertionFailure() << "the launcher did not tell the program's pid";
    if (::kill(pid, SIGSTOP) != 0 || !e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
        return ::testing::AssertionFailure() << "the program did not stop";
    pane.type("\r" + std::string(typedAfter));
    if (!e2e::pollUntil([&] { return queuedInput(pane.paneTty()) > typedAfter.size(); }))
        return ::testing::AssertionFailure() << "the Enter did not reach the terminal";
    if (!pane.holdOutput())
        return ::testing::AssertionFailure() << "tmux did not stop";
    ::kill(pid, SIGCONT);
    // Asleep with the Enter read: only a write to the full terminal waits.
    if (!e2e::pollUntil([&] {
            return queuedInput(pane.paneTty()) == typedAfter.size() &&
                   e2e::processState(pid) == 'S';
        }))
        return ::testing::AssertionFailure()
               << "the program is not waiting in its output with " << typedAfter.size()
               << " bytes left to read: state " << e2e::processState(pid) << ", "
               << queuedInput(pane.paneTty()) << " bytes left";
    return ::testing::AssertionSuccess();
}

// A long search on the full screen, held as above.
::testing::AssertionResult
heldInTheSearch(ProgramInPane& run, pid_t& pid,
                const Script& beforeLastEnter = toTheErrorBeforeItsEnter) {
    TmuxSession& pane = run.pane();
    if (auto started = atSpeedPrompt(pane); !started)
        return started;
    if (auto played = play(pane, beforeLastEnter + Script{settle()}); !played)
        return played;
    return heldFromTheLastEnter(run, pid);
}

// Held in the search, then stopped, with tmux going again: keys typed now
// come while the program is in the middle of its output.
::testing::AssertionResult stoppedInTheSearch(ProgramInPane& run, pid_t& pid) {
    if (::kill(pid, SIGSTOP) != 0 || !e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
        return ::testing::AssertionFailure() << "the program did not stop";
    run.pane().releaseOutput();
    return ::testing::AssertionSuccess();
}

// The terminal's size set from outside, as tmux sets it on a resize.
bool setTerminalSize(const std::string& tty, int columns, int rows) {
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    const bool set = ::ioctl(fd, TIOCSWINSZ, &size) == 0;
    ::close(fd);
    return set;
}

// The first trace line of the search is on the pane.
bool tracing(const PaneState& state) {
    for (const auto& row : state.rows)
        if (row.rfind(" f ", 0) == 0)
            return true;
    return false;
}

const Script toTheCheckBeforeItsEnter = {text("1E-40"), key("Enter"), text("3")};
const Script longSearchToTheCheck = toTheCheckBeforeItsEnter + Script{key("Enter")};
const std::string checkPromptStart = "zadej zvoleny kmitocet";

bool showsCheckPrompt(const PaneState& state) {
    for (const auto& row : state.rows)
        if (row.rfind(checkPromptStart, 0) == 0)
            return true;
    return false;
}

// After the search to the chosen-frequency check, the rest of the dialogue
// and a normal end.
::testing::AssertionResult endsAfterTheCheck(ProgramInPane& run) {
    TmuxSession& pane = run.pane();
    if (auto atPrompt = showsModel(pane, shown(modelWaiting(longSearchToTheCheck), true),
                                   "at the prompt after the search", milliseconds(60000));
        !atPrompt)
        return atPrompt;
    if (auto played = play(pane, {text("24"), key("Enter"), text("1"), key("Enter")}); !played)
        return played;
    if (!run.waitForEnd())
        return ::testing::AssertionFailure()
               << "the program did not end, state " << e2e::processState(run.pid()) << "\n"
               << pane.state().describe();
    if (run.outcome() != "exit 0" || run.modesAfter() != run.modesBefore())
        return ::testing::AssertionFailure()
               << "ended with " << run.outcome() << ", terminal settings "
               << (run.modesAfter() == run.modesBefore() ? "given back" : "not given back");
    return ::testing::AssertionSuccess();
}

// The stop comes while the program waits in its output, so the search is
// still far from its end when the output is let go. A continue before it
// (none was due) leaves it a stop.
class TerminalStopDuringTheSearch : public TerminalTest,
                                    public ::testing::WithParamInterface<bool> {};

TEST_P(TerminalStopDuringTheSearch, GivesTheTerminalBackAtOnce) {
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    pid_t pid = 0;
    ASSERT_TRUE(heldInTheSearch(run, pid, toTheCheckBeforeItsEnter));
    if (GetParam()) {
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        ASSERT_TRUE(e2e::pollUntil([&] { return !e2e::signalPending(pid, SIGCONT); }));
    }
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    pane.releaseOutput();
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
        << "not stopped, state " << e2e::processState(pid);
    ASSERT_TRUE(paneCaughtUp(pane, "stopped"));
    // Stopped in the middle of the search, not once it is over.
    const PaneState stopped = pane.state();
    EXPECT_FALSE(showsCheckPrompt(stopped)) << stopped.describe();
    EXPECT_EQ(e2e::ttyModes(pane.paneTty()), run.modesBefore());
    EXPECT_EQ(stopped.scrollLower, 24) << stopped.describe();

    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_TRUE(endsAfterTheCheck(run));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalStopDuringTheSearch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterAContinue" : "Alone");
                         });

// A continue that comes before the stop was acted on cancels it: the
// program must not stop itself later. Both are taken by its handlers while
// it waits in its output, where it cannot act on either. (Bytes still on
// their way into the terminal's buffers when tmux stopped can make room for
// one more batch on a busy machine, so it may act on the stop before the
// continue comes; the continue then comes while it gives the terminal back,
// and cancels the stop there, as the next test shows.)
TEST_F(TerminalTest, ContinueDuringTheSearchLeavesNoStopForLater) {
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    pid_t pid = 0;
    ASSERT_TRUE(heldInTheSearch(run, pid, toTheCheckBeforeItsEnter));
    for (const int signal : {SIGTSTP, SIGCONT}) {
        ASSERT_EQ(::kill(pid, signal), 0);
        ASSERT_TRUE(e2e::pollUntil([&] { return !e2e::signalPending(pid, signal); }))
            << strsignal(signal) << " not taken";
    }
    // Woken to run the handlers, it goes back to sleep in its write; a busy
    // machine may take a while to run it that far. Stopped, it would have
    // stopped itself for the stop the continue cancelled.
    const auto settled = [&] {
        const char state = e2e::processState(pid);
        return state == 'S' || state == 'T';
    };
    ASSERT_TRUE(e2e::pollUntil(settled)) << "state " << e2e::processState(pid);
    ASSERT_EQ(e2e::processState(pid), 'S') << "no longer waiting in its output";
    pane.releaseOutput();
    PaneState last;
    ASSERT_TRUE(pane.waitFor(
        [&](const PaneState& s) { return showsCheckPrompt(s) || e2e::processState(pid) == 'T'; },
        last, milliseconds(60000)))
        << last.describe();
    ASSERT_NE(e2e::processState(pid), 'T') << "stopped itself\n" << last.describe();
    EXPECT_TRUE(endsAfterTheCheck(run));
}

// A continue that comes while a stop gives the terminal back cancels that
// stop too: the program does not stop itself once done, to wait for a
// continue that has come already. It is made to stop itself at the last
// write of giving the terminal back.
TEST_F(TerminalTest, ContinueWhileTheStopGivesTheTerminalBackCancelsIt) {
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the emulator does not preload a library into the program";
    ProgramInPane::Options options;
    options.environment = withCue("KMITOCET_STOP_AT_WRITE=" + std::string(restoreWrite));
    ProgramInPane run(KMITOCET_BINARY, options);
    TmuxSession& pane = run.pane();
    ASSERT_TRUE(atSpeedPrompt(pane));
    ASSERT_TRUE(play(pane, halfEntered + Script{settle()}));
    const pid_t pid = run.pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
        << "not stopped at the write, state " << e2e::processState(pid);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // Its own settings again, and the run goes on.
    ASSERT_TRUE(e2e::pollUntil([&] {
        return e2e::ttySettings(pane.paneTty()).find("-icanon") != std::string::npos;
    })) << "the terminal was not taken again, state "
        << e2e::processState(pid);
    const Script more = halfEntered + Script{text("0")};
    ASSERT_TRUE(play(pane, {text("0")}));
    EXPECT_TRUE(showsModel(pane, shown(modelWaiting(more), true), "typing once continued"));
}

// Keys typed while a long search prints are the next entries.
TEST_F(TerminalTest, KeysTypedDuringALongSearchAreTheNextEntries) {
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    pid_t pid = 0;
    ASSERT_TRUE(heldInTheSearch(run, pid, toTheCheckBeforeItsEnter));
    ASSERT_TRUE(stoppedInTheSearch(run, pid));
    const Script ahead = {text("24"), key("Enter"), text("1"), key("Enter")};
    ASSERT_TRUE(play(pane, ahead));
    ASSERT_TRUE(e2e::pollUntil([&] { return queuedInput(pane.paneTty()) >= 5; }))
        << "the keys did not reach the terminal";
    ASSERT_EQ(::kill(pid, SIGCONT), 0);

    ASSERT_TRUE(run.waitForEnd(milliseconds(60000))) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 0");
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    const PaneState after = pane.state();
    bool chosenShown = false;
    for (const auto& row : after.rows) {
        if (row.rfind("zadej zvoleny kmitocet", 0) == 0)
            chosenShown = row.size() >= 2 && row.substr(row.size() - 2) == "24";
    }
    EXPECT_TRUE(chosenShown) << "the chosen-frequency entry does not show 24\n" << after.describe();
    EXPECT_TRUE(showsModel(pane, ended(shown(modelEnded(longSearchToTheCheck + ahead), true)),
                           "after the end", milliseconds(0)));
}

struct ResizeCase {
    const char* name;
    int columns;
    int rows;
    // Stopped while tmux changes the size, continued after; or tmux stopped
    // with the program waiting in its output while the terminal's size is
    // set from outside (tmux keeps showing 80x25).
    enum class Hold { Program, Output } hold;
};

std::ostream& operator<<(std::ostream& os, const ResizeCase& c) {
    return os << c.name;
}

class TerminalResizeDuringOutput : public TerminalTest,
                                   public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(TerminalResizeDuringOutput, EndsWithTheModelsScreenAtTheTopLeft) {
    const ResizeCase& c = GetParam();
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    const Script search = {text("-1"), key("Enter"), text("5"), key("Enter")};
    pid_t pid = 0;
    int shownColumns = c.columns;
    int shownRows = c.rows;
    if (c.hold == ResizeCase::Hold::Program) {
        // Stopped while it waits in its output, so the search has not ended
        // however fast it runs.
        ASSERT_TRUE(heldInTheSearch(run, pid));
        ASSERT_TRUE(stoppedInTheSearch(run, pid));
        pane.resize(c.columns, c.rows);
        PaneState resized;
        ASSERT_TRUE(pane.waitFor(
            [&](const PaneState& s) { return s.width == c.columns && s.height == c.rows; },
            resized))
            << "tmux did not resize the pane\n"
            << resized.describe();
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
    } else {
        ASSERT_TRUE(heldInTheSearch(run, pid));
        ASSERT_TRUE(setTerminalSize(pane.paneTty(), c.columns, c.rows));
        pane.releaseOutput();
        shownColumns = std::min(c.columns, 80);
        shownRows = 25;
    }
    ASSERT_TRUE(run.waitForEnd(milliseconds(60000))) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 6");
    EXPECT_TRUE(showsModel(pane, ended(shown(modelEnded(search), true, shownColumns, shownRows)),
                           "after the end", milliseconds(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TerminalResizeDuringOutput,
    ::testing::Values(ResizeCase{"NarrowerWhileOutputHeld", 60, 30, ResizeCase::Hold::Output},
                      ResizeCase{"LargerWhileStopped", 120, 40, ResizeCase::Hold::Program},
                      ResizeCase{"NarrowerWhileStopped", 60, 30, ResizeCase::Hold::Program},
                      ResizeCase{"ShorterWhileStopped", 80, 24, ResizeCase::Hold::Program}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

// A run ended by a signal in the middle of its output still repaints for a
// resize that came with it: every row is cut at the new width.
TEST_F(TerminalTest, EndBySignalAfterAResizeLeavesTheRepaintedScreen) {
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    pid_t pid = 0;
    ASSERT_TRUE(heldInTheSearch(run, pid));
    constexpr int columns = 45;
    ASSERT_TRUE(setTerminalSize(pane.paneTty(), columns, 30));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    pane.releaseOutput();
    ASSERT_TRUE(run.waitForEnd(milliseconds(60000))) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "signal 15");
    const PaneState after = pane.state();
    EXPECT_TRUE(tracing(after)) << after.describe();
    for (const auto& row : after.rows)
        EXPECT_LE(row.size(), static_cast<std::size_t>(columns)) << after.describe();
}

// Stopped where it waits for a key, resized, then ended by a signal and
// continued: it learns of all three at once, ends by the signal, and the
// screen it leaves is repainted at the new size.
TEST_F(TerminalTest, ResizeWhileStoppedThenEndBySignalLeavesTheRepaintedScreen) {
    ProgramInPane run(KMITOCET_BINARY);
    TmuxSession& pane = run.pane();
    ASSERT_TRUE(atSpeedPrompt(pane));
    ASSERT_TRUE(play(pane, halfEntered + Script{settle()}));
    const pid_t pid = run.pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }));
    pane.resize(60, 30);
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::signalPending(pid, SIGWINCH); }))
        << "the resize did not reach the program";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "signal 15");
    EXPECT_TRUE(showsModel(pane, ended(shown(modelWaiting(halfEntered), true, 60, 30)),
                           "after the end", milliseconds(0)));
}

// ---------------------------------------------------------------------------
// A resize that comes while the last bytes of the run are written (the
// restore of the scroll region, the line feed for the shell's prompt) is
// repainted for as any other. The program is made to stop itself just
// before one of those writes, and resized while it is stopped.

bool terminalSizeIs(const std::string& tty, int columns, int rows) {
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    winsize size{};
    const bool got = ::ioctl(fd, TIOCGWINSZ, &size) == 0;
    ::close(fd);
    return got && size.ws_col == columns && size.ws_row == rows;
}

struct LastWriteCase {
    const char* name;
    Script keys; // from the first prompt to the end of the run
    const char* stopAt;
    std::vector<std::pair<int, int>> sizes; // set one after the other while stopped
    const char* outcome;
};

std::ostream& operator<<(std::ostream& os, const LastWriteCase& c) {
    return os << c.name;
}

class TerminalResizeDuringTheLastWrite : public TerminalTest,
                                         public ::testing::WithParamInterface<LastWriteCase> {};

TEST_P(TerminalResizeDuringTheLastWrite, EndsWithTheModelsScreenAtTheNewSize) {
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the emulator does not preload a library into the program";
    const LastWriteCase& c = GetParam();
    ProgramInPane::Options options;
    options.environment = withCue("KMITOCET_STOP_AT_WRITE=" + std::string(c.stopAt));
    ProgramInPane run(KMITOCET_BINARY, options);
    TmuxSession& pane = run.pane();
    ASSERT_TRUE(atSpeedPrompt(pane));
    ASSERT_TRUE(play(pane, c.keys));
    const pid_t pid = run.pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
        << "the program did not stop at the write, state " << e2e::processState(pid) << "\n"
        << pane.state().describe();
    for (const auto& [columns, rows] : c.sizes) {
        pane.resize(columns, rows);
        ASSERT_TRUE(e2e::pollUntil([&] { return terminalSizeIs(pane.paneTty(), columns, rows); }))
            << "tmux did not resize the terminal to " << columns << "x" << rows;
    }
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::signalPending(pid, SIGWINCH); }))
        << "the resize did not reach the program";
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
    EXPECT_EQ(run.outcome(), c.outcome);
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    const auto [columns, rows] = c.sizes.back();
    EXPECT_TRUE(showsModel(pane, ended(shown(modelEnded(c.keys), true, columns, rows)),
                           "after the end", milliseconds(0)));
}

const Script toTheError = {text("0"), key("Enter"), text("5"), key("Enter")};

INSTANTIATE_TEST_SUITE_P(
    Writes, TerminalResizeDuringTheLastWrite,
    ::testing::Values(
        LastWriteCase{"RestoreAfterTheClosingAnswer",
                      toClosingPrompt + Script{text("1"), key("Enter")},
                      restoreWrite,
                      {{120, 40}},
                      "exit 0"},
        LastWriteCase{"RestoreAfterAnError", toTheError, restoreWrite, {{45, 30}}, "exit 11"},
        LastWriteCase{"LineFeedAfterAnError", toTheError, lastLineFeed, {{45, 30}}, "exit 11"},
        // Cut to almost nothing and grown back: only a repaint brings the
        // screen back.
        LastWriteCase{"RestoreAfterAnErrorTinyAndBack",
                      toTheError,
                      restoreWrite,
                      {{1, 1}, {80, 25}},
                      "exit 11"},
        LastWriteCase{"LineFeedAfterAnErrorTinyAndBack",
                      toTheError,
                      lastLineFeed,
                      {{1, 1}, {80, 25}},
                      "exit 11"}),
    [](const ::testing::TestParamInfo<LastWriteCase>& info) {
        return std::string(info.param.name);
    });

// ---------------------------------------------------------------------------
// Keys typed past the run's last answer are not the program's: the shell
// that reads the terminal next runs them, however the run ends.

struct TypedPastTheEnd {
    const char* name;
    Script keys;         // from the first prompt
    std::string atOnce;  // then typed in one go, the run's last keys first
    int signal = 0;      // instead: the last Enter and the rest typed while
                         // held, and this ends the search
    const char* outcome; // how the program ended
};

std::ostream& operator<<(std::ostream& os, const TypedPastTheEnd& c) {
    return os << c.name;
}

class TerminalTypedPastTheEnd : public TerminalTest,
                                public ::testing::WithParamInterface<TypedPastTheEnd> {};

TEST_P(TerminalTypedPastTheEnd, ReachesTheShell) {
    if (!e2e::onPath("bash"))
        GTEST_SKIP() << "bash is not on PATH";
    const TypedPastTheEnd& c = GetParam();
    const std::string command = "echo TYPED-AHEAD\r";
    ProgramInPane::Options options;
    options.afterEnd = "HISTFILE= PS1='$ ' exec bash --norc --noprofile -i";
    ProgramInPane run(KMITOCET_BINARY, options);
    TmuxSession& pane = run.pane();
    ASSERT_TRUE(atSpeedPrompt(pane));
    ASSERT_TRUE(play(pane, c.keys + Script{settle()}));
    if (c.signal == 0) {
        pane.type(c.atOnce + command);
    } else {
        pid_t pid = 0;
        ASSERT_TRUE(heldFromTheLastEnter(run, pid, command));
        ASSERT_EQ(::kill(pid, c.signal), 0);
        pane.releaseOutput();
    }
    ASSERT_TRUE(run.waitForEnd(milliseconds(60000))) << pane.state().describe();
    EXPECT_EQ(run.outcome(), c.outcome);
    PaneState last;
    EXPECT_TRUE(pane.waitFor(
        [](const PaneState& s) {
            return std::find(s.rows.begin(), s.rows.end(), "TYPED-AHEAD") != s.rows.end();
        },
        last))
        << "the shell did not run the command typed past the end\n"
        << last.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminalTypedPastTheEnd,
    ::testing::Values(
        TypedPastTheEnd{"ClosingAnswer", toClosingPrompt, "1\r", 0, "exit 0"},
        TypedPastTheEnd{"ErrorReport", {text("0"), key("Enter")}, "5\r", 0, "exit 11"},
        TypedPastTheEnd{"Signal", toTheErrorBeforeItsEnter, "", SIGTERM, "signal 15"}),
    [](const ::testing::TestParamInfo<TypedPastTheEnd>& info) {
        return std::string(info.param.name);
    });

// ---------------------------------------------------------------------------
// Keys typed before the program took the terminal are the first keys of
// the entry, Enter included, though the terminal's own settings had made a
// line feed of it.

struct TypedBefore {
    const char* name;
    Script keys;
    std::size_t queued; // bytes of whole lines the terminal then holds
};

std::ostream& operator<<(std::ostream& os, const TypedBefore& c) {
    return os << c.name;
}

class TerminalTypedBeforeTheStart : public TerminalTest,
                                    public ::testing::WithParamInterface<TypedBefore> {};

TEST_P(TerminalTypedBeforeTheStart, KeysKeepTheirEnter) {
    const TypedBefore& c = GetParam();
    e2e::TempDir dir;
    // Started once the keys wait in the terminal's queue.
    dir.write("late.sh", "#!/bin/sh\nwhile [ ! -e " + dir.file("go") +
                             " ]; do sleep 0.01; done\nexec " + std::string(KMITOCET_BINARY) +
                             "\n");
    ASSERT_EQ(::chmod(dir.file("late.sh").c_str(), 0755), 0);
    ProgramInPane run(dir.file("late.sh"));
    TmuxSession& pane = run.pane();
    ASSERT_GT(run.pid(), 0);
    ASSERT_TRUE(play(pane, c.keys));
    ASSERT_TRUE(e2e::pollUntil([&] { return queuedInput(pane.paneTty()) >= c.queued; }))
        << "the keys did not reach the terminal";
    dir.write("go", "");
    EXPECT_TRUE(showsModel(pane, shown(modelWaiting(c.keys), true), "once started"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalTypedBeforeTheStart,
    ::testing::Values(TypedBefore{"AnEntryAndTheNext", {text("500"), key("Enter"), text("4")}, 4},
                      // One byte alone in the queue.
                      TypedBefore{"EnterAlone", {key("Enter")}, 1}),
    [](const ::testing::TestParamInfo<TypedBefore>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// On a terminal too small for the screen the transcript goes to it, and
// what is typed shows as it is typed; in the end the terminal holds the
// transcript, each entry once.

// The rows a terminal of `columns` x `rows` shows once `text` has been
// written to it: each line wrapped at the margin, the last rows kept.
std::vector<std::string> terminalRows(const std::string& text, int columns, int rows) {
    std::vector<std::string> shownRows;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (std::size_t at = 0; at == 0 || at < line.size();
             at += static_cast<std::size_t>(columns))
            shownRows.push_back(line.substr(at, static_cast<std::size_t>(columns)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (static_cast<int>(shownRows.size()) > rows)
        shownRows.erase(shownRows.begin(), shownRows.end() - rows);
    while (static_cast<int>(shownRows.size()) < rows)
        shownRows.emplace_back();
    for (auto& row : shownRows)
        row.erase(row.find_last_not_of(' ') + 1);
    return shownRows;
}

// Where the transcript stands on a small terminal: the row holding `text`.
std::optional<std::size_t> rowWith(const PaneState& state, std::string_view text) {
    for (std::size_t i = state.rows.size(); i-- > 0;)
        if (state.rows[i].find(text) != std::string::npos)
            return i;
    return std::nullopt;
}

// Once a row of the pane holds `text`, wherever the output has moved it.
bool showsRowWith(const TmuxSession& pane, std::string_view text, PaneState& last) {
    return pane.waitFor([&](const PaneState& s) { return rowWith(s, text).has_value(); }, last);
}

struct SmallCase {
    const char* name;
    int columns;
    int rows;
    std::string environment = {}; // of the program
    std::string setUp = {};       // shell commands before the program starts
};

std::ostream& operator<<(std::ostream& os, const SmallCase& c) {
    return os << c.name;
}

class SmallTerminal : public TerminalTest, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(SmallTerminal, ShowsTheEntryAsTypedAndEndsHoldingTheTranscript) {
    const SmallCase& c = GetParam();
    ProgramInPane::Options options = sized(c.columns, c.rows);
    options.environment = c.environment;
    options.setUp = c.setUp;
    ProgramInPane run(KMITOCET_BINARY, options);
    TmuxSession& pane = run.pane();
    const std::string beforeEntry = runTranscript("").text;
    // Up to the speed prompt; the end of input is not there yet.
    const std::string prompt = beforeEntry.substr(0, beforeEntry.size() - 1);
    PaneState last;
    const auto showing = [&](const std::string& typed) {
        const auto want = terminalRows(prompt + typed, c.columns, c.rows);
        return pane.waitFor([&](const PaneState& s) { return s.rows == want; }, last);
    };
    ASSERT_TRUE(showing("")) << last.describe();
    // The signal keys and Ctrl+S are characters of the entry, echoed as
    // such: not a signal, nor the output held.
    pane.type("5");
    for (const char* control : {"C-c", "C-\\", "C-z", "C-s"})
        pane.press(control);
    EXPECT_TRUE(showing("5^C^\\^Z^S")) << "control keys are not shown\n" << last.describe();
    pane.press("BSpace", 4);
    pane.type("001");
    EXPECT_TRUE(showing("5001")) << "typed keys are not shown\n" << last.describe();
    pane.press("BSpace");
    EXPECT_TRUE(showing("500")) << "the erased key is still shown\n" << last.describe();

    // Each entry once its prompt shows, as one types who reads the screen:
    // keys typed ahead of a prompt are echoed where the output then stands.
    const auto prompted = [&](std::string_view text) { return showsRowWith(pane, text, last); };
    const std::string_view keys = "500\n5\n12\n1\n";
    pane.press("Enter");
    ASSERT_TRUE(prompted("5V)")) << last.describe();
    pane.type("5");
    pane.press("Enter");
    ASSERT_TRUE(prompted("zadej zvoleny")) << last.describe();
    pane.type("12");
    pane.press("Enter");
    ASSERT_TRUE(prompted("0 = opakuj")) << last.describe();
    pane.type("1");
    pane.press("Enter");
    ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 0");
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    const auto want = terminalRows(runTranscript(keys).text, c.columns, c.rows);
    const PaneState after = pane.state();
    EXPECT_EQ(after.rows, want) << after.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallTerminal,
    ::testing::Values(
        SmallCase{"OneRowShort", 80, 23}, SmallCase{"SplitPane", 30, 10},
        // Terminals that cannot place the cursor.
        SmallCase{"Dumb", 80, 25, "TERM=dumb"}, SmallCase{"Unnamed", 80, 25, "env -u TERM"},
        SmallCase{"EmptyName", 80, 25, "TERM="}, SmallCase{"Emacs", 80, 25, "TERM=emacs"},
        // As an earlier program may leave the
        // terminal.
        SmallCase{"OddSettingsFound", 80, 23, "", "stty -echoe -icrnl -onlcr ixon isig"}),
    [](const ::testing::TestParamInfo<SmallCase>& info) { return std::string(info.param.name); });

// Keys typed while output is written stay unseen until their prompt, where
// the transcript shows them; the end leaves the cursor on a line of its own.
TEST_F(TerminalTest, SmallTerminalShowsKeysTypedDuringOutputAtTheirPrompts) {
    ProgramInPane run(KMITOCET_BINARY, sized(60, 15));
    TmuxSession& pane = run.pane();
    PaneState last;
    const auto prompted = [&](std::string_view text) { return showsRowWith(pane, text, last); };
    ASSERT_TRUE(prompted("rychlost")) << last.describe();
    pane.type("1E-40");
    pane.press("Enter");
    ASSERT_TRUE(prompted("5V)")) << last.describe();
    pane.type("3");
    ASSERT_TRUE(pane.waitFor(
        [&](const PaneState& s) {
            const auto at = rowWith(s, "5V)");
            return at && s.rows[*at].back() == '3';
        },
        last))
        << last.describe();
    // Stopped in the middle of the search, however fast it runs.
    pid_t pid = 0;
    ASSERT_TRUE(heldFromTheLastEnter(run, pid));
    ASSERT_TRUE(stoppedInTheSearch(run, pid));
    ASSERT_TRUE(paneCaughtUp(pane, "stopped"));
    const PaneState stopped = pane.state();
    ASSERT_FALSE(rowWith(stopped, checkPromptStart)) << stopped.describe();
    pane.type("24");
    pane.press("Enter");
    pane.type("1");
    pane.press("Enter");
    const std::string_view ahead = "24\n1\n";
    ASSERT_TRUE(e2e::pollUntil([&] { return queuedInput(pane.paneTty()) >= ahead.size(); }))
        << "the keys did not reach the terminal";
    // Not echoed into the middle of the trace.
    ASSERT_TRUE(paneCaughtUp(pane, "typed"));
    EXPECT_EQ(pane.state().rows, stopped.rows) << pane.state().describe();
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(run.waitForEnd(milliseconds(60000))) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 0");
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    const PaneState after = pane.state();
    EXPECT_EQ(after.rows,
              terminalRows(runTranscript("1E-40\n3\n" + std::string(ahead)).text, 60, 15))
        << after.describe();
    EXPECT_EQ(after.cursorX, 0) << after.describe();
}

// Keys typed at one prompt past its Enter are echoed there by the terminal;
// their own prompt shows them too, so the screen reads right from it on, and
// the shell's prompt starts a line of its own.
TEST_F(TerminalTest, SmallTerminalShowsAnEntryTypedAtAnEarlierPromptAtItsOwn) {
    ProgramInPane run(KMITOCET_BINARY, sized(60, 15));
    TmuxSession& pane = run.pane();
    PaneState last;
    const auto prompted = [&](std::string_view text) { return showsRowWith(pane, text, last); };
    ASSERT_TRUE(prompted("rychlost")) << last.describe();
    pane.type("500");
    pane.press("Enter");
    ASSERT_TRUE(prompted("5V)")) << last.describe();
    pane.type("5");
    pane.press("Enter");
    ASSERT_TRUE(prompted("zadej zvoleny")) << last.describe();
    pane.type("12\r1\r");
    ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 0");
    const PaneState after = pane.state();
    const auto closing = rowWith(after, "0 = opakuj");
    ASSERT_TRUE(closing.has_value()) << after.describe();
    EXPECT_EQ(after.rows[*closing].back(), '1') << after.describe();
    EXPECT_EQ(after.cursorX, 0) << after.describe();
    EXPECT_EQ(after.cursorY, static_cast<int>(*closing) + 1) << after.describe();
}

// Keys typed once the program has the terminal, before its first prompt,
// are not echoed into its output: the program is made to stop itself once
// it has set the terminal up. The entry they make is shown at its prompt.
TEST_F(TerminalTest, SmallTerminalShowsNoKeyTypedBeforeTheFirstPrompt) {
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the emulator does not preload a library into the program";
    ProgramInPane::Options options = sized(80, 23);
    options.environment = withCue("KMITOCET_STOP_AT_SETTINGS=1");
    ProgramInPane run(KMITOCET_BINARY, options);
    TmuxSession& pane = run.pane();
    const pid_t pid = run.pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(e2e::pollUntil([&] { return e2e::processState(pid) == 'T'; }))
        << "the program did not stop once it had set the terminal up";
    pane.type("500");
    pane.press("Enter");
    ASSERT_TRUE(e2e::pollUntil([&] { return queuedInput(pane.paneTty()) >= 4; }))
        << "the keys did not reach the terminal";
    ASSERT_TRUE(paneCaughtUp(pane, "typed"));
    const PaneState typed = pane.state();
    EXPECT_EQ(typed.rows, std::vector<std::string>(23)) << typed.describe();
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    PaneState last;
    ASSERT_TRUE(showsRowWith(pane, "5V)", last)) << last.describe();
    pane.type("5");
    pane.press("Enter");
    ASSERT_TRUE(showsRowWith(pane, "zadej zvoleny", last)) << last.describe();
    pane.type("12");
    pane.press("Enter");
    ASSERT_TRUE(showsRowWith(pane, "0 = opakuj", last)) << last.describe();
    pane.type("1");
    pane.press("Enter");
    ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 0");
    const PaneState after = pane.state();
    EXPECT_EQ(after.rows, terminalRows(runTranscript("500\n5\n12\n1\n").text, 80, 23))
        << after.describe();
}

// With the output going elsewhere, the terminal's own echo and line editing
// show what is typed, and the output keeps each entry once.
class OutputElsewhere : public TerminalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutputElsewhere, TypingShowsOnTheTerminalAndTheOutputHoldsTheTranscript) {
    e2e::TempDir dir;
    const std::string out = dir.file("out");
    dir.write("run.sh",
              "#!/bin/sh\n" + std::string(KMITOCET_BINARY) + " " + GetParam() + " " + out + "\n");
    ASSERT_EQ(::chmod(dir.file("run.sh").c_str(), 0755), 0);
    ProgramInPane run(dir.file("run.sh"));
    TmuxSession& pane = run.pane();
    const auto written = [&](std::string_view text) {
        return e2e::pollUntil([&] {
            const auto content = dir.read("out");
            return content && content->find(text) != std::string::npos;
        });
    };
    PaneState last;
    const auto echoed = [&](const std::string& text) {
        return pane.waitFor(
            [&](const PaneState& s) {
                return s.cursorY >= 0 && s.cursorY < static_cast<int>(s.rows.size()) &&
                       s.rows[static_cast<std::size_t>(s.cursorY)] == text;
            },
            last);
    };
    ASSERT_TRUE(written("rychlost")) << dir.read("out").value_or("(no output)");
    pane.type("5001");
    EXPECT_TRUE(echoed("5001")) << "typed keys are not shown\n" << last.describe();
    pane.press("BSpace");
    EXPECT_TRUE(echoed("500")) << "the erased key is still shown\n" << last.describe();
    pane.press("Enter");
    ASSERT_TRUE(written("5V)"));
    pane.type("5");
    pane.press("Enter");
    ASSERT_TRUE(written("zadej zvoleny"));
    pane.type("12");
    pane.press("Enter");
    ASSERT_TRUE(written("0 = opakuj"));
    pane.type("1");
    pane.press("Enter");
    ASSERT_TRUE(run.waitForEnd()) << pane.state().describe();
    EXPECT_EQ(run.outcome(), "exit 0");
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    EXPECT_EQ(dir.read("out").value_or(""), runTranscript("500\n5\n12\n1\n").text);
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputElsewhere, ::testing::Values("| cat >", ">"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "ThroughAPipe" : "IntoAFile");
                         });

// ---------------------------------------------------------------------------
// A terminal that hangs up while the search prints both sends SIGHUP and
// fails the next write. The signal is what the user did, so the program
// ends by it. The output is held back, so the search cannot end first.

TEST_F(TerminalTest, HangUpDuringOutputEndsBySighup) {
    ProgramInPane run(KMITOCET_BINARY);
    pid_t pid = 0;
    ASSERT_TRUE(heldInTheSearch(run, pid));
    run.pane().hangUpHeld();
    ASSERT_TRUE(e2e::pollUntil([&] { return run.outcome() != "(not recorded)"; }));
    EXPECT_EQ(run.outcome(), "signal 1");
}

} // namespace
