#include "host/host_console.h"

#include "host/signals.h"
#include "host/terminal_state.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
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

// A terminal that cannot place the cursor, as its name says (Emacs' shell,
// some IDE consoles), gets the transcript, as a small one does.
bool terminalPlacesCursor() {
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0')
        return false;
    for (const char* unable : {"dumb", "emacs"})
        if (std::strcmp(name, unable) == 0)
            return false;
    return true;
}

bool localeIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// What the output relies on, whatever the terminal was left with: a line
// feed goes to the start of the next line, a carriage return to the start
// of this one, every byte as sent, at once.
termios outputFrom(termios mode) {
    tcflag_t changing = OCRNL | ONOCR | ONLRET | OFILL;
#ifdef OLCUC
    changing |= OLCUC;
#endif
#ifdef OFDEL
    changing |= OFDEL;
#endif
#ifdef NLDLY
    changing |= NLDLY | CRDLY | TABDLY | BSDLY | VTDLY | FFDLY;
#endif
    mode.c_oflag &= ~changing;
    mode.c_oflag |= static_cast<tcflag_t>(OPOST | ONLCR);
    return mode;
}

// Keys as they are typed: no echo, no line editing, no signal keys (Ctrl+C,
// Ctrl+Z and Ctrl+\ are entered as codes), no flow control, CR kept apart
// from LF, eight bits.
termios rawFrom(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return outputFrom(mode);
}

// Without the screen (a terminal too small or unable to place the cursor,
// or the output going elsewhere) the terminal's own line editing and echo
// show an entry as it is typed: Enter ends the line as a line feed; the
// signal keys and flow control stay characters, as everywhere else.
termios lineModeFrom(termios mode) {
    mode.c_lflag |= static_cast<tcflag_t>(ICANON | ECHO | ECHOE);
    mode.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    mode.c_iflag |= static_cast<tcflag_t>(ICRNL);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | INLCR | IGNCR);
    return outputFrom(mode);
}

termios echoing(termios mode, bool on) {
    if (on)
        mode.c_lflag |= static_cast<tcflag_t>(ECHO);
    else
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    return mode;
}

} // namespace

HostConsole::HostConsole()
    : outputIsTerminal_(::isatty(STDOUT_FILENO) != 0),
      sink_(STDOUT_FILENO, outputIsTerminal_, *this) {
    termios found{};
    const bool inputIsTerminal =
        ::isatty(STDIN_FILENO) != 0 && ::tcgetattr(STDIN_FILENO, &found) == 0;
    const auto size = terminalSize(STDOUT_FILENO);
    const bool fits = size && size->columns >= smallestColumns && size->rows >= smallestRows &&
                      terminalPlacesCursor();
    const bool lineMode = !fits && inputIsTerminal;
    // Only on the terminal itself does its echo stand for the entry.
    const bool entriesEchoed = lineMode && outputIsTerminal_;
    if (fits) {
        TerminalBackend::BatchListener* const listener = this;
        backend_ =
            std::make_unique<TerminalBackend>(sink_, localeIsUtf8(), size->columns, listener);
        screen_.emplace(size->columns >= 80 ? 80 : 40, *backend_);
    } else {
        TranscriptBackend::Echo* const echo = this;
        backend_ = std::make_unique<TranscriptBackend>(sink_, entriesEchoed, echo);
        screen_.emplace(80, *backend_);
    }
    if (inputIsTerminal) {
        terminal_state::keepFound(STDIN_FILENO, found);
        running_ = lineMode ? lineModeFrom(found) : rawFrom(found);
        // Off while output is written; on while an entry is awaited.
        echoSwitched_ = entriesEchoed;
        if (echoSwitched_)
            running_ = echoing(*running_, false);
    } else if (outputIsTerminal_ && ::tcgetattr(STDOUT_FILENO, &found) == 0) {
        terminal_state::keepFound(STDOUT_FILENO, found);
        running_ = outputFrom(found);
    }
    // Lines the terminal has edited come as a pipe's bytes would.
    if (inputIsTerminal && !lineMode)
        keys_ = std::make_unique<TerminalKeyboard>(STDIN_FILENO, *this);
    else
        keys_ = std::make_unique<PipeKeyboard>(STDIN_FILENO, *this);
}

HostConsole::~HostConsole() {
    giveBack(false);
}

void HostConsole::takeTerminal() {
    signals::install();
    if (running_) {
        terminal_state::apply(echoSwitched_ ? echoing(*running_, echoOn_) : *running_);
        // What is queued now was typed under the terminal's own settings.
        int queued = 0;
        if (::ioctl(STDIN_FILENO, FIONREAD, &queued) == 0 && queued > 0)
            keys_->typedAhead(static_cast<std::size_t>(queued));
    }
    const std::string_view undo = backend_->takeOver();
    if (!undo.empty())
        terminal_state::noteScrollRegion(undo);
    taken_ = true;
}

void HostConsole::giveBack(bool endOfRun) {
    if (!taken_)
        return;
    taken_ = false;
    // The signal that ended the run is still recorded; writing the restore
    // must not be stopped by it again.
    givingBack_ = true;
    try {
        if (terminal_state::scrollRegionSet()) {
            // The screen stays, so it must stand at the top-left of the size
            // the terminal has once the last byte is out: a resize that came
            // with the last of the output, or while these last bytes were
            // written, is repainted for and they are sent again.
            for (bool sent = false;;) {
                if (signals::takeResized())
                    repaintDue_ = true;
                if (sent && !repaintDue_)
                    break;
                repaintIfDue();
                backend_->giveBack(*screen_);
                endLine(endOfRun);
                sent = true;
            }
            terminal_state::noteScrollRegionReset();
        } else {
            endLine(endOfRun);
        }
    } catch (const OutputClosed&) {
        // Nobody to show the last bytes to; the settings still go back.
    } catch (const OutputFailed&) {
    } catch (const SignalArrived&) {
        // The terminal hung up; how the run ended is already decided.
    }
    givingBack_ = false;
    terminal_state::restoreSettings();
}

void HostConsole::endLine(bool endOfRun) {
    if (endOfRun && outputIsTerminal_ && backend_->endsMidLine(*screen_))
        sink_.write("\r\n");
}

bool HostConsole::showsEntry() {
    echoOn_ = true;
    terminal_state::apply(echoing(*running_, true));
    // Complete lines already queued were typed while the echo was off, or
    // after an Enter at an earlier prompt: shown elsewhere, if at all.
    int queued = 0;
    return ::ioctl(STDIN_FILENO, FIONREAD, &queued) != 0 || queued == 0;
}

void HostConsole::entryDone() {
    echoOn_ = false;
    terminal_state::apply(echoing(*running_, false));
}

void HostConsole::stop() {
    // A continue from before the stop was asked for is seen to by this
    // stop's own return.
    signals::takeContinued();
    giveBack(false);
    // One that came while the terminal was given back, on a slow terminal,
    // cancels the stop: stopped now, nothing would continue the program.
    if (!signals::takeContinued()) {
        std::signal(SIGTSTP, SIG_DFL);
        ::raise(SIGTSTP);
        // Here once continued.
        signals::takeContinued();
    }
    takeTerminal();
    repaintDue_ = true;
}

void HostConsole::serviceSignals(bool waitingForKey) {
    if (givingBack_)
        return;
    if (const int signal = signals::termination())
        throw SignalArrived{signal};
    if (waitingForKey)
        actOnStopsAndResizes();
}

// Everything written so far has gone out, so the terminal can change hands
// or be repainted without leaving anything half drawn.
void HostConsole::batchSent(const Screen&) {
    if (!givingBack_)
        actOnStopsAndResizes();
}

void HostConsole::actOnStopsAndResizes() {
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
    repaintIfDue();
}

void HostConsole::repaintIfDue() {
    if (!repaintDue_)
        return;
    const auto size = terminalSize(STDOUT_FILENO);
    backend_->repaint(*screen_, size ? size->columns : screen_->lineWidth());
    // Still due if the run ends while it is sent, for the end to do.
    repaintDue_ = false;
}
