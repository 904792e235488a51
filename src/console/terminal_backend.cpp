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
constexpr std::size_t flushThreshold = 16 * 1024;
} // namespace

TerminalBackend::TerminalBackend(OutputSink& sink, bool utf8, int terminalColumns)
    : sink_(sink), utf8_(utf8), terminalColumns_(terminalColumns) {}

void TerminalBackend::takeOver() {
    pending_ += setScrollRegion;
    row_ = 1;
    column_ = 1;
}

void TerminalBackend::giveBack(const Screen& screen) {
    flush(screen);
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
    flush(screen);
}

void TerminalBackend::written(const Screen& screen, int row, int column, std::uint8_t byte) {
    // A terminal narrower than the screen shows what fits; its own wrap
    // would put the rest where it does not belong.
    if (column > terminalColumns_)
        return;
    moveTo(row, column);
    appendGlyph(pending_, byte, utf8_);
    column_ = column == screen.lineWidth() || column == terminalColumns_ ? 0 : column + 1;
    if (pending_.size() >= flushThreshold)
        send();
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
    if (pending_.empty())
        return;
    std::string out;
    out.swap(pending_);
    sink_.write(out);
}
