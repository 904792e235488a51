/*
 * Runs a program in a pane of a private tmux server, so tests can send it keys, read its screen
 * and check how it leaves the terminal. TmuxSession methods mostly go through runCommand, which
 * forks the tmux client, collects its output and waits for it. ProgramInPane writes a launcher and
 * a wrapper script to a temporary directory and runs the wrapper in the pane; the scripts report
 * back through files there, which pollUntil waits for. The pid, outcome and status files are
 * renamed into place, so a poll finds them whole or not at all. After holdOutput the server is
 * stopped and answers no client until releaseOutput.
 */
#include "e2e/tmux_session.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

constexpr milliseconds pollInterval{20};

std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // A tmux client inside another tmux would talk to that server, and
        // tmux wants a UTF-8 locale of its own whatever the pane gets.
        if (text.rfind("TMUX=", 0) == 0 || text.rfind("TMUX_PANE=", 0) == 0 ||
            text.rfind("LC_ALL=", 0) == 0 || text.rfind("LANG=", 0) == 0)
            continue;
        env.emplace_back(text);
    }
    // The inherited values were dropped above, so each of these names is in the list once.
    env.emplace_back("LANG=C.UTF-8");
    env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

void closeIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Strips spaces only. For a blank row find_last_not_of gives npos and the whole text goes; "ab  "
// has end 1 and is cut from index 2.
std::string trimmedRight(std::string text) {
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Keeps blank lines in the middle, so an index still matches a screen row, but a final newline
// adds no line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// An empty item keeps its place as -1, so "3,,5" gives 3, -1, 5 and later values do not shift.
std::vector<int> splitNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        numbers.push_back(item.empty() ? -1 : std::atoi(item.c_str()));
    return numbers;
}

// Inside single quotes only the quote itself is special, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// The members of a terminal session: whatever a pane started, however it
// changed process groups.
std::vector<pid_t> sessionMembers(pid_t session) {
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return members;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        // The process may end between the directory read and this open; the failed read then just
        // skips it.
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // After "pid (comm)": state, ppid, pgrp, session.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // The search was for the last parenthesis because comm may hold some itself: "42 (a) b) S
        // 1 42 42" is read from " S 1 42 42".
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        long parent = 0, group = 0, sessionId = 0;
        if (fields >> state >> parent >> group >> sessionId && sessionId == session && state != 'Z')
            members.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return members;
}

// A job-control launcher: the program gets a process group of its own and
// the terminal's foreground, the launcher waits for it to end (not for it
// to stop, as a shell would), takes the terminal back, and records how it
// ended. Written in Perl, which every Debian system has.
constexpr std::string_view launcherScript = R"(use strict;
use warnings;
use POSIX ();
my ($program) = @ARGV;
open(my $tty, '+<', '/dev/tty') or die "launch: /dev/tty: $!\n";
my $fd = fileno($tty);
$SIG{TTOU} = 'IGNORE';
my $child = fork();
die "launch: fork: $!\n" unless defined $child;
if ($child == 0) {
    POSIX::setpgid(0, 0);
    POSIX::tcsetpgrp($fd, $$) or POSIX::_exit(126);
    $SIG{TTOU} = 'DEFAULT';
    close($tty);
    exec { $program } $program or POSIX::_exit(127);
}
POSIX::setpgid($child, $child);
# The program's end is still to be recorded when its terminal hangs up.
$SIG{HUP} = 'IGNORE';
open(my $out, '>', 'pid.new') or die "launch: pid: $!\n";
print $out "$child\n";
close($out);
rename('pid.new', 'pid');
waitpid($child, 0);
my $status = $?;
POSIX::tcsetpgrp($fd, POSIX::getpgrp());
my $signal = $status & 127;
# Renamed into place whole, as the pid is: the tests poll for the file.
open($out, '>', 'outcome.new') or die "launch: outcome: $!\n";
print $out ($signal ? "signal $signal" : "exit " . ($status >> 8)), "\n";
close($out);
rename('outcome.new', 'outcome');
exit($signal ? 128 + $signal : $status >> 8);
)";

// Together with the process id this gives each session of a test run a socket name of its own.
std::atomic<int> sessionCount{0};

// The wrapper sets this as the pane title and waitForEnd compares against it. It goes into the
// shell script unquoted, so it must stay one plain word.
constexpr std::string_view endedTitle = "kmitocet-e2e-ended";

} // namespace

// Finds the program through PATH and returns once both its streams have closed and it has ended.
// The status is its exit code, or -1 when a signal ended it; 126 also stands for a failed
// redirection and 127 for a failed exec. An empty stdinPath means /dev/null.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& stdinPath) {
    CommandResult result;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Close-on-exec drops the pipe ends themselves at exec, while the copies made by dup2 stay
    // open as the standard streams.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));

    // Everything the child needs is built before the fork.
    std::vector<std::string> env = childEnvironment();
    // These pointers lead into the strings of env, which must not change or go away before the
    // exec.
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);
    const std::string input = stdinPath.empty() ? "/dev/null" : stdinPath;

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (child == 0) {
        // The input may be a pane's terminal, as in ttyModes; O_NOCTTY keeps it from becoming the
        // child's controlling terminal.
        const int in = ::open(input.c_str(), O_RDONLY | O_NOCTTY);
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
            ::dup2(err[1], STDERR_FILENO) < 0)
            ::_exit(126);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // While the parent held a write end, read would never report the end of the stream and the
    // loop below would not finish.
    closeIfOpen(out[1]);
    closeIfOpen(err[1]);
    // Both pipes are drained together, since a child blocked on one full pipe would never close
    // the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[8192];
            const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the finished stream no longer wakes the
                // loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Tests the condition before looking at the clock, so even a zero timeout gives it one try. The
// call can outlast the timeout by one pollInterval and the time the condition itself takes.
bool pollUntil(const std::function<bool()>& condition, milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

// Gives the state letter from /proc, such as 'S', 'T' or 'Z', or 0 when the process is gone. In
// "42 (cat) S 1" the parenthesis is at 7 and the letter at 9.
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return 0;
    return line[close + 2];
}

bool signalPending(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // Signal n is bit n - 1 of the mask: SIGTERM, 15, is 0x4000.
    const unsigned long long bit = 1ULL << (signal - 1);
    // Pending for the one thread, or for the whole process as kill() sends it.
    while (std::getline(status, line)) {
        if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0)
            continue;
        const std::string mask = line.substr(line.find(':') + 1);
        if ((std::strtoull(mask.c_str(), nullptr, 16) & bit) != 0)
            return true;
    }
    return false;
}

// A zombie counts as ended, although its pid still exists until its parent collects it.
bool processAlive(pid_t pid) {
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

std::string PaneState::describe() const {
    std::ostringstream text;
    text << "pane " << width << 'x' << height << ", cursor at row " << cursorY + 1 << " column "
         << cursorX + 1 << (cursorVisible ? " (shown)" : " (hidden)") << ", scroll region rows "
         << scrollUpper + 1 << " to " << scrollLower + 1 << "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text << (i + 1 < 10 ? " " : "") << i + 1 << " |" << rows[i] << "|\n";
    }
    return text.str();
}

TmuxSession::TmuxSession(const std::string& shellCommand, Options options) {
    socketName_ = "kmitocet-e2e-" + std::to_string(::getpid()) + "-" +
                  std::to_string(sessionCount.fetch_add(1));
    const CommandResult started =
        tmux({"new-session", "-d", "-s", "e2e", "-x", std::to_string(options.columns), "-y",
              std::to_string(options.rows), "-e", "LANG=" + options.locale, "-e",
              "LC_ALL=" + options.locale, shellCommand});
    if (started.status != 0)
        throw std::runtime_error("tmux new-session failed: " + started.errors);
    const auto facts = splitLines(format("#{pid}\n#{pane_pid}\n#{pane_tty}\n#{socket_path}"));
    if (facts.size() != 4) {
        // The destructor does not run when a constructor throws, so the server just started has to
        // be ended here.
        killEverything();
        throw std::runtime_error("tmux did not tell its pane");
    }
    serverPid_ = static_cast<pid_t>(std::atoi(facts[0].c_str()));
    panePid_ = static_cast<pid_t>(std::atoi(facts[1].c_str()));
    paneTty_ = facts[2];
    socketPath_ = facts[3];
}

TmuxSession::~TmuxSession() {
    killEverything();
}

void TmuxSession::killEverything() {
    // A stopped server would never answer.
    if (held_)
        releaseOutput();
    tmux({"kill-server"});
    // Whatever the pane left, stopped or not, goes with it.
    if (panePid_ > 0) {
        // tmux makes the pane's process a session leader, so its pid is also the session id.
        for (const pid_t member : sessionMembers(panePid_))
            ::kill(member, SIGKILL);
    }
    // The server gets two seconds to end by itself before it is killed.
    if (serverPid_ > 0 && !pollUntil([&] { return !processAlive(serverPid_); }, milliseconds(2000)))
        ::kill(serverPid_, SIGKILL);
    if (!socketPath_.empty())
        ::unlink(socketPath_.c_str());
}

// The socket name selects this session's own server, and /dev/null as configuration keeps the
// user's tmux settings out. A failure shows only in the returned status.
CommandResult TmuxSession::tmux(std::vector<std::string> arguments) const {
    std::vector<std::string> argv = {"tmux", "-u", "-L", socketName_, "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

CommandResult TmuxSession::tmuxOnPane(const std::string& command,
                                      std::vector<std::string> arguments) const {
    // The target comes before the arguments, because these may contain "--", after which tmux
    // reads no more options.
    std::vector<std::string> all = {command, "-t", "e2e"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tmux(all);
}

// With -l the text is not looked up as key names, so "Enter" arrives as five letters; "--" lets it
// begin with a dash.
void TmuxSession::type(std::string_view text) const {
    tmuxOnPane("send-keys", {"-l", "--", std::string(text)});
}

// With -p tmux adds the bracketed paste marks if the program has asked for them; -d deletes the
// buffer afterwards.
void TmuxSession::paste(std::string_view text) const {
    tmux({"set-buffer", "--", std::string(text)});
    tmuxOnPane("paste-buffer", {"-p", "-d"});
}

// Takes tmux key names and sends all repeats in one client call: "Up" three times becomes "-- Up
// Up Up".
void TmuxSession::press(std::string_view key, int times) const {
    std::vector<std::string> arguments = {"--"};
    for (int i = 0; i < times; ++i)
        arguments.emplace_back(key);
    tmuxOnPane("send-keys", arguments);
}

PaneState TmuxSession::state() const {
    // One command list, so the screen and the cursor are of the same moment.
    const CommandResult result = tmux(
        {"capture-pane", "-p", "-t", "e2e", ";", "display-message", "-p", "-t", "e2e",
         "#{cursor_x},#{cursor_y},#{cursor_flag},#{scroll_region_upper},#{scroll_region_lower},"
         "#{pane_width},#{pane_height}"});
    PaneState state;
    std::vector<std::string> lines = splitLines(result.output);
    if (lines.empty())
        return state;
    // The last line comes from display-message, the rest is the screen. "0,4,1,0,23,80,24" means a
    // visible cursor at column 0, row 4, scroll region 0 to 23, in an 80x24 pane.
    const std::vector<int> numbers = splitNumbers(lines.back());
    lines.pop_back();
    if (numbers.size() == 7) {
        state.cursorX = numbers[0];
        state.cursorY = numbers[1];
        state.cursorVisible = numbers[2] == 1;
        state.scrollUpper = numbers[3];
        state.scrollLower = numbers[4];
        state.width = numbers[5];
        state.height = numbers[6];
    }
    for (auto& line : lines)
        state.rows.push_back(trimmedRight(std::move(line)));
    return state;
}

// The last state looked at stays in last on a timeout too, so a failing test can describe it.
bool TmuxSession::waitFor(const std::function<bool(const PaneState&)>& condition, PaneState& last,
                          milliseconds timeout) const {
    return pollUntil(
        [&] {
            last = state();
            return condition(last);
        },
        timeout);
}

// Removes only the newline that ends the output; inner ones stay, and the constructor splits its
// four facts on them.
std::string TmuxSession::format(std::string_view text) const {
    std::string output = tmuxOnPane("display-message", {"-p", std::string(text)}).output;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

void TmuxSession::hangUp() const {
    tmuxOnPane("kill-pane", {});
}

bool TmuxSession::holdOutput() {
    // A pid of 0 or below would make kill address a process group instead of the server.
    if (serverPid_ <= 0 || ::kill(serverPid_, SIGSTOP) != 0)
        return false;
    // Set before the wait, so killEverything resumes the server even if the stop is not seen in
    // time.
    held_ = true;
    return pollUntil([&] { return processState(serverPid_) == 'T'; });
}

void TmuxSession::releaseOutput() {
    ::kill(serverPid_, SIGCONT);
    held_ = false;
}

// SIGKILL ends even a stopped process, so the server dies without first reading the output held
// back.
void TmuxSession::hangUpHeld() {
    ::kill(serverPid_, SIGKILL);
    held_ = false;
}

void TmuxSession::resize(int columns, int rows) const {
    tmuxOnPane("resize-window", {"-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::resetTerminal() const {
    tmuxOnPane("send-keys", {"-R"});
}

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/kmitocet-e2e-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

// Removes plain files only; rmdir needs the directory empty, so nothing should create a
// subdirectory here.
TempDir::~TempDir() {
    if (DIR* dir = ::opendir(path_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ::unlink(file(name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path_.c_str());
}

void TempDir::write(std::string_view name, std::string_view content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
}

// A missing file gives nullopt and an empty one an empty string; the polls rely on that difference
// to see that a file has appeared.
std::optional<std::string> TempDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Both scripts and the input must be written before the pane starts, as its shell reads them at
// once. setUp, environment and afterEnd enter the script as raw shell text; only the paths and the
// program are quoted.
ProgramInPane::ProgramInPane(const std::string& program, Options options) {
    dir_.write("launch.pl", launcherScript);
    std::string script = "cd " + shellQuoted(dir_.path()) +
                         " || exit 1\n"
                         // A core dump of the fatal signals stays out of the way.
                         "ulimit -c 0\n" +
                         options.setUp +
                         "\n"
                         "stty -g > before\n";
    if (options.hideCursor)
        script += "printf '\\033[?25l'\n";
    script += options.environment + " perl launch.pl " + shellQuoted(program);
    // Only standard input is redirected; the launcher opens /dev/tty for itself and still controls
    // the terminal.
    if (options.input) {
        dir_.write("input", *options.input);
        script += " < input";
    }
    // The status is saved first because the next command would replace $?. It gets its final name
    // only after the modes are recorded and the title is printed.
    script += "\n"
              "echo $? > status.new\n"
              "stty -g > after\n"
              // tmux handles the pane's output in order: once it shows this
              // title, it has handled all the program wrote.
              "printf '\\033]2;%s\\033\\\\' " +
              std::string(endedTitle) +
              "\n"
              "mv status.new status\n" +
              options.afterEnd + "\n";
    dir_.write("wrapper.sh", script);
    pane_.emplace("sh " + shellQuoted(dir_.file("wrapper.sh")), options.pane);
}

// Waits for the launcher to record the pid, and returns 0 if it does not in time.
pid_t ProgramInPane::pid() const {
    std::optional<std::string> text;
    pollUntil([&] { return (text = dir_.read("pid")).has_value(); });
    return text ? static_cast<pid_t>(std::atoi(text->c_str())) : 0;
}

bool ProgramInPane::waitForEnd(milliseconds timeout) const {
    return pollUntil(
        [&] {
            // The file shows that the wrapper got past the program, the title that tmux has
            // handled the output. Testing the file first avoids starting a tmux client on earlier
            // polls.
            return dir_.read("status").has_value() && pane_->format("#{pane_title}") == endedTitle;
        },
        timeout);
}

// Does not wait, so call waitForEnd first for anything written at the end.
std::string ProgramInPane::recorded(std::string_view name) const {
    std::string text = dir_.read(name).value_or("(not recorded)");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string ProgramInPane::modesBefore() const {
    return recorded("before");
}

std::string ProgramInPane::modesAfter() const {
    return recorded("after");
}

// Holds the launcher's own words, such as "exit 0" or "signal 15"; for the latter shellStatus
// gives 143, which is 128 + 15.
std::string ProgramInPane::outcome() const {
    return recorded("outcome");
}

std::string ProgramInPane::shellStatus() const {
    return recorded("status");
}

// stty works on its standard input, so the terminal is passed as that. The result is in the form
// setTtyModes takes back.
std::string ttyModes(const std::string& tty) {
    std::string output = runCommand({"stty", "-g"}, tty).output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::string ttySettings(const std::string& tty) {
    return runCommand({"stty", "-a"}, tty).output;
}

bool setTtyModes(const std::string& tty, const std::string& modes) {
    return runCommand({"stty", modes}, tty).status == 0;
}

} // namespace e2e
