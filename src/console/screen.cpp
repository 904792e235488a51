#include "console/screen.h"

#include "console/number_format.h"

#include <algorithm>
#include <cmath>

Screen::Screen(int lineWidth, ScreenBackend& backend)
    : lineWidth_(std::clamp(lineWidth, 1, maxLineWidth)), backend_(backend) {
    cells_.fill(' ');
}

std::string_view Screen::rowText(int row) const {
    return {&cells_[index(row, 1)], static_cast<std::size_t>(lineWidth_)};
}

void Screen::clearScreen() {
    std::fill(cells_.begin(), cells_.end(), ' ');
    row_ = 1;
    column_ = 1;
    scrollPending_ = false;
    backend_.cleared(*this);
}

void Screen::printText(std::string_view text) {
    printItem(text);
}

bool Screen::printNumber(ExtendedReal value) {
    if (!std::isfinite(value))
        return false;
    printItem(formatNumber(value));
    return true;
}

// An item that does not fit into the rest of the line, but would fit on a
// line of its own, starts on the next line; a longer one just wraps.
void Screen::printItem(std::string_view text) {
    // A pending scroll leaves the cursor at column 1 of the line to come.
    const auto length = static_cast<int>(text.size());
    if (column_ + length - 1 > lineWidth_ && length <= lineWidth_)
        endLine();
    putChars(text);
}

void Screen::nextZone() {
    const int blanks = zoneWidth - (column_ - 1) % zoneWidth;
    if (column_ - 1 + blanks + zoneWidth >= lineWidth_) {
        endLine();
        return;
    }
    static constexpr std::string_view zoneOfBlanks = "              ";
    static_assert(zoneOfBlanks.size() == zoneWidth);
    putChars(zoneOfBlanks.substr(0, static_cast<std::size_t>(blanks)));
}

void Screen::endLine() {
    carryOutPendingScroll();
    column_ = 1;
    if (row_ < windowRows)
        ++row_;
    else
        scroll();
    backend_.lineAdvanced(*this);
}

void Screen::putChars(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        carryOutPendingScroll();
        const auto byte = static_cast<std::uint8_t>(text[i]);
        cells_[index(row_, column_)] = text[i];
        backend_.written(*this, row_, column_, byte);
        if (++column_ <= lineWidth_)
            continue;
        column_ = 1;
        if (row_ < windowRows) {
            ++row_;
        } else if (i + 1 < text.size()) {
            scroll();
        } else {
            // The bottom line goes only when something more needs the room.
            scrollPending_ = true;
        }
        backend_.lineAdvanced(*this);
    }
}

void Screen::cursorBack() {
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
    const auto width = static_cast<std::ptrdiff_t>(lineWidth_);
    std::copy(cells_.begin() + width, cells_.begin() + windowRows * width, cells_.begin());
    std::fill(cells_.begin() + (windowRows - 1) * width, cells_.begin() + windowRows * width, ' ');
    backend_.scrolled(*this);
}
