#include "console/terminal_backend.h"

#include "console/glyphs.h"
#include "console/printable.h"
#include "console/screen.h"

#include <algorithm>

// The control sequences sent to the terminal, all of them:
//   ESC [ ? 2004 l    bracketed paste off: a paste comes as the keys typed
//   ESC [ 1 ; N r     scroll region on the window's N rows (the screen's last
//                     row stays out of it)
//   ESC [ r           scroll region back to the whole screen
//   ESC 7, ESC 8      save and restore the cursor around that
//   ESC [ H ESC [ 2 J cursor home, then blank the screen
//   ESC [ row ; col H cursor to a cell
//   CR, LF, BS        column 1, one row down (scrolling at the window's
//                     last row), one left
// Nothing a user typed is ever sent as a control: a cell's byte goes out as
// a printable character or glyph.

namespace {
// A program before us may have left the terminal marking pastes, and the
// markers would be read as keys. Not switched on again at the end: a shell
// that wants it sets it at each prompt, and we cannot ask the terminal
// whether it was on.
constexpr std::string_view pasteAsTyped = "\x1b[?2004l";
constexpr std::string_view clearAll = "\x1b[H\x1b[2J";
} // namespace

TerminalBackend::TerminalBackend(OutputSink& sink, bool utf8, int terminalColumns,
                                 BatchListener* listener)
    : sink_(sink), listener_(listener), utf8_(utf8), terminalColumns_(terminalColumns),
      pending_(2 * flushThreshold) {}

std::string_view TerminalBackend::takeOver() {
    pending_.append(pasteAsTyped);
    setScrollRegion();
    row_ = 1;
    column_ = 1;
    return restoreSequence;
}

void TerminalBackend::giveBack(const Screen& screen) {
    sendAll(screen);
    pending_.append(restoreSequence);
    send();
}

bool TerminalBackend::endsMidLine(const Screen& screen) const {
    return screen.scrollPending() || screen.cursorColumn() != 1;
}

void TerminalBackend::repaint(const Screen& screen, int terminalColumns) {
    terminalColumns_ = terminalColumns;
    setScrollRegion();
    pending_.append(clearAll);
    row_ = 0;
    for (int row = 1; row <= Screen::windowRows; ++row) {
        const std::string_view text = screen.rowText(row);
        const auto end = text.find_last_not_of(' ');
        if (end == std::string_view::npos)
            continue;
        moveTo(row, 1);
        appendGlyphs(text.substr(0, std::min(end + 1, static_cast<std::size_t>(terminalColumns_))));
        column_ = 0;
    }
    // With the bottom line's scroll still due, the terminal's cursor waits
    // after the last column, as it did before: its last cell drawn again.
    const int last = screen.lineWidth();
    if (screen.scrollPending() && last <= terminalColumns_) {
        moveTo(Screen::windowRows, last);
        appendGlyphs(
            screen.rowText(Screen::windowRows).substr(static_cast<std::size_t>(last - 1), 1));
        column_ = 0;
    }
    sendAll(screen);
}

void TerminalBackend::written(const Screen& screen, int row, int column, std::string_view bytes) {
    // A terminal narrower than the screen shows what fits; its own wrap
    // would put the rest where it does not belong.
    if (column > terminalColumns_ || bytes.empty())
        return;
    bytes = bytes.substr(0, static_cast<std::size_t>(terminalColumns_ - column + 1));
    moveTo(row, column);
    appendGlyphs(bytes);
    const int last = column + static_cast<int>(bytes.size()) - 1;
    column_ = last == screen.lineWidth() || last == terminalColumns_ ? 0 : last + 1;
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
    pending_.push('\n');
    // The column after a line feed depends on the terminal's output settings.
    column_ = 0;
}

void TerminalBackend::cleared(const Screen&) {
    pending_.append(clearAll);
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

void TerminalBackend::setScrollRegion() {
    pending_.append("\x1b[1;");
    appendNumber(Screen::windowRows);
    pending_.push('r');
}

void TerminalBackend::moveTo(int row, int column) {
    if (row == row_ && column == column_)
        return;
    if (row == row_ && column == 1) {
        pending_.push('\r');
    } else if (column == 1 && row_ != 0 && row == row_ + 1) {
        pending_.append("\r\n");
    } else if (row == row_ && column_ != 0 && column == column_ - 1) {
        pending_.push('\b');
    } else {
        pending_.append("\x1b[");
        appendNumber(row);
        pending_.push(';');
        appendNumber(column);
        pending_.push('H');
    }
    row_ = row;
    // A terminal narrower than the screen stops the cursor at its margin.
    column_ = column > terminalColumns_ ? 0 : column;
}

void TerminalBackend::appendNumber(int value) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        pending_.push(digits[--count]);
}

void TerminalBackend::appendGlyphs(std::string_view bytes) {
    char* const out = pending_.extend(bytes.size());
    if (printable::copyIfPrintable(bytes.data(), out, bytes.size()))
        return;
    // Written again, glyph by glyph, in the room already taken.
    pending_.shrinkBy(bytes.size());
    for (const char c : bytes) {
        glyph_.clear();
        appendGlyph(glyph_, static_cast<std::uint8_t>(c), utf8_);
        pending_.append(glyph_);
    }
}

void TerminalBackend::send() {
    sendAndClear(sink_, pending_);
}
