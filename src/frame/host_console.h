#pragma once

#include "console/screen.h"
#include "console/terminal_backend.h"
#include "console/transcript_backend.h"
#include "frame/host_io.h"

#include <memory>
#include <optional>
#include <termios.h>

// The process's console: standard output shown as a terminal screen or as
// a transcript, standard input read as terminal keys or as piped bytes. It
// owns every mode it changes on the terminal and gives each back on the way
// out, when stopped from outside, and (through the signal handlers) on a
// crash. Giving back is safe to do twice.
class HostConsole : public SignalService {
public:
    HostConsole();
    ~HostConsole() override;
    HostConsole(const HostConsole&) = delete;
    HostConsole& operator=(const HostConsole&) = delete;

    Screen& screen() { return *screen_; }
    Keyboard& keyboard() { return *keyboard_; }
    bool onTerminal() const { return terminal_ != nullptr; }

    void giveBack();
    void serviceSignals(bool waitingForKey) override;

private:
    void takeTerminal();
    void stop();

    FdSink sink_;
    std::unique_ptr<TerminalBackend> terminal_;
    std::unique_ptr<TranscriptBackend> transcript_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Keyboard> keyboard_;
    std::optional<termios> savedTermios_;
    bool taken_ = false;
    bool givingBack_ = false;
    bool repaintDue_ = false;
};
