#pragma once

#include <cstdint>
#include <string_view>

class Screen;

// What shows the screen: a terminal, a plain transcript, or nothing (tests
// read the cells). The screen tells it each change as it happens; it keeps
// no cells of its own and may read the screen's whenever it likes.
class ScreenBackend {
public:
    virtual ~ScreenBackend() = default;

    // Bytes have been stored from (row, column) on, all in that row: an
    // item told once rather than byte by byte.
    virtual void written(const Screen&, int /*row*/, int /*column*/, std::string_view /*bytes*/) {}
    // The cursor has gone on to the next row: a wrap past the last column
    // (also when the scroll it needs is still pending) or an end of line.
    virtual void lineAdvanced(const Screen&) {}
    // Rows 2 to 24 have moved up one row.
    virtual void scrolled(const Screen&) {}
    virtual void cleared(const Screen&) {}
    // Line entry begins and ends; the text is the entry as it finally
    // stands, ended by Enter or by the end of input.
    virtual void entryStarted(const Screen&) {}
    virtual void entryEnded(const Screen&, std::string_view /*text*/, bool /*byEnter*/) {}
    // Show everything so far; called before a key is awaited and at the end.
    virtual void flush(const Screen&) {}

    // What the host asks of the back end it chose. Takes over the output at
    // start; returns what undoes that, for a crash handler to write, or
    // nothing when nothing is to be undone.
    virtual std::string_view takeOver() { return {}; }
    // Draws the screen anew on output this many columns wide, whose size or
    // content changed behind our back.
    virtual void repaint(const Screen&, int /*columns*/) {}
    // Sends what is pending and undoes the take-over.
    virtual void giveBack(const Screen&) {}
    // The output's last line has no line end yet.
    virtual bool endsMidLine(const Screen&) const { return false; }
};
