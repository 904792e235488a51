#pragma once

#include "console/number_format.h"
#include "console/screen_backend.h"
#include "runtime/extended_real.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

// The text screen the dialogue prints on: 25 rows of lineWidth cells, of
// which rows 1 to 24 form the window that wraps and scrolls. Row 25 is only
// ever blanked. The screen holds the cells; a back end shows them.
class Screen {
public:
    static constexpr int screenRows = 25;
    static constexpr int windowRows = 24;
    static constexpr int zoneWidth = 14;
    // The cells are held in place, so a screen never allocates.
    static constexpr int maxLineWidth = 80;

    // A `lineWidth` outside 1 to maxLineWidth is taken as the nearer end.
    Screen(int lineWidth, ScreenBackend& backend);

    void clearScreen();
    void printText(std::string_view text) { printItem(text); }
    // A number's printed form written at `at`, which has room for
    // NumberText::capacity bytes: its end, or nullptr for a value that has
    // none (one that is not finite), for the caller to raise the run-time
    // error.
    static char* printedForm(char* at, ExtendedReal value) {
        return isFinite(value) ? formatNumberInto(at, value) : nullptr;
    }
    static char* printedForm(char* at, SingleReal value) {
        return std::isfinite(value) ? formatNumberInto(at, value) : nullptr;
    }
    void nextZone();
    void endLine();
    void putChars(std::string_view text) {
        // Most items fit the rest of their row: stored and told in one go.
        if (text.empty() || text.size() > roomStayingOnRow()) {
            putCharsAcross(text);
            return;
        }
        putOnRow(text);
    }
    void cursorBack();

    // For a print statement that gathers the items bound for the cursor's
    // row and puts them as one span: how the steps above would place them.
    // How many bytes an item at the cursor, or a span of items, may hold and
    // go there whole, leaving the cursor on the row: no new line first, no
    // wrap, no pending scroll.
    std::size_t roomStayingOnRow() const {
        return scrollPending_ ? 0 : static_cast<std::size_t>(lineWidth_ - column_);
    }
    // The blanks nextZone puts at `column` of a row `lineWidth` long, or 0
    // where it ends the line.
    static int zoneBlanks(int column, int lineWidth) {
        const int blanks = blanksToNextZone[static_cast<std::size_t>(column)];
        return column - 1 + blanks + zoneWidth >= lineWidth ? 0 : blanks;
    }
    // A span no longer than roomStayingOnRow(), put as putChars would.
    void putOnRow(std::string_view text) {
        copySpan(rowCells(row_) + (column_ - 1), text);
        backend_.written(*this, row_, column_, text);
        column_ += static_cast<int>(text.size());
    }

    void beginEntry() { backend_.entryStarted(*this); }
    void endEntry(std::string_view text, bool byEnter) {
        backend_.entryEnded(*this, text, byEnter);
    }
    void flush() { backend_.flush(*this); }

    int lineWidth() const { return lineWidth_; }
    // The cells from `column` to the end of a row: what a write there puts
    // on the row before it wraps.
    int roomFrom(int column) const { return lineWidth_ - column + 1; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool scrollPending() const { return scrollPending_; }
    std::uint8_t cell(int row, int column) const {
        return static_cast<std::uint8_t>(rowCells(row)[column - 1]);
    }
    // A row's bytes, blanks included, for tests and repainting.
    std::string_view rowText(int row) const {
        return {rowCells(row), static_cast<std::size_t>(lineWidth_)};
    }

private:
    // zoneWidth - (column - 1) % zoneWidth for every column, looked up: the
    // compiler has been seen to divide there, in the middle of the search.
    static constexpr std::array<std::uint8_t, maxLineWidth + 1> blanksToNextZone = [] {
        std::array<std::uint8_t, maxLineWidth + 1> blanks{};
        for (int column = 1; column <= maxLineWidth; ++column)
            blanks[static_cast<std::size_t>(column)] =
                static_cast<std::uint8_t>(zoneWidth - (column - 1) % zoneWidth);
        return blanks;
    }();

    // The window's rows are a ring, so a scroll moves its start instead of
    // copying 23 rows; row 25 stands apart, as it never scrolls.
    const char* rowCells(int row) const {
        int slot = row == screenRows ? windowRows : top_ + row - 1;
        if (slot >= windowRows && row != screenRows)
            slot -= windowRows;
        return &cells_[static_cast<std::size_t>(slot) * maxLineWidth];
    }
    char* rowCells(int row) {
        return const_cast<char*>(static_cast<const Screen&>(*this).rowCells(row));
    }
    void printItem(std::string_view text) {
        // An item that does not fit into the rest of the line, but would
        // fit on a line of its own, starts on the next line; a longer one
        // just wraps. A pending scroll leaves the cursor at column 1 of the
        // line to come.
        const auto length = static_cast<int>(text.size());
        if (column_ + length - 1 > lineWidth_ && length <= lineWidth_)
            endLine();
        putChars(text);
    }
    // A print statement's line is one span of some 50 bytes: copied in
    // pieces of 16, the last overlapping, rather than by a call.
    static void copySpan(char* to, std::string_view text) {
        const std::size_t size = text.size();
        if (size < 16) {
            std::memcpy(to, text.data(), size);
            return;
        }
        for (std::size_t i = 0; i + 16 <= size; i += 16)
            std::memcpy(to + i, text.data() + i, 16);
        std::memcpy(to + size - 16, text.data() + size - 16, 16);
    }
    void putCharsAcross(std::string_view text);
    void scroll();
    void carryOutPendingScroll();

    int lineWidth_;
    ScreenBackend& backend_;
    std::array<char, screenRows * maxLineWidth> cells_;
    // The slot of window row 1.
    int top_ = 0;
    int row_ = 1;
    int column_ = 1;
    bool scrollPending_ = false;
};
