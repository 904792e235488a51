#pragma once

#include "console/keyboard.h"
#include "console/output_sink.h"
#include "runtime/outcome.h"

#include <string>
#include <string_view>
#include <vector>

// Output captured in a string.
struct StringSink : OutputSink {
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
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

// The whole program on a transcript, fed `input` as through a pipe.
TranscriptRun runTranscript(std::string_view input);
// The same into a sink of the test's own.
Outcome runTranscriptInto(OutputSink& sink, std::string_view input);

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
