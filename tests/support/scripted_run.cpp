/*
 * Runs the whole program in memory on scripted input and returns what it showed, as transcript
 * text or as the rows of a screen model. The bytes become keys before the run starts, and the run
 * draws them through nextKey(). Once they are used up, the run gets the end of input or is broken
 * off by an exception.
 */
#include "support/scripted_run.h"

#include "console/pipe_key_decoder.h"
#include "console/screen.h"
#include "console/transcript_backend.h"
#include "dialogue/run_program.h"

#include <utility>

ScriptedKeyboard::ScriptedKeyboard(std::string_view bytes) {
    PipeKeyDecoder decoder;
    for (const char c : bytes)
        decoder.feed(static_cast<std::uint8_t>(c), keys_);
    decoder.end();
}

Key ScriptedKeyboard::nextKey() {
    if (next_ == keys_.size()) {
        if (pause_)
            throw ScriptPaused{};
        return Key::of(Key::Kind::EndOfInput);
    }
    return keys_[next_++];
}

TranscriptRun runTranscript(std::string_view input, std::size_t limit) {
    StringSink sink;
    sink.limit = limit;
    TranscriptBackend backend(sink);
    Screen screen(80, backend);
    ScriptedKeyboard keyboard(input);
    TranscriptRun run;
    run.outcome = runProgram(screen, keyboard);
    run.text = std::move(sink.text);
    return run;
}

std::string ScreenRun::row(int row) const {
    // A blank row gives npos, and npos + 1 wraps to 0, hence an empty string. A row outside the
    // screen makes at() throw.
    const std::string& text = rows.at(static_cast<std::size_t>(row - 1));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

ScreenRun runOnScreen(Keyboard& keyboard, int lineWidth) {
    ScreenBackend nothingShown;
    Screen screen(lineWidth, nothingShown);
    ScreenRun run;
    // The screen is declared outside the try, so it survives a pause and is read as it stood; the
    // outcome then keeps its initial value.
    try {
        run.outcome = runProgram(screen, keyboard);
    } catch (const ScriptPaused&) {
    }
    for (int row = 1; row <= Screen::screenRows; ++row)
        run.rows.emplace_back(screen.rowText(row));
    run.cursorRow = screen.cursorRow();
    run.cursorColumn = screen.cursorColumn();
    return run;
}

ScreenRun runOnScreen(std::string_view input, int lineWidth) {
    ScriptedKeyboard keyboard(input);
    return runOnScreen(keyboard, lineWidth);
}

ScreenRun screenWhileWaiting(std::string_view input) {
    ScriptedKeyboard keyboard(input);
    keyboard.pauseAtEnd();
    return runOnScreen(keyboard);
}

std::string placed(std::initializer_list<std::pair<int, std::string_view>> items) {
    std::string line;
    for (const auto& [column, text] : items) {
        // Columns must ascend: resize also shortens, so a column inside the text so far would cut
        // it off.
        line.resize(static_cast<std::size_t>(column - 1), ' ');
        line += text;
    }
    return line;
}
