#include "console/screen.h"

#include <algorithm>

Screen::Screen(int lineWidth, ScreenBackend& backend)
    : lineWidth_(std::clamp(lineWidth, 1, maxLineWidth)), backend_(backend) {
    cells_.fill(' ');
}

void Screen::clearScreen() {
    std::fill(cells_.begin(), cells_.end(), ' ');
    top_ = 0;
    row_ = 1;
    column_ = 1;
    scrollPending_ = false;
    backend_.cleared(*this);
}

void Screen::nextZone() {
    const int blanks = zoneBlanks(column_, lineWidth_);
    if (blanks == 0) {
        endLine();
        return;
    }
    static constexpr std::string_view zoneOfBlanks = "              ";
    static_assert(zoneOfBlanks.size() == zoneWidth);
    putChars(zoneOfBlanks.substr(0, static_cast<std::size_t>(blanks)));
}

void Screen::endLine() {
    // With a scroll due, row 24 scrolls twice: once for the wrap, once for this line end.
    carryOutPendingScroll();
    column_ = 1;
    if (row_ < windowRows)
        ++row_;
    else
        scroll();
    backend_.lineAdvanced(*this);
}

void Screen::putCharsAcross(std::string_view text) {
    while (!text.empty()) {
        carryOutPendingScroll();
        // As much as the row holds, stored and told in one piece.
        const std::size_t room = static_cast<std::size_t>(roomFrom(column_));
        const std::string_view span = text.substr(0, room);
        std::copy(span.begin(), span.end(), rowCells(row_) + (column_ - 1));
        backend_.written(*this, row_, column_, span);
        text.remove_prefix(span.size());
        column_ += static_cast<int>(span.size());
        if (column_ <= lineWidth_)
            return;
        column_ = 1;
        if (row_ < windowRows) {
            ++row_;
        } else if (!text.empty()) {
            scroll();
        } else {
            // The bottom line goes only when something more needs the room.
            scrollPending_ = true;
        }
        backend_.lineAdvanced(*this);
    }
}

void Screen::cursorBack() {
    // A due scroll moves the filled row up to 23, so the step back from column 1 lands on its last
    // cell.
    carryOutPendingScroll();
    if (row_ == 1 && column_ == 1)
        return;
    if (--column_ == 0) {
        --row_;
        column_ = lineWidth_;
    }
}

void Screen::carryOutPendingScroll() {
    if (!scrollPending_)
        return;
    scroll();
    row_ = windowRows;
    column_ = 1;
    scrollPending_ = false;
}

void Screen::scroll() {
    // The old row 1 becomes the new row 24.
    top_ = top_ + 1 == windowRows ? 0 : top_ + 1;
    // Looked up only after top_ has moved: once it goes from 0 to 1, row 24 is slot 1 + 23 - 24 =
    // 0.
    char* const bottom = rowCells(windowRows);
    // The whole slot, a constant size: past the line width it is blank too.
    std::memset(bottom, ' ', maxLineWidth);
    backend_.scrolled(*this);
}
