#include "frame/host_console.h"

#include "frame/outcome.h"
#include "frame/signals.h"

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int smallestColumns = 40;
constexpr int smallestRows = 24;

struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

std::optional<TerminalSize> terminalSize(int fd) {
    winsize size{};
    if (!::isatty(fd) || ::ioctl(fd, TIOCGWINSZ, &size) != 0)
        return std::nullopt;
    return TerminalSize{size.ws_col, size.ws_row};
}

bool localeIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Keys as they are typed: no echo, no line editing, no signal keys (Ctrl+C,
// Ctrl+Z and Ctrl+\ are entered as codes), no flow control, CR kept apart
// from LF, eight bits.
termios rawFrom(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

} // namespace

HostConsole::HostConsole() : sink_(STDOUT_FILENO, *this) {
    const auto size = terminalSize(STDOUT_FILENO);
    if (size && size->columns >= smallestColumns && size->rows >= smallestRows) {
        terminal_ = std::make_unique<TerminalBackend>(sink_, localeIsUtf8(), size->columns);
        screen_ = std::make_unique<Screen>(size->columns >= 80 ? 80 : 40, *terminal_);
    } else {
        transcript_ = std::make_unique<TranscriptBackend>(sink_);
        screen_ = std::make_unique<Screen>(80, *transcript_);
    }
    termios mode{};
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &mode) == 0) {
        savedTermios_ = mode;
        keyboard_ = std::make_unique<TerminalKeyboard>(STDIN_FILENO, *this);
    } else {
        keyboard_ = std::make_unique<PipeKeyboard>(STDIN_FILENO, *this);
    }
    signals::install();
    takeTerminal();
}

HostConsole::~HostConsole() {
    giveBack();
}

void HostConsole::takeTerminal() {
    if (savedTermios_) {
        const termios raw = rawFrom(*savedTermios_);
        // TCSANOW, not TCSAFLUSH: keys typed before we started are kept.
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    if (terminal_)
        terminal_->takeOver();
    signals::prepareEmergencyRestore(savedTermios_ ? &*savedTermios_ : nullptr,
                                     terminal_ != nullptr);
    taken_ = true;
}

void HostConsole::giveBack() {
    if (!taken_)
        return;
    taken_ = false;
    signals::prepareEmergencyRestore(nullptr, false);
    // The signal that ended the run is still recorded; writing the restore
    // must not be stopped by it again.
    givingBack_ = true;
    try {
        if (terminal_)
            terminal_->giveBack(*screen_);
    } catch (const OutputClosed&) {
        // Nobody to show the last bytes to; the settings still go back.
    }
    givingBack_ = false;
    if (savedTermios_)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &*savedTermios_);
}

void HostConsole::stop() {
    giveBack();
    std::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    // Here once continued.
    signals::install();
    signals::takeContinued();
    takeTerminal();
    repaintDue_ = true;
}

void HostConsole::serviceSignals(bool waitingForKey) {
    if (givingBack_)
        return;
    if (const int signal = signals::termination())
        throw SignalArrived{signal};
    // The rest waits until all output is out and a key is awaited, so that
    // nothing half-written is left when the terminal changes hands.
    if (!waitingForKey)
        return;
    if (signals::takeStopRequest())
        stop();
    if (signals::takeContinued()) {
        // Stopped by a signal we could not see: the shell may have changed
        // the terminal's settings and screen meanwhile.
        takeTerminal();
        repaintDue_ = true;
    }
    if (signals::takeResized())
        repaintDue_ = true;
    if (repaintDue_ && terminal_) {
        repaintDue_ = false;
        const auto size = terminalSize(STDOUT_FILENO);
        terminal_->repaint(*screen_, size ? size->columns : screen_->lineWidth());
    }
}
