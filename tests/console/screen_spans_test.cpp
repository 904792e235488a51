#include "console/number_format.h"
#include "console/screen.h"
#include "console/transcript_backend.h"

#include "support/extended_values.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the screen tells its back end, write by write.
struct Write {
    int row;
    int column;
    std::string bytes;
    bool operator==(const Write& other) const {
        return row == other.row && column == other.column && bytes == other.bytes;
    }
};

std::ostream& operator<<(std::ostream& out, const Write& w) {
    return out << "(" << w.row << "," << w.column << ") \"" << w.bytes << "\"";
}

struct Recorder : ScreenBackend {
    std::vector<Write> writes;
    int scrolls = 0;
    void written(const Screen&, int row, int column, std::string_view bytes) override {
        writes.push_back({row, column, std::string(bytes)});
    }
    void scrolled(const Screen&) override { ++scrolls; }
};

std::string trimmed(const Screen& screen, int row) {
    const std::string text(screen.rowText(row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// An item is one write, a zone's blanks another; an item that wraps is one
// write for each row it lands in, each from where it lands.
TEST(ScreenSpans, EachItemIsToldOncePerRowItLandsIn) {
    Recorder shown;
    Screen screen(80, shown);
    screen.printText(" f ");
    screen.nextZone();
    screen.printText(formatNumber(-1.224181e-2_x));
    screen.endLine();
    screen.putChars(std::string(78, 'a'));
    screen.putChars("bcdef");
    EXPECT_EQ(shown.writes, (std::vector<Write>{{1, 1, " f "},
                                                {1, 4, std::string(11, ' ')},
                                                {1, 15, "-1.224181E-2 "},
                                                {2, 1, std::string(78, 'a')},
                                                {2, 79, "bc"},
                                                {3, 1, "def"}}));
}

// The window's rows are a ring: after many times round it, rows still come
// out in order, row 24 is the one just begun and row 25 stays blank; a clear
// starts the ring again.
TEST(ScreenSpans, ScrollingRoundTheRowsManyTimesKeepsThemInOrder) {
    Recorder shown;
    Screen screen(40, shown);
    for (int line = 1; line <= 100; ++line) {
        screen.printText("line " + std::to_string(line));
        screen.endLine();
    }
    // A write that wraps on the bottom row scrolls once more in its middle.
    screen.putChars(std::string(40, 'w') + "x");
    EXPECT_EQ(shown.scrolls, 100 - 23 + 1);
    for (int r = 1; r <= 22; ++r)
        EXPECT_EQ(trimmed(screen, r), "line " + std::to_string(r + 78)) << "row " << r;
    EXPECT_EQ(trimmed(screen, 23), std::string(40, 'w'));
    EXPECT_EQ(trimmed(screen, 24), "x");
    EXPECT_EQ(trimmed(screen, 25), "");
    EXPECT_EQ(screen.cell(24, 1), 'x');

    screen.clearScreen();
    screen.printText("top");
    EXPECT_EQ(trimmed(screen, 1), "top");
    for (int r = 2; r <= 25; ++r)
        EXPECT_EQ(trimmed(screen, r), "") << "row " << r;
}

// The transcript checks eight bytes at a time: every byte value, in every
// position of writes short and long, comes out as itself when printable
// ASCII and as "?" otherwise.
TEST(ScreenSpans, TheTranscriptShowsEveryNonPrintableByteAsAQuestionMark) {
    for (const std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 23u}) {
        StringSink sink;
        TranscriptBackend transcript(sink);
        Screen screen(80, transcript);
        std::string expected;
        for (int value = 0; value < 256; ++value) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string bytes(length, 'k');
                bytes[at] = static_cast<char>(value);
                screen.putChars(bytes);
                screen.endLine();
                const bool printable = value >= 32 && value <= 126;
                bytes[at] = printable ? static_cast<char>(value) : '?';
                expected += bytes + "\n";
            }
        }
        screen.flush();
        ASSERT_EQ(sink.text, expected) << "writes of " << length << " bytes";
    }
}

// A print statement gathers its items while the screen's room says they
// stay on the row, and puts its zone blanks by the screen's count: both
// answers, given before the gathered columns are put, must be what
// printText and nextZone do once they are, wherever the cursor stands.
TEST(ScreenSpans, AGatheringStatementIsToldWhatTheStepsWouldDo) {
    Recorder shown;
    for (const int width : {80, 40}) {
        Screen screen(width, shown);
        for (int column = 1; column <= width; ++column) {
            for (const int gathered : {0, 1, 13, 14, 30}) {
                if (column + gathered > width)
                    continue;
                const auto standAt = [&](int count) {
                    screen.clearScreen();
                    screen.putChars(std::string(static_cast<std::size_t>(column - 1 + count), 'c'));
                };
                const std::string where = std::to_string(width) + " columns, at " +
                                          std::to_string(column) + " + " + std::to_string(gathered);
                standAt(0);
                const int blanks = Screen::zoneBlanks(column + gathered, width);
                const std::size_t room = screen.roomStayingOnRow();
                std::vector<bool> stays;
                for (int length = 0; length <= width + 1; ++length)
                    stays.push_back(static_cast<std::size_t>(gathered + length) <= room);
                for (int length = 0; length <= width + 1; ++length) {
                    standAt(gathered);
                    screen.printText(std::string(static_cast<std::size_t>(length), 'i'));
                    const bool stayed = screen.cursorRow() == 1 && !screen.scrollPending() &&
                                        screen.cursorColumn() == column + gathered + length;
                    EXPECT_EQ(stays[static_cast<std::size_t>(length)], stayed)
                        << where << ", an item of " << length;
                }
                standAt(gathered);
                screen.nextZone();
                EXPECT_EQ(screen.cursorRow(), blanks > 0 ? 1 : 2) << where;
                EXPECT_EQ(screen.cursorColumn(), blanks > 0 ? column + gathered + blanks : 1)
                    << where;
            }
        }
    }
    // With the bottom row's scroll pending nothing stays.
    Screen screen(80, shown);
    for (int row = 1; row < Screen::windowRows; ++row)
        screen.endLine();
    screen.putChars(std::string(80, 'b'));
    ASSERT_TRUE(screen.scrollPending());
    EXPECT_EQ(screen.roomStayingOnRow(), 0u);
}

} // namespace
