#include "console/terminal_backend.h"

#include "console/glyphs.h"
#include "console/screen.h"

// The control sequences sent to the terminal, all of them:
//   ESC [ 1 ; 24 r    scroll region rows 1 to 24 (row 25 stays out of it)
//   ESC [ r           scroll region back to the whole screen
//   ESC 7, ESC 8      save and restore the cursor around that
//   ESC [ H ESC [ 2 J cursor home, then blank the screen
//   ESC [ row ; col H cursor to a cell
//   CR, LF, BS        column 1, one row down (scrolling at row 24), one left
// Nothing a user typed is ever sent as a control: a cell's byte goes out as
// a printable character or glyph.

namespace {
constexpr std::string_view setScrollRegion = "\x1b[1;24r";
constexpr std::string_view clearAll = "\x1b[H\x1b[2J";
// A long search goes out in batches of about this size, each ending at a
// line boundary, so it is seen as it runs.
constexpr std::size_t flushThreshold = 16 * 1024;
} // namespace

TerminalBackend::TerminalBackend(OutputSink& sink, bool utf8, int terminalColumns,
                                 BatchListener* listener)
    : sink_(sink), listener_(listener), utf8_(utf8), terminalColumns_(terminalColumns) {
    // A whole batch and a repaint fit without growing the buffer.
    pending_.reserve(2 * flushThreshold);
}

void TerminalBackend::takeOver() {
    pending_ += setScrollRegion;
    row_ = 1;
    column_ = 1;
}

void TerminalBackend::giveBack(const Screen& screen) {
    sendAll(screen);
    pending_ += restoreSequence;
    send();
}

void TerminalBackend::repaint(const Screen& screen, int terminalColumns) {
    terminalColumns_ = terminalColumns;
    pending_ += setScrollRegion;
    pending_ += clearAll;
    row_ = 0;
    for (int row = 1; row <= Screen::windowRows; ++row) {
        const std::string_view text = screen.rowText(row);
        const auto end = text.find_last_not_of(' ');
        if (end == std::string_view::npos)
            continue;
        moveTo(row, 1);
        for (std::size_t i = 0; i <= end && static_cast<int>(i) < terminalColumns_; ++i)
            appendGlyph(pending_, static_cast<std::uint8_t>(text[i]), utf8_);
        column_ = 0;
    }
    // With the bottom line's scroll still due, the terminal's cursor waits
    // after the last column, as it did before: its last cell drawn again.
    const int last = screen.lineWidth();
    if (screen.scrollPending() && last <= terminalColumns_) {
        moveTo(Screen::windowRows, last);
        appendGlyph(pending_, screen.cell(Screen::windowRows, last), utf8_);
        column_ = 0;
    }
    sendAll(screen);
}

void TerminalBackend::written(const Screen& screen, int row, int column, std::uint8_t byte) {
    // A terminal narrower than the screen shows what fits; its own wrap
    // would put the rest where it does not belong.
    if (column > terminalColumns_)
        return;
    moveTo(row, column);
    appendGlyph(pending_, byte, utf8_);
    column_ = column == screen.lineWidth() || column == terminalColumns_ ? 0 : column + 1;
}

void TerminalBackend::lineAdvanced(const Screen& screen) {
    if (pending_.size() < flushThreshold)
        return;
    send();
    if (listener_ != nullptr)
        listener_->batchSent(screen);
}

void TerminalBackend::scrolled(const Screen&) {
    if (row_ != Screen::windowRows)
        moveTo(Screen::windowRows, 1);
    pending_ += '\n';
    // The column after a line feed depends on the terminal's output settings.
    column_ = 0;
}

void TerminalBackend::cleared(const Screen&) {
    pending_ += clearAll;
    row_ = 1;
    column_ = 1;
}

void TerminalBackend::flush(const Screen& screen) {
    sendAll(screen);
    if (listener_ != nullptr)
        listener_->batchSent(screen);
}

void TerminalBackend::sendAll(const Screen& screen) {
    // While the scroll of the bottom line is still due the cursor stays
    // after the last column, where the terminal put it.
    if (!screen.scrollPending())
        moveTo(screen.cursorRow(), screen.cursorColumn());
    send();
}

void TerminalBackend::moveTo(int row, int column) {
    if (row == row_ && column == column_)
        return;
    if (row == row_ && column == 1) {
        pending_ += '\r';
    } else if (column == 1 && row_ != 0 && row == row_ + 1) {
        pending_ += "\r\n";
    } else if (row == row_ && column_ != 0 && column == column_ - 1) {
        pending_ += '\b';
    } else {
        pending_ += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
    }
    row_ = row;
    // A terminal narrower than the screen stops the cursor at its margin.
    column_ = column > terminalColumns_ ? 0 : column;
}

void TerminalBackend::send() {
    sendAndClear(sink_, pending_);
}
