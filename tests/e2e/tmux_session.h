#pragma once

#include "support/on_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Running the built program in a real terminal emulator: a private tmux
// server per session, keys typed into its pane, and the pane's screen and
// state read back.
namespace e2e {

using std::chrono::milliseconds;

// Long enough for a loaded machine running many of these in parallel, and
// for a sanitizer build of the program.
inline constexpr milliseconds defaultTimeout{10000};

struct CommandResult {
    int status = -1; // the exit status, or -1 when it did not exit normally
    std::string output;
    std::string errors;
};

// Runs a program found on PATH with these arguments; stdin is stdinPath
// (opened without becoming anyone's controlling terminal), or /dev/null.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& stdinPath = {});

using ::onPath;

// The tests that need tmux, skipped where it is not installed: a machine
// without it says so instead of failing every one of them.
class TmuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPath("tmux"))
            GTEST_SKIP() << "tmux is not on PATH";
    }
};

// Polls every 20 ms until the condition holds; false on the timeout.
bool pollUntil(const std::function<bool()>& condition, milliseconds timeout = defaultTimeout);

// True while the process exists and is not a zombie.
bool processAlive(pid_t pid);
// The state letter of /proc/PID/stat ('S', 'T', ...), or 0 when gone.
char processState(pid_t pid);
// True while the signal is sent but not yet delivered to the process, so
// its handler has not run.
bool signalPending(pid_t pid, int signal);

struct PaneState {
    std::vector<std::string> rows; // top to bottom, trailing blanks removed
    int cursorX = -1;              // 0-based, as tmux reports it
    int cursorY = -1;
    bool cursorVisible = false;
    int scrollUpper = -1; // 0-based rows of the scroll region
    int scrollLower = -1;
    int width = 0;
    int height = 0;

    // The screen framed and numbered from 1, with the rest, for failure
    // messages.
    std::string describe() const;
};

class TmuxSession {
public:
    struct Options {
        int columns = 80;
        int rows = 25;
        std::string locale = "C.UTF-8"; // LANG and LC_ALL in the pane
    };

    TmuxSession(const std::string& shellCommand, Options options);
    explicit TmuxSession(const std::string& shellCommand) : TmuxSession(shellCommand, Options{}) {}
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Literal text, byte for byte as UTF-8.
    void type(std::string_view text) const;
    // Text pasted, marked as a paste if the program asked for that.
    void paste(std::string_view text) const;
    // A named key (Enter, BSpace, Escape, Left, Right, C-c, ...), `times`
    // times in one go.
    void press(std::string_view key, int times = 1) const;

    // The screen and the cursor, read in one go.
    PaneState state() const;
    // Polls the pane until the condition holds; `last` is what was seen last.
    bool waitFor(const std::function<bool(const PaneState&)>& condition, PaneState& last,
                 milliseconds timeout = defaultTimeout) const;

    // display -p with tmux format variables, e.g. "#{pane_tty}".
    std::string format(std::string_view text) const;
    void resize(int columns, int rows) const;
    // The terminal reset as a program may leave it: screen blank, scroll
    // region and modes as at power-on.
    void resetTerminal() const;
    // Closes the pane's terminal, as when a terminal window is closed.
    void hangUp() const;
    // tmux stopped, so nothing the program writes is drained: once the
    // terminal's buffer is full, the program waits in the middle of its
    // output, however fast the machine. False if tmux did not stop.
    bool holdOutput();
    void releaseOutput();
    // While held: tmux ends, closing the terminal under the program.
    void hangUpHeld();

    // The pane's first process, the leader of its terminal session.
    pid_t panePid() const { return panePid_; }
    const std::string& paneTty() const { return paneTty_; }

private:
    CommandResult tmux(std::vector<std::string> arguments) const;
    CommandResult tmuxOnPane(const std::string& command, std::vector<std::string> arguments) const;
    void killEverything();

    std::string socketName_;
    std::string socketPath_;
    pid_t serverPid_ = 0;
    bool held_ = false;
    pid_t panePid_ = 0;
    std::string paneTty_;
};

// A fresh directory under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
    void write(std::string_view name, std::string_view content) const;
    // The file's content, or nothing while it does not exist.
    std::optional<std::string> read(std::string_view name) const;

private:
    std::string path_;
};

// The program in a pane the way an interactive shell runs it: in a process
// group of its own that owns the terminal, so that a stop signal stops it
// (a process group without a parent in another group of the session would
// have the stop discarded by the kernel). A shell around it records the
// terminal settings before and after, and the status.
class ProgramInPane {
public:
    struct Options {
        bool hideCursor = false; // hide the cursor before the start
        std::string setUp;       // shell commands run first, e.g. "stty ocrnl"
        std::string environment; // before the launcher, e.g. "TERM=dumb"

        std::optional<std::string> input; // stdin from a file with this content
        // Run once the end is recorded, e.g. an interactive shell; by
        // default the pane waits silently for its screen to be read.
        std::string afterEnd = "exec sleep 600";
        TmuxSession::Options pane;
    };

    ProgramInPane(const std::string& program, Options options);
    explicit ProgramInPane(const std::string& program) : ProgramInPane(program, Options{}) {}

    TmuxSession& pane() { return *pane_; }
    const TmuxSession& pane() const { return *pane_; }

    // The program's pid, once the launcher has told it; 0 on the timeout.
    pid_t pid() const;
    // True once the shell around the program has recorded everything.
    bool waitForEnd(milliseconds timeout = defaultTimeout) const;

    // `stty -g` of the terminal before the start and after the end.
    std::string modesBefore() const;
    std::string modesAfter() const;
    // "exit N" or "signal N", from the program's wait status; "(not
    // recorded)" until it ended.
    std::string outcome() const;
    // $? of the shell that ran it.
    std::string shellStatus() const;

private:
    std::string recorded(std::string_view name) const;

    TempDir dir_;
    std::optional<TmuxSession> pane_;
};

// `stty -g` of a terminal device, read from outside.
std::string ttyModes(const std::string& tty);
// `stty -a` of a terminal device, read from outside.
std::string ttySettings(const std::string& tty);
// Puts `stty -g` settings in force on a terminal device from outside, as a
// shell does for a job that stopped.
bool setTtyModes(const std::string& tty, const std::string& modes);

} // namespace e2e
