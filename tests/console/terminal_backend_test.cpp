#include "console/terminal_backend.h"

#include "console/glyphs.h"
#include "console/screen.h"
#include "dialogue/run_program.h"
#include "support/scripted_run.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A terminal reduced to what the back end may send: it keeps a grid of
// cells, each holding the UTF-8 text of one code point, and fails the test
// on any byte or sequence outside that set. Wrapping is deferred as on
// xterm: a character written into the last column leaves the cursor there
// with a wrap pending, which the next printable character carries out.
class Vt {
public:
    // As tall as the screen: the scroll region is checked against the
    // screen's own rows, whatever they are.
    static constexpr int rows = Screen::screenRows;

    // `newlineAddsReturn`: the tty turns LF into CR LF on its way out.
    explicit Vt(int columns, bool newlineAddsReturn = false)
        : columns_(columns), newlineAddsReturn_(newlineAddsReturn),
          cells_(static_cast<std::size_t>(rows * columns), " ") {}

    // The state outlives the call, so a sequence may be split over several writes. After the first
    // refusal the remaining bytes are dropped: read from a wrong state they would only add
    // failures that follow from the first.
    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (broken_)
                return;
            feedByte(static_cast<unsigned char>(c));
            ++offset_;
        }
    }

    // The result holds one code point per column but may be longer in bytes: a block glyph takes
    // three.
    std::string rowText(int row) const {
        std::string text;
        for (int column = 1; column <= columns_; ++column)
            text += cell(row, column);
        return text;
    }
    // Rows and columns count from 1, as they do in the cursor sequences.
    int row() const { return row_; }
    int column() const { return column_; }
    bool wrapPending() const { return wrapPending_; }
    bool bracketedPaste() const { return bracketedPaste_; }
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    bool broken() const { return broken_; }
    // Why the output was refused, if it was.
    const std::string& failure() const { return failure_; }

    // A window made narrower: each row keeps what fits, the cursor stays
    // inside.
    void narrowTo(int columns) {
        // The new grid is built while columns_ still has the old width, because cell() uses it as
        // the length of a row. The new width must not exceed the old one, or a row would take in
        // cells of the row below.
        std::vector<std::string> cells;
        for (int row = 1; row <= rows; ++row)
            for (int column = 1; column <= columns; ++column)
                cells.push_back(cell(row, column));
        cells_.swap(cells);
        columns_ = columns;
        // An entry that reached column 71 finds its cursor in column 60 after a change from 80 to
        // 60.
        column_ = std::min(column_, columns_);
        wrapPending_ = false;
    }

    // The screen as a shell or another program may have left it.
    void scramble(std::mt19937& random) {
        // Codes 33 to 122, so no cell is left blank: wherever the screen is blank the terminal now
        // differs, until it is painted again.
        for (auto& text : cells_)
            text = std::string(1, static_cast<char>('!' + random() % 90));
        row_ = 1 + static_cast<int>(random() % rows);
        // Half the time the last column is taken, since a wrap can be pending nowhere else.
        column_ = random() % 2 == 0
                      ? columns_
                      : 1 + static_cast<int>(random() % static_cast<unsigned>(columns_));
        wrapPending_ = column_ == columns_ && random() % 2 == 0;
        // The top is 1 to 10 and the bottom at least one row lower, up to 25: with top 10 the
        // remainder is 0 to 14 and the bottom 11 to 25. This matches the rule in csi that a region
        // has two rows or more.
        top_ = 1 + static_cast<int>(random() % 10);
        bottom_ = top_ + 1 + static_cast<int>(random() % static_cast<unsigned>(rows - top_));
    }

private:
    // Ground stands between sequences, Escape follows ESC, Csi follows ESC [ and Utf8 waits for
    // the rest of a code point.
    enum class State { Ground, Escape, Csi, Utf8 };

    // Rows lie one after another in cells_: on 80 columns, row 2, column 1 is index 80.
    std::string& cell(int row, int column) {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
    }
    const std::string& cell(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
    }

    // The offset counts from 0 over all feeds and still names the byte at fault, as feed moves it
    // on afterwards. ADD_FAILURE does not end the test, so loops that go on feeding have to ask
    // broken().
    void fail(const std::string& why) {
        std::ostringstream message;
        message << "terminal output byte " << offset_ << ": " << why;
        failure_ = message.str();
        broken_ = true;
        ADD_FAILURE() << failure_;
    }

    void feedByte(unsigned char byte) {
        switch (state_) {
        case State::Ground: ground(byte); return;
        case State::Escape: escape(byte); return;
        case State::Csi: csi(byte); return;
        case State::Utf8: utf8(byte); return;
        }
    }

    void ground(unsigned char byte) {
        if (byte >= 32 && byte <= 126) {
            print(std::string(1, static_cast<char>(byte)));
        } else if (byte == '\r') {
            carriageReturn();
        } else if (byte == '\n') {
            // A bare line feed keeps the column. Only a terminal set up to add the return goes to
            // column 1 first, so output that relies on either behaviour goes wrong in the other
            // layout.
            if (newlineAddsReturn_)
                carriageReturn();
            lineFeed();
        } else if (byte == '\b') {
            // With a wrap pending the cursor still counts as standing in the last column, so one
            // backspace takes it from 80 to 79, not just out of the pending state.
            wrapPending_ = false;
            if (column_ > 1)
                --column_;
        } else if (byte == 0x1b) {
            state_ = State::Escape;
        } else if (byte >= 0xC2 && byte <= 0xF4) {
            // 0xC0 and 0xC1 could only begin overlong forms and bytes from 0xF5 on would exceed
            // U+10FFFF, so those leads, like stray continuation bytes, end in the failure below.
            sequence_ = std::string(1, static_cast<char>(byte));
            needed_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            codePoint_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
            state_ = State::Utf8;
        } else {
            fail("unexpected byte " + std::to_string(byte));
        }
    }

    void utf8(unsigned char byte) {
        if ((byte & 0xC0) != 0x80) {
            // The state can stay as it is, since feed takes nothing more after a failure.
            fail("byte " + std::to_string(byte) + " inside a UTF-8 sequence");
            return;
        }
        sequence_ += static_cast<char>(byte);
        // Each continuation byte adds six bits: E2 96 88 starts with 0x2, becomes 0x96 and ends as
        // 0x2588.
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--needed_ > 0)
            return;
        state_ = State::Ground;
        const std::size_t length = sequence_.size();
        // The smallest value that needs this many bytes. Anything lower is an overlong form, such
        // as E0 followed by bytes that give less than 0x800; surrogates are refused along with it.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (codePoint_ < least || codePoint_ > 0x10FFFF ||
            (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF)) {
            fail("malformed UTF-8");
        } else if (codePoint_ <= 0x9F) {
            // C2 85 is well-formed UTF-8, but a terminal may act on U+0085 as a control instead of
            // showing it.
            fail("C1 control U+" + std::to_string(codePoint_));
        } else {
            print(sequence_);
        }
    }

    void escape(unsigned char byte) {
        // Back to ground unless a '[' below opens a longer sequence.
        state_ = State::Ground;
        if (byte == '7') {
            // The pending wrap is saved with the position. Without it a cursor saved after the
            // last column would come back on top of the character there, and the next one would
            // overwrite it.
            saved_ = {row_, column_, wrapPending_};
            haveSaved_ = true;
        } else if (byte == '8') {
            // A terminal would send the cursor home here, which hides a missing save, so it is
            // refused instead.
            if (!haveSaved_) {
                fail("ESC 8 with no cursor saved");
                return;
            }
            row_ = saved_.row;
            column_ = saved_.column;
            wrapPending_ = saved_.wrapPending;
        } else if (byte == '[') {
            parameters_.clear();
            state_ = State::Csi;
        } else {
            fail("unknown ESC " + std::to_string(byte));
        }
    }

    void csi(unsigned char byte) {
        // Accepted only as the first byte after ESC [; later a '?' is taken for a final byte and
        // ends in a failure.
        if (byte == '?' && parameters_.empty() && !private_) {
            private_ = true;
            return;
        }
        if ((byte >= '0' && byte <= '9') || byte == ';') {
            parameters_ += static_cast<char>(byte);
            return;
        }
        state_ = State::Ground;
        std::vector<int> numbers;
        if (!parameters_.empty()) {
            // getline yields no last part for text that ends in its delimiter, so "5;" would pass
            // as a single 5. With one more ';' it splits into "5" and an empty part, which is
            // refused, while "24;1" still gives 24 and 1.
            std::istringstream in(parameters_ + ';');
            std::string part;
            while (std::getline(in, part, ';')) {
                if (part.empty()) {
                    fail("empty parameter in ESC [" + parameters_);
                    return;
                }
                numbers.push_back(std::stoi(part));
            }
        }
        const std::string sequence =
            "ESC [" + std::string(private_ ? "?" : "") + parameters_ + static_cast<char>(byte);
        const bool privateMode = private_;
        // Cleared before the sequence is acted on, so the mark does not carry over to the next
        // one.
        private_ = false;
        if (privateMode) {
            if (parameters_ == "2004" && (byte == 'h' || byte == 'l'))
                bracketedPaste_ = byte == 'h';
            else
                fail("unknown sequence " + sequence);
        } else if (byte == 'r' && (numbers.empty() || numbers.size() == 2)) {
            const int top = numbers.empty() ? 1 : numbers[0];
            const int bottom = numbers.empty() ? rows : numbers[1];
            // A region of a single row is refused as well, since top has to be above bottom.
            if (top < 1 || bottom > rows || top >= bottom) {
                fail("bad scroll region " + sequence);
                return;
            }
            top_ = top;
            bottom_ = bottom;
            // Setting the region also homes the cursor, so a sender that wants to keep its place
            // must save it before or move back after.
            moveTo(1, 1);
        } else if (byte == 'H' && (numbers.empty() || numbers.size() == 2)) {
            // Without parameters the cursor goes to row 1, column 1. Zero or less is refused,
            // while values too large are brought in to the edge.
            const int row = numbers.empty() ? 1 : numbers[0];
            const int column = numbers.empty() ? 1 : numbers[1];
            if (row < 1 || column < 1) {
                fail("cursor off the screen " + sequence);
                return;
            }
            // Beyond the edge the cursor stops at it, as on xterm.
            moveTo(std::min(row, rows), std::min(column, columns_));
        } else if (byte == 'J' && numbers == std::vector<int>{2}) {
            // Blanks all 25 rows, whatever the scroll region, and leaves the cursor where it is;
            // homing it takes a sequence of its own.
            for (auto& text : cells_)
                text = " ";
        } else {
            fail("unknown sequence " + sequence);
        }
    }

    void moveTo(int row, int column) {
        row_ = row;
        column_ = column;
        // Any explicit move cancels a pending wrap, so a position after the last column can't be
        // reached by moving there.
        wrapPending_ = false;
    }

    void carriageReturn() {
        column_ = 1;
        wrapPending_ = false;
    }

    void lineFeed() {
        wrapPending_ = false;
        // Only a line feed in the region's bottom row scrolls. With the region at 1 to 24, one in
        // row 25 neither scrolls nor moves: that row is past the region and the last on the
        // screen.
        if (row_ == bottom_)
            scrollRegion();
        else if (row_ < rows)
            ++row_;
    }

    void scrollRegion() {
        // Going downwards, each row is read before it is overwritten in its turn. Rows outside the
        // region are not touched.
        for (int row = top_; row < bottom_; ++row)
            for (int column = 1; column <= columns_; ++column)
                cell(row, column) = cell(row + 1, column);
        for (int column = 1; column <= columns_; ++column)
            cell(bottom_, column) = " ";
    }

    void print(const std::string& text) {
        // The wrap put off earlier happens now, ahead of the new character. On 80 columns the 80th
        // character leaves the cursor in column 80; the 81st first goes to column 1 of the next
        // row, scrolling if that is needed, and is written there.
        if (wrapPending_) {
            column_ = 1;
            lineFeed();
        }
        cell(row_, column_) = text;
        if (column_ == columns_)
            wrapPending_ = true;
        else
            ++column_;
    }

    struct Saved {
        int row = 1;
        int column = 1;
        bool wrapPending = false;
    };

    int columns_;
    bool newlineAddsReturn_;
    // Row by row with columns_ cells each, so the two must change together.
    std::vector<std::string> cells_;
    int row_ = 1;
    int column_ = 1;
    bool wrapPending_ = false;
    bool bracketedPaste_ = false;
    // Both ends belong to the region and count from 1.
    int top_ = 1;
    int bottom_ = rows;
    Saved saved_;
    bool haveSaved_ = false;

    State state_ = State::Ground;
    std::string parameters_;
    // Set between a '?' and the final byte of the same sequence.
    bool private_ = false;
    std::string sequence_;
    // Continuation bytes still to come before codePoint_ is complete.
    int needed_ = 0;
    char32_t codePoint_ = 0;
    std::size_t offset_ = 0;
    bool broken_ = false;
    std::string failure_;
};

// The checks below are only as good as the interpreter, so it is checked
// first: it must refuse what a terminal would act on differently, and wrap
// and scroll as xterm does.
TEST(TerminalInterpreter, RefusesWhatItDoesNotKnow) {
    for (const std::string_view refused :
         {std::string_view("\x1b[1m"), std::string_view("\a"), std::string_view("\t"),
          std::string_view("\x7f"), std::string_view("\x1b[3J"), std::string_view("\x1b[K"),
          std::string_view("\x1b"
                           "c"),
          std::string_view("\x1b[?25l"), std::string_view("\x1b[?1049h"), std::string_view("\x85"),
          std::string_view("\xc2\x85"), std::string_view("\xc0\xa1"), std::string_view("\xe2\x95"),
          std::string_view("\x1b[5;3r")}) {
        // A new terminal for each case, as one that has refused a byte stays broken.
        Vt vt(80);
        // The added "a" makes cut-off input fail: E2 95 alone would just wait for its third byte.
        // In the other cases the terminal is broken by then and ignores it, which matters because
        // the macro expects exactly one failure.
        EXPECT_NONFATAL_FAILURE(vt.feed(std::string(refused) + "a"), "terminal output byte");
        EXPECT_TRUE(vt.broken());
    }
}

TEST(TerminalInterpreter, WrapsLateAndScrollsOnlyItsRegion) {
    Vt vt(80);
    // The text goes into row 25 before the region is set to rows 1 to 24, so it can show that
    // scrolling leaves that row alone.
    vt.feed("\x1b[25;1Hbottom\x1b[1;24r");
    EXPECT_EQ(vt.row(), 1);
    // 79 letters and one three-byte block fill 80 cells, so the cursor stays in column 80 with the
    // wrap pending.
    vt.feed("\x1b[24;1H" + std::string(79, 'a') + "\xe2\x96\x88");
    EXPECT_EQ(vt.column(), 80);
    EXPECT_TRUE(vt.wrapPending());
    // Saving, homing and restoring must bring the pending wrap back, so "z" wraps, scrolls and
    // lands in row 24, column 1. The literals are split because a hex escape would swallow a digit
    // that follows it.
    vt.feed("\x1b"
            "7\x1b[H\x1b"
            "8z");
    EXPECT_EQ(vt.rowText(23), std::string(79, 'a') + "\xe2\x96\x88");
    EXPECT_EQ(vt.rowText(24), "z" + std::string(79, ' '));
    EXPECT_EQ(vt.rowText(25), "bottom" + std::string(74, ' '));
    // The "z" and 79 letters fill the row. From column 80 two backspaces lead to 78, where "c"
    // replaces a "b", and the line feed in the bottom row of the region scrolls it all up to row
    // 23.
    vt.feed(std::string(79, 'b') + "\b\bc\r\n");
    EXPECT_EQ(vt.rowText(23), "z" + std::string(76, 'b') + "cbb");
    EXPECT_EQ(vt.row(), 24);
    EXPECT_EQ(vt.column(), 1);
    EXPECT_FALSE(vt.broken());
}

// Passes each write on to the terminal at once and keeps a copy of all bytes, for tests that look
// at the output itself. It holds a reference, so the terminal must outlive it.
struct VtSink : OutputSink {
    explicit VtSink(Vt& vt) : vt(vt) {}
    void write(std::string_view bytes) override {
        sent += bytes;
        vt.feed(bytes);
    }
    Vt& vt;
    std::string sent;
};

// The screen's width and the terminal's are separate, as the terminal may be wider or narrower
// than the lines printed on it.
struct Layout {
    int lineWidth;
    int terminalColumns;
    bool utf8;
    bool newlineAddsReturn;
};

std::ostream& operator<<(std::ostream& os, const Layout& layout) {
    return os << layout.lineWidth << " columns on " << layout.terminalColumns
              << (layout.utf8 ? ", UTF-8" : ", not UTF-8")
              << (layout.newlineAddsReturn ? ", LF as CR LF" : ", bare LF");
}

// Empty when the terminal shows what the screen holds, cell by cell, and
// has its cursor where the screen's is. While the bottom line's scroll is
// still due the cursor waits after the screen's last column: in that column
// with the wrap pending when it is the terminal's last, one column on when
// the terminal is wider.
std::string mismatch(const Vt& vt, const Screen& screen, const Layout& layout) {
    std::ostringstream out;
    for (int row = 1; row <= Vt::rows; ++row) {
        std::string expected;
        for (int column = 1; column <= layout.terminalColumns; ++column)
            if (column <= screen.lineWidth())
                appendGlyph(expected, screen.cell(row, column), layout.utf8);
            else
                expected += ' ';
        // Columns past the screen's width must be blank, as 41 to 79 are for 40 columns on 79. On
        // a narrower terminal only the cells it has are compared, so 61 to 80 drop out for 80 on
        // 60.
        const std::string shown = vt.rowText(row);
        if (shown != expected)
            out << "row " << row << "\n  shown:    \"" << shown << "\"\n  expected: \"" << expected
                << "\"\n";
    }
    const int width = screen.lineWidth();
    int row = screen.cursorRow();
    int column = screen.cursorColumn();
    bool wrapPending = false;
    // For a full row 24, 80 columns on 80 expects column 80 with the wrap pending, and 80 on 132
    // expects column 81 without it.
    if (screen.scrollPending()) {
        row = Screen::windowRows;
        wrapPending = width == layout.terminalColumns;
        column = wrapPending ? width : width + 1;
    }
    // A cursor past a narrower terminal's edge has no place to be shown.
    const bool placed =
        screen.scrollPending() ? width <= layout.terminalColumns : column <= layout.terminalColumns;
    // The pending wrap is compared too: with the same row and column but a different flag, the
    // next character would land elsewhere.
    if (placed && (vt.row() != row || vt.column() != column || vt.wrapPending() != wrapPending))
        out << "cursor at " << vt.row() << ',' << vt.column() << (vt.wrapPending() ? "+" : "")
            << ", screen's at " << row << ',' << column << (wrapPending ? "+" : "") << "\n";
    return out.str();
}

// Compares after every flush, as that is when the terminal must be right.
class CheckedBackend : public TerminalBackend {
public:
    CheckedBackend(VtSink& sink, const Layout& layout)
        : TerminalBackend(sink, layout.utf8, layout.terminalColumns), sink_(sink), layout_(layout) {
    }

    void flush(const Screen& screen) override {
        // The base class has to send its output first; a comparison before that would look at a
        // terminal still behind the screen.
        TerminalBackend::flush(screen);
        ++flushes;
        if (screen.scrollPending())
            ++flushesWithScrollPending;
        // Later differences mostly follow from the first, so that one is kept. A broken terminal
        // is not compared, as it stopped taking output at the refused byte.
        if (firstMismatch.empty() && !sink_.vt.broken()) {
            const std::string found = mismatch(sink_.vt, screen, layout_);
            if (!found.empty())
                firstMismatch = "after flush " + std::to_string(flushes) +
                                (step.empty() ? "" : " (" + step + ")") + "\n" + found;
        }
    }
    void scrolled(const Screen& screen) override {
        TerminalBackend::scrolled(screen);
        ++scrolls;
    }

    // The terminal has become this many columns wide.
    void narrowTo(const Screen& screen, int columns) {
        // The terminal shrinks before the repaint, as a real one has by the time its host hears of
        // it, and the layout follows so that later comparisons use the new width.
        sink_.vt.narrowTo(columns);
        layout_.terminalColumns = columns;
        repaint(screen, columns);
    }

    std::string step; // what the test did last, for the message
    std::string firstMismatch;
    int flushes = 0;
    int flushesWithScrollPending = 0;
    int scrolls = 0;

private:
    VtSink& sink_;
    Layout layout_;
};

// Members are built in the order declared, and each is handed the one before it, so the order must
// stay. A copied Rig would still refer to the first one's parts.
struct Rig {
    explicit Rig(const Layout& layout)
        : vt(layout.terminalColumns, layout.newlineAddsReturn), sink(vt), backend(sink, layout),
          screen(layout.lineWidth, backend) {}
    Vt vt;
    VtSink sink;
    CheckedBackend backend;
    Screen screen;
};

std::string randomBytes(std::mt19937& random, std::size_t length) {
    std::string text;
    // About a third of the bytes may be any of the 256 codes, controls included; the rest are
    // lower-case letters.
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>(random() % 3 == 0 ? random() % 256 : 'a' + random() % 26);
    return text;
}

std::size_t randomLength(std::mt19937& random) {
    // The four ranges are 0 to 4, 0 to 29, 60 to 99 and 70 to 269: short items, items around the
    // width of an 80-column row, and ones that wrap more than once.
    switch (random() % 4) {
    case 0: return random() % 5;
    case 1: return random() % 30;
    case 2: return 60 + random() % 40;
    default: return 70 + random() % 200;
    }
}

class TerminalBackendRandom : public ::testing::TestWithParam<Layout> {};

TEST_P(TerminalBackendRandom, TerminalShowsTheScreenAfterEveryFlush) {
    const Layout layout = GetParam();
    // Summed over the seeds for the checks at the end, so a single seed may pass without reaching
    // a pending scroll.
    int pendingFlushes = 0;
    int scrolls = 0;
    for (unsigned seed = 1; seed <= 25; ++seed) {
        Rig rig(layout);
        Screen& screen = rig.screen;
        // The generator starts from the seed alone, so the seed and step in a message are enough
        // to repeat a failure.
        std::mt19937 random(seed);
        rig.backend.takeOver();
        // Stops at the first difference or refused byte, before further steps can bury it.
        for (int op = 0; op < 600 && rig.backend.firstMismatch.empty() && !rig.vt.broken(); ++op) {
            std::ostringstream step;
            step << "seed " << seed << ", step " << op << ": ";
            rig.backend.step = step.str();
            // Cases 13 to 16 have no entry of their own and fall to the default, which prints
            // nothing.
            switch (random() % 17) {
            case 0:
            case 1: {
                const std::string text = randomBytes(random, randomLength(random));
                step << "printText of " << text.size();
                screen.printText(text);
                break;
            }
            case 2:
            case 3: {
                const std::string text = randomBytes(random, randomLength(random));
                step << "putChars of " << text.size();
                screen.putChars(text);
                break;
            }
            case 4: {
                // Up to the last column exactly: on row 24 that leaves the
                // scroll pending.
                const int room = screen.scrollPending()
                                     ? screen.lineWidth()
                                     : screen.lineWidth() - screen.cursorColumn() + 1;
                step << "putChars to the end of the line";
                // From column 75 of 80 the room is 6, columns 75 to 80. With a scroll pending the
                // write starts on a new row, so a whole row is needed.
                screen.putChars(randomBytes(random, static_cast<std::size_t>(room)));
                break;
            }
            case 5:
                step << "nextZone";
                screen.nextZone();
                break;
            case 6:
            case 7: {
                const int count = 1 + static_cast<int>(random() % 6);
                step << count << " x endLine";
                for (int i = 0; i < count; ++i)
                    screen.endLine();
                break;
            }
            case 8:
            case 9: {
                // Up to 90 steps, enough to cross from one row into the one above even on 80
                // columns.
                const int count = 1 + static_cast<int>(random() % 90);
                step << count << " x cursorBack";
                for (int i = 0; i < count; ++i)
                    screen.cursorBack();
                break;
            }
            case 10:
                // Kept rare, as a run that is cleared often would seldom get down to the row where
                // scrolling starts.
                if (random() % 8 == 0) {
                    step << "clearScreen";
                    screen.clearScreen();
                }
                break;
            case 11:
                if (random() % 6 == 0) {
                    step << "repaint over a scrambled terminal";
                    rig.backend.step = step.str();
                    rig.vt.scramble(random);
                    // Follows the scrambling directly: any output sent in between would start from
                    // a cursor and region the back end knows nothing of.
                    rig.backend.repaint(screen, layout.terminalColumns);
                }
                break;
            case 12: {
                // As line entry erases, showing each key's effect.
                const int count = 1 + static_cast<int>(random() % 30);
                step << count << " x erase";
                // Set ahead of the loop because the flushes inside it compare at once, and a
                // difference found there must name this step.
                rig.backend.step = step.str();
                for (int i = 0; i < count; ++i) {
                    // Step back, blank the character, step back over the blank. At the top left
                    // the first step does nothing and the last undoes the blank's move, so the
                    // cursor stays there.
                    screen.cursorBack();
                    screen.putChars(" ");
                    screen.cursorBack();
                    screen.flush();
                }
                break;
            }
            default: step << "flush"; break;
            }
            rig.backend.step = step.str();
            // One step in three goes unflushed, so the next flush has to carry the changes of
            // several steps together.
            if (random() % 3 != 0)
                screen.flush();
        }
        rig.backend.step = "the end";
        screen.flush();
        ASSERT_TRUE(rig.backend.firstMismatch.empty()) << layout << "\n"
                                                       << rig.backend.firstMismatch;
        ASSERT_FALSE(rig.vt.broken()) << layout << ", seed " << seed;
        pendingFlushes += rig.backend.flushesWithScrollPending;
        scrolls += rig.backend.scrolls;
    }
    // The sequences reach what matters most: the scroll of the window and a
    // flush while the bottom line's scroll is still due.
    EXPECT_GT(pendingFlushes, 10);
    EXPECT_GT(scrolls, 1000);
}

// The layouts vary what changes the output: lines as wide as the terminal, where a wrap can be
// pending, lines narrower or wider than it, glyphs with and without UTF-8, and either treatment of
// a line feed.
INSTANTIATE_TEST_SUITE_P(Layouts, TerminalBackendRandom,
                         ::testing::Values(Layout{80, 80, true, false}, Layout{80, 80, true, true},
                                           Layout{80, 80, false, false},
                                           Layout{40, 40, true, false}, Layout{40, 79, true, true},
                                           Layout{80, 132, true, false},
                                           // A terminal made narrower after the start.
                                           Layout{80, 60, true, false}));

struct Dialogue {
    const char* name;
    std::string bytes;
    // The run flushes while the bottom line's scroll is due.
    bool scrollPendingOnTheWay = false;
};

// Shows the name in test messages instead of a script full of control characters.
std::ostream& operator<<(std::ostream& os, const Dialogue& dialogue) {
    return os << dialogue.name;
}

class TerminalBackendDialogue : public ::testing::TestWithParam<Dialogue> {};

// Line entry flushes before every key, so this compares key by key.
TEST_P(TerminalBackendDialogue, TerminalShowsTheScreenAtEveryKey) {
    for (const Layout layout : {Layout{80, 80, true, false}, Layout{40, 40, true, true}}) {
        Rig rig(layout);
        ScriptedKeyboard keyboard(GetParam().bytes);
        rig.backend.takeOver();
        runProgram(rig.screen, keyboard);
        rig.backend.giveBack(rig.screen);
        EXPECT_TRUE(rig.backend.firstMismatch.empty()) << layout << "\n"
                                                       << rig.backend.firstMismatch;
        EXPECT_FALSE(rig.vt.broken()) << layout;
        // An empty firstMismatch also results when nothing was ever compared, so the run must have
        // flushed.
        EXPECT_GT(rig.backend.flushes, 1);
        // Makes sure the script still reaches the state it was written for; a longer or shorter
        // dialogue could miss it and pass all the same.
        if (GetParam().scrollPendingOnTheWay) {
            EXPECT_GT(rig.backend.flushesWithScrollPending, 0) << layout;
        }
    }
}

// After the search the chosen-frequency prompt (31 characters) stands on
// row 24, so 49 characters fill that row to its last column.
const std::string atTheBottom = "500\n5\n";
// Ends in column 80 exactly, 31 + 49, which leaves the scroll pending; one character more would
// scroll the window.
const std::string fillsTheRow(49, '7');

// Entries that wrap where the window scrolls, and erasing back over the
// wrap, are where the terminal's cursor is easiest to lose.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TerminalBackendDialogue,
    ::testing::Values(
        Dialogue{"Typical", "500\n5\n12\n1\n"},
        Dialogue{"Refusals", "3000\n2500\n2100\n2001\n5000\n6000\n500\n5\n12\n1\n"},
        Dialogue{"ErrorAt991", "0\n5\n"}, Dialogue{"LongSearch", "-1\n5\n"},
        Dialogue{"OutOfRangeMenu", "2000\n3\n2\n500\n5\n12\n0\n250\n5\n30\n1\n"},
        Dialogue{"LongEntryErasedAtTheBottom",
                 atTheBottom + std::string(90, '1') + std::string(89, '\b') + "2\n1\n", true},
        Dialogue{"EntryFillingTheBottomLine",
                 atTheBottom + fillsTheRow + "\b9\x1b" + fillsTheRow + "\n1\n", true},
        Dialogue{"EntryFillingTheBottomLineErased",
                 atTheBottom + fillsTheRow +
                     "\x7f\x7f"
                     "12\n1\n",
                 true}),
    [](const ::testing::TestParamInfo<Dialogue>& info) { return std::string(info.param.name); });

// Keys from a terminal that is made narrower just before key `at` is read:
// the host repaints while it waits for that key.
class NarrowingKeyboard : public Keyboard {
public:
    NarrowingKeyboard(std::string_view bytes, int at, Rig& rig, int columns)
        : keys_(bytes), at_(at), rig_(rig), columns_(columns) {}
    Key nextKey() override {
        // Counts keys from 0 and matches once only. The change comes inside the wait for the key,
        // after the program has shown everything that goes before it.
        if (read_++ == at_)
            rig_.backend.narrowTo(rig_.screen, columns_);
        return keys_.nextKey();
    }

private:
    ScriptedKeyboard keys_;
    int at_;
    int read_ = 0;
    Rig& rig_;
    int columns_;
};

TEST(TerminalBackend, TerminalMadeNarrowerShowsWhatFitsWhileAnEntryIsErased) {
    // The entry runs to column 71; the terminal becomes 60 wide before the
    // first of the erasing keys.
    const std::string input =
        atTheBottom + std::string(40, '1') + std::string(40, '\b') + "12\n1\n";
    // The first 6 keys are the two answers in atTheBottom, numbers 0 to 5, and the 40 digits are 6
    // to 45, so key 46 is the first backspace.
    Rig rig(Layout{80, 80, true, false});
    NarrowingKeyboard keyboard(input, 6 + 40, rig, 60);
    rig.backend.takeOver();
    runProgram(rig.screen, keyboard);
    EXPECT_TRUE(rig.backend.firstMismatch.empty()) << rig.backend.firstMismatch;
    EXPECT_FALSE(rig.vt.broken());
}

TEST(TerminalBackend, EntryOfEveryByteSendsOnlyPrintablesGlyphsAndKnownControls) {
    for (const bool utf8 : {true, false}) {
        const Layout layout{80, 80, utf8, false};
        Rig rig(layout);
        // All 256 codes as characters, over two entries as one holds 255.
        std::vector<Key> keys;
        for (int code = 0; code < 256; ++code) {
            // Made as characters, so that codes such as 8, 13 and 27 enter the text instead of
            // acting as keys, which the pipe decoder would make of them.
            keys.push_back(Key::character(static_cast<std::uint8_t>(code)));
            // Each of the two entries then holds 128 characters.
            if (code == 127 || code == 255)
                keys.push_back(Key::of(Key::Kind::Enter));
        }
        // Answers what the program asks next, with the carriage return turned into an Enter key.
        for (const char c : std::string_view("5\r"))
            keys.push_back(c == '\r' ? Key::of(Key::Kind::Enter)
                                     : Key::character(static_cast<std::uint8_t>(c)));
        ScriptedKeyboard keyboard(keys);
        rig.backend.takeOver();
        runProgram(rig.screen, keyboard);
        rig.backend.giveBack(rig.screen);
        EXPECT_FALSE(rig.vt.broken()) << rig.vt.failure();
        EXPECT_TRUE(rig.backend.firstMismatch.empty()) << rig.backend.firstMismatch;
        // Every glyph reached the terminal.
        const std::string& sent = rig.sink.sent;
        for (int code = 0; code < 256; ++code) {
            std::string glyph;
            appendGlyph(glyph, static_cast<std::uint8_t>(code), utf8);
            EXPECT_NE(sent.find(glyph), std::string::npos) << code;
        }
        if (!utf8) {
            // Without UTF-8 the terminal could not read multi-byte glyphs, so even the codes above
            // 127 must be sent as plain ASCII.
            EXPECT_TRUE(std::all_of(sent.begin(), sent.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        }
    }
}

TEST(TerminalBackend, RepaintRestoresAScrambledTerminal) {
    const Layout layout{80, 80, true, false};
    std::mt19937 random(7);
    // While a key is awaited mid-dialogue, also with the bottom line's scroll
    // still due (an entry ending in the last column of row 24), where a blank
    // in that column is not drawn with its row but the cursor still waits
    // after it.
    struct Waiting {
        std::string input;
        bool scrollPending;
    };
    for (const Waiting& waiting :
         {Waiting{atTheBottom + "12", false}, Waiting{atTheBottom + fillsTheRow, true},
          Waiting{atTheBottom + std::string(48, '7') + " ", true}}) {
        const std::string& input = waiting.input;
        const bool scrollPending = waiting.scrollPending;
        Rig rig(layout);
        ScriptedKeyboard keyboard(input);
        keyboard.pauseAtEnd();
        rig.backend.takeOver();
        try {
            runProgram(rig.screen, keyboard);
        } catch (const ScriptPaused&) {
        }
        ASSERT_TRUE(rig.backend.firstMismatch.empty()) << rig.backend.firstMismatch;
        ASSERT_EQ(rig.screen.scrollPending(), scrollPending);
        rig.vt.scramble(random);
        ASSERT_NE(mismatch(rig.vt, rig.screen, layout), "");
        rig.backend.repaint(rig.screen, layout.terminalColumns);
        EXPECT_EQ(mismatch(rig.vt, rig.screen, layout), std::string()) << input;
        EXPECT_EQ(rig.vt.top(), 1);
        EXPECT_EQ(rig.vt.bottom(), Screen::windowRows);
        // And it goes on from there as if nothing had happened.
        rig.screen.putChars("x");
        rig.screen.cursorBack();
        rig.screen.putChars(" ");
        rig.screen.printText(std::string(100, 'y'));
        rig.screen.flush();
        EXPECT_TRUE(rig.backend.firstMismatch.empty()) << input << "\n"
                                                       << rig.backend.firstMismatch;
    }
}

// The host ends the last line itself when the run stops in its middle, so
// that what the shell writes next starts a line of its own.
TEST(TerminalBackend, EndsMidLineUntilTheLastLineIsEnded) {
    struct Ending {
        const char* what;
        void (*print)(Screen&);
        bool midLine;
    };
    const Ending endings[] = {
        {"nothing printed", [](Screen&) {}, false},
        {"text", [](Screen& screen) { screen.printText("text"); }, true},
        {"text and a line end",
         [](Screen& screen) {
             screen.printText("text");
             screen.endLine();
         },
         false},
        {"a row filled to its last column",
         [](Screen& screen) { screen.putChars(std::string(80, 'x')); }, false},
        {"the bottom row filled to its last column",
         [](Screen& screen) { screen.putChars(std::string(24 * 80, 'x')); }, true},
        {"the bottom row filled and ended",
         [](Screen& screen) {
             screen.putChars(std::string(24 * 80, 'x'));
             screen.endLine();
         },
         false},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        Rig rig(Layout{80, 80, true, false});
        rig.backend.takeOver();
        rig.screen.clearScreen();
        ending.print(rig.screen);
        rig.backend.giveBack(rig.screen);
        EXPECT_EQ(rig.backend.endsMidLine(rig.screen), ending.midLine);
        // As the terminal has it: a cursor waiting after the last column is
        // not at the start of a line either.
        EXPECT_EQ(ending.midLine, rig.vt.column() != 1 || rig.vt.wrapPending());
    }
}

TEST(TerminalBackend, TakeOverSetsTheWindowEndsMarkedPastesAndGiveBackKeepsTheCursor) {
    const Layout layout{80, 80, true, false};
    for (const bool endInLastColumn : {false, true}) {
        Rig rig(layout);
        // A shell's screen below which the program starts, left marking
        // pastes by an earlier program.
        rig.vt.feed("\x1b[?2004h\x1b[12;7H$ ");
        rig.backend.takeOver();
        rig.screen.clearScreen();
        rig.screen.flush();
        EXPECT_FALSE(rig.vt.bracketedPaste());
        EXPECT_EQ(rig.vt.top(), 1);
        EXPECT_EQ(rig.vt.bottom(), Screen::windowRows);
        for (int row = 1; row <= 30; ++row) {
            rig.screen.printText("line " + std::to_string(row));
            rig.screen.endLine();
        }
        rig.screen.printText("last");
        if (endInLastColumn)
            rig.screen.putChars(std::string(76, '-'));
        ASSERT_EQ(rig.screen.scrollPending(), endInLastColumn);
        rig.backend.giveBack(rig.screen);
        EXPECT_TRUE(rig.backend.firstMismatch.empty()) << rig.backend.firstMismatch;
        EXPECT_EQ(rig.vt.top(), 1);
        EXPECT_EQ(rig.vt.bottom(), Vt::rows);
        EXPECT_FALSE(rig.vt.bracketedPaste());
        EXPECT_EQ(rig.vt.row(), Screen::windowRows);
        EXPECT_EQ(rig.vt.column(), endInLastColumn ? 80 : 5);
        EXPECT_EQ(mismatch(rig.vt, rig.screen, layout), std::string());
        EXPECT_EQ(
            rig.sink.sent.substr(rig.sink.sent.size() - TerminalBackend::restoreSequence.size()),
            TerminalBackend::restoreSequence);
    }
}

} // namespace
