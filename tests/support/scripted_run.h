#pragma once

#include "console/keyboard.h"
#include "console/output_sink.h"
#include "runtime/outcome.h"
#include "runtime/run_end.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Output captured in a string. Past `limit` bytes it goes away, as the
// reader of a pipe may, for a run that could write without end.
struct StringSink : OutputSink {
    std::string text;
    std::size_t limit = std::string::npos;
    void write(std::string_view bytes) override {
        if (bytes.size() > limit - text.size())
            throw OutputClosed{};
        text += bytes;
    }
};

// Keys given in advance, then the end of input.
class ScriptedKeyboard : public Keyboard {
public:
    explicit ScriptedKeyboard(std::vector<Key> keys) : keys_(std::move(keys)) {}
    // The keys a pipe would give for these bytes.
    explicit ScriptedKeyboard(std::string_view bytes);
    Key nextKey() override;

    // Instead of the end of input, stop the run where it waits for the next
    // key, so a test can look at the screen as the user would.
    void pauseAtEnd() { pause_ = true; }

private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
    bool pause_ = false;
};

// Thrown by a ScriptedKeyboard told to pause at the end.
struct ScriptPaused {};

struct TranscriptRun {
    Outcome outcome;
    std::string text;
};

// The whole program on a transcript, fed `input` as through a pipe; the
// output goes away past `limit` bytes, as StringSink's does.
TranscriptRun runTranscript(std::string_view input, std::size_t limit = std::string::npos);

struct ScreenRun {
    Outcome outcome;
    std::vector<std::string> rows; // rows[0] is row 1; all 25, trailing blanks kept
    int cursorRow = 0;
    int cursorColumn = 0;

    // Row `row` (from 1) without its trailing blanks.
    std::string row(int row) const;
};

// The whole program on the screen model alone, with these keys.
ScreenRun runOnScreen(Keyboard& keyboard, int lineWidth = 80);
ScreenRun runOnScreen(std::string_view input, int lineWidth = 80);
// The screen as it stands while the next key after `input` is awaited.
ScreenRun screenWhileWaiting(std::string_view input);

// A line built from texts placed at their columns (from 1), blanks between:
// placed({{1, "spotreba je"}, {15, " 6.78 "}, {29, " [ mA ]"}}).
std::string placed(std::initializer_list<std::pair<int, std::string_view>> items);
