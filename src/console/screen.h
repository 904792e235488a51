#pragma once

#include "console/screen_backend.h"
#include "runtime/extended_real.h"

#include <array>
#include <cstdint>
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

    // `lineWidth` is 40 to maxLineWidth.
    Screen(int lineWidth, ScreenBackend& backend);

    void clearScreen();
    void printText(std::string_view text);
    // Formats the value and prints it as one item. A value that is not
    // finite has no printed form: nothing is written and false comes back,
    // for the caller to raise the run-time error.
    bool printNumber(ExtendedReal value);
    void nextZone();
    void endLine();
    void putChars(std::string_view text);
    void cursorBack();

    void beginEntry() { backend_.entryStarted(*this); }
    void endEntry(std::string_view text, bool byEnter) {
        backend_.entryEnded(*this, text, byEnter);
    }
    void flush() { backend_.flush(*this); }

    int lineWidth() const { return lineWidth_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool scrollPending() const { return scrollPending_; }
    std::uint8_t cell(int row, int column) const { return cells_[index(row, column)]; }
    // A row's bytes, blanks included, for tests and repainting.
    std::string_view rowText(int row) const;

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(lineWidth_) +
               static_cast<std::size_t>(column - 1);
    }
    void printItem(std::string_view text);
    void scroll();
    void carryOutPendingScroll();

    int lineWidth_;
    ScreenBackend& backend_;
    std::array<char, screenRows * maxLineWidth> cells_;
    int row_ = 1;
    int column_ = 1;
    bool scrollPending_ = false;
};
