#pragma once

#include "console/screen.h"
#include "console/terminal_backend.h"
#include "console/transcript_backend.h"
#include "host/host_io.h"

#include <memory>
#include <optional>
#include <termios.h>

// The process's console: standard output shown as a terminal screen or as
// a transcript, standard input read as terminal keys or as piped bytes.
// Building it only allocates and looks; nothing on the terminal changes
// until takeTerminal. It changes modes only through the terminal's record
// (terminal_state.h) and gives each back on the way out and when stopped
// from outside. Giving back is safe to do twice.
class HostConsole : public SignalService,
                    private TerminalBackend::BatchListener,
                    private TranscriptBackend::Echo {
public:
    HostConsole();
    ~HostConsole() override;
    HostConsole(const HostConsole&) = delete;
    HostConsole& operator=(const HostConsole&) = delete;

    Screen& screen() { return *screen_; }
    Keyboard& keyboard() { return *keys_; }

    void takeTerminal();
    // At the end of the run the shell's prompt must not join our last line.
    void giveBack(bool endOfRun);
    void serviceSignals(bool waitingForKey) override;

private:
    void batchSent(const Screen& screen) override;
    bool showsEntry() override;
    void entryDone() override;
    void actOnStopsAndResizes();
    void repaintIfDue();
    // The shell's prompt on a line of its own at the end of the run.
    void endLine(bool endOfRun);
    void stop();

    bool outputIsTerminal_;
    FdSink sink_;
    // A terminal's screen, or a transcript.
    std::unique_ptr<ScreenBackend> backend_;
    std::optional<Screen> screen_;
    // A terminal's keys, or a pipe's bytes.
    std::unique_ptr<FdKeyboard> keys_;
    // The terminal's settings while the program runs.
    std::optional<termios> running_;
    // The terminal's echo is on only while an entry is awaited.
    bool echoSwitched_ = false;
    bool echoOn_ = false;
    bool taken_ = false;
    bool givingBack_ = false;
    bool repaintDue_ = false;
};
