#pragma once

#include "console/number_format.h"
#include "console/screen.h"
#include "runtime/extended_real.h"
#include "runtime/run_error.h"

#include <array>
#include <cstring>
#include <string_view>

// Where a print statement reports a number that has no printed form: the
// run-time error at the statement's position, which ends the run.
class RunErrorSink {
public:
    [[noreturn]] virtual void raiseRunError(RunError error, int position) = 0;

protected:
    ~RunErrorSink() = default;
};

// One print statement: items one after another, zone separators between
// them where asked, and an end of line to finish.
//   PrintStatement(screen, frame, 1220).text("spotreba je").zone().number(i).end();
// The position is the one reported should a number have no printed form;
// the screen decides which have one.
//
// Items and blanks that fit the rest of the row are gathered and put on the
// screen as one span, at the latest by end(): a back end is told a row's
// consecutive spans the same way whether they come one by one or together,
// and a trace line is then one span instead of seven. Where the cursor
// stands is read from the screen once, and again only after an item went
// to the screen by itself: the items are placed by counting, without a
// look at the screen between them.
class PrintStatement {
public:
    PrintStatement(Screen& screen, RunErrorSink& errors, int position)
        : screen_(screen), errors_(errors), position_(position) {
        readCursor();
    }

    PrintStatement& text(std::string_view text) {
        if (fits(text.size())) {
            gatherShort(text);
        } else {
            putGathered();
            screen_.printText(text);
            readCursor();
        }
        return *this;
    }
    PrintStatement& number(ExtendedReal value) { return gatherNumber(value); }
    // A stored field's value, formatted from its own bits.
    PrintStatement& number(SingleReal value) { return gatherNumber(value); }
    PrintStatement& zone() {
        // With nothing that stays on the row there is no zone on it either:
        // the cursor is in the last column or a scroll is pending.
        const int blanks =
            room_ == 0 ? 0 : Screen::zoneBlanks(column_ + static_cast<int>(size_), lineWidth_);
        if (blanks == 0) {
            putGathered();
            screen_.nextZone();
            readCursor();
            return *this;
        }
        // A whole zone's worth goes in, of which the first `blanks` count.
        static_assert(blanksSize >= Screen::zoneWidth);
        std::memcpy(gathered_.data() + size_, zoneOfBlanks, blanksSize);
        size_ += static_cast<std::size_t>(blanks);
        return *this;
    }
    void end() {
        if (size_ != 0)
            screen_.putOnRow({gathered_.data(), size_});
        screen_.endLine();
    }

private:
    static constexpr char zoneOfBlanks[] = "                ";
    static constexpr std::size_t blanksSize = sizeof zoneOfBlanks - 1;

    // A number without a printed form: what came before it is shown, then
    // the report.
    [[noreturn]] void noPrintedForm();

    void readCursor() {
        column_ = screen_.cursorColumn();
        lineWidth_ = screen_.lineWidth();
        room_ = screen_.roomStayingOnRow();
    }
    // Only an item that stays on the row can wait to be put.
    bool fits(std::size_t length) const { return size_ + length <= room_; }
    // A number is formatted straight after what is gathered, and stays
    // there when it fits.
    template <typename Real> PrintStatement& gatherNumber(Real value) {
        char* const start = gathered_.data() + size_;
        const char* const end = Screen::printedForm(start, value);
        if (end == nullptr)
            noPrintedForm();
        const auto length = static_cast<std::size_t>(end - start);
        if (fits(length)) {
            size_ += length;
            return *this;
        }
        std::array<char, NumberText::capacity> chars;
        std::memcpy(chars.data(), start, length);
        putGathered();
        screen_.printText({chars.data(), length});
        readCursor();
        return *this;
    }
    // The items are a few bytes long: copied without a call, by two
    // overlapping pieces where they are short.
    void gatherShort(std::string_view text) {
        char* const to = gathered_.data() + size_;
        const char* const from = text.data();
        const std::size_t size = text.size();
        if (size >= 8 && size <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size > 0 && size < 4) {
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        } else if (size > 16) {
            std::memcpy(to, from, size);
        }
        size_ += size;
    }
    void putGathered() {
        if (size_ == 0)
            return;
        screen_.putOnRow({gathered_.data(), size_});
        size_ = 0;
    }

    Screen& screen_;
    RunErrorSink& errors_;
    int position_;
    // The screen's cursor column and line width, and how much a span put
    // there may hold, when last read.
    int column_;
    int lineWidth_;
    std::size_t room_;
    // What is gathered stays short of the row's end, with room past it for
    // a whole zone of blanks or a number's whole text.
    static_assert(NumberText::capacity <= blanksSize);
    std::array<char, Screen::maxLineWidth + blanksSize> gathered_;
    std::size_t size_ = 0;
};

// A line of one text item.
void printLine(Screen& screen, std::string_view text);
void printEmptyLines(Screen& screen, int count);
