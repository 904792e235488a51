#pragma once

#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "console/output_sink.h"
#include "console/pipe_key_decoder.h"
#include "runtime/run_end.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

// What the host's keyboard and output ask of the process while they wait:
// to look at the signals that arrived, and act on them. Throws
// SignalArrived for a signal that ends the run.
class SignalService {
public:
    virtual ~SignalService() = default;
    // While output is being written only a signal that ends the run counts;
    // stopping, continuing and resizing are dealt with when a key is awaited
    // and all output is out.
    virtual void serviceSignals(bool waitingForKey) = 0;
};

// Standard output as a file descriptor. A closed pipe, or a terminal that
// went away, ends the run quietly (OutputClosed); any other failure ends it
// with the reason (OutputFailed). A descriptor left non-blocking is waited
// on until it drains.
class FdSink : public OutputSink {
public:
    FdSink(int fd, bool terminal, SignalService& signals)
        : fd_(fd), terminal_(terminal), signals_(signals) {}
    void write(std::string_view bytes) override;

private:
    int fd_;
    bool terminal_;
    SignalService& signals_;
};

// Keys from a file descriptor, read as they are asked for, so that keys
// typed during output wait in the system's queue for the next entry. The end
// of the file, or a terminal that hung up, is the end of input; any other
// failure to read ends the run with InputFailed, never as a spin.
class FdKeyboard : public Keyboard {
public:
    // Room for every key of one read, so that reading never allocates.
    static constexpr std::size_t readSize = 4096;

    FdKeyboard(int fd, SignalService& signals);
    Key nextKey() override;
    // The next `count` bytes were typed before the run's settings took
    // effect, under the terminal's own.
    virtual void typedAhead(std::size_t /*count*/) {}

protected:
    // Appends the keys for `count` bytes, or for the end when `count` is 0.
    virtual void decode(const unsigned char* bytes, std::size_t count, std::vector<Key>& keys) = 0;
    // Milliseconds from the bytes just decoded within which the next must
    // come, else `timedOut`; -1 to wait for ever.
    virtual int timeoutMs() const { return -1; }
    virtual void timedOut(std::vector<Key>&) {}
    // The most one read takes.
    virtual std::size_t readLimit() const { return readSize; }

private:
    bool fill();

    int fd_;
    // Asked once: a terminal that has hung up no longer says it is one.
    bool terminal_;
    SignalService& signals_;
    // When `timedOut` is due, if a timeout runs.
    std::optional<std::chrono::steady_clock::time_point> restDue_;
    std::vector<Key> ready_;
    std::size_t next_ = 0;
    bool ended_ = false;
};

// A terminal in raw mode: escape sequences decoded, a lone Esc told apart
// by a short wait.
class TerminalKeyboard : public FdKeyboard {
public:
    using FdKeyboard::FdKeyboard;

    // Those settings had already turned Enter into a line feed.
    void typedAhead(std::size_t count) override { typedAhead_ = count; }

private:
    void decode(const unsigned char* bytes, std::size_t count, std::vector<Key>& keys) override;
    int timeoutMs() const override;
    void timedOut(std::vector<Key>& keys) override { decoder_.timeout(keys); }
    // Raw mode hands over every byte as it is typed, and what is typed past
    // the run's last key belongs to the shell that reads the terminal next:
    // one byte a read takes none of it. (In line mode a read ends with the
    // line.)
    std::size_t readLimit() const override { return 1; }
    KeyDecoder decoder_;
    std::size_t typedAhead_ = 0;
};

// A pipe or a file: every byte a key.
class PipeKeyboard : public FdKeyboard {
public:
    using FdKeyboard::FdKeyboard;

private:
    void decode(const unsigned char* bytes, std::size_t count, std::vector<Key>& keys) override;
    PipeKeyDecoder decoder_;
};
