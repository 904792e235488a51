#pragma once

#include "console/byte_buffer.h"
#include "console/output_sink.h"
#include "console/screen_backend.h"

#include <string>
#include <string_view>

// Shows the screen on a terminal of at least 40 columns and 24 rows, drawn
// at its top-left. The text goes out as it is written and the terminal's
// own line feed scrolls its scroll region (the window's rows), so printing
// a line never redraws anything; only a resize or a return from being
// stopped repaints the whole screen from the cells.
class TerminalBackend : public ScreenBackend {
public:
    // Told each time everything written so far has gone out while the
    // screen stands complete: the moment to act on a resize or a stop
    // without leaving anything half drawn.
    class BatchListener {
    public:
        virtual ~BatchListener() = default;
        virtual void batchSent(const Screen& screen) = 0;
    };

    // Puts the cursor back where it stands after the scroll region is reset
    // (setting a region homes the cursor). Safe to write from a signal
    // handler: it is a constant.
    static constexpr std::string_view restoreSequence = "\x1b"
                                                        "7\x1b[r\x1b"
                                                        "8";

    TerminalBackend(OutputSink& sink, bool utf8, int terminalColumns,
                    BatchListener* listener = nullptr);

    // Sets the scroll region; done once at start. Returns restoreSequence.
    std::string_view takeOver() override;
    // Draws every row anew.
    void repaint(const Screen& screen, int terminalColumns) override;
    // Sends what is pending and the restore sequence.
    void giveBack(const Screen& screen) override;
    bool endsMidLine(const Screen& screen) const override;

    void written(const Screen& screen, int row, int column, std::string_view bytes) override;
    void lineAdvanced(const Screen& screen) override;
    void scrolled(const Screen&) override;
    void cleared(const Screen&) override;
    void flush(const Screen& screen) override;

private:
    // The scroll region on the window's rows; it homes the cursor.
    void setScrollRegion();
    void moveTo(int row, int column);
    void appendNumber(int value);
    // Bytes shown as glyphs.
    void appendGlyphs(std::string_view bytes);
    // The terminal's cursor to the screen's, then everything out.
    void sendAll(const Screen& screen);
    void send();

    OutputSink& sink_;
    BatchListener* listener_;
    bool utf8_;
    int terminalColumns_;
    // A whole batch and a repaint fit without growing it.
    ByteBuffer pending_;
    // One glyph's bytes at a time.
    std::string glyph_;
    // Where the terminal's cursor is, as far as we know; 0 for not known
    // (after the last column, where terminals differ, or after a repaint).
    int row_ = 0;
    int column_ = 0;
};
