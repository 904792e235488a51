#include "console/screen.h"

#include "support/extended_values.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScreenTest : ::testing::Test {
    // Declared before screen, whose initializer takes it: members are built in this order and
    // destroyed in reverse.
    ScreenBackend nothingShown;
    Screen screen{80, nothingShown};

    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty. Blanks printed at the end of a row are cut too; only the cursor can show that they
    // were written.
    std::string row(int r) const {
        const std::string text(screen.rowText(r));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    void expectCursor(int r, int c) const {
        EXPECT_EQ(screen.cursorRow(), r);
        EXPECT_EQ(screen.cursorColumn(), c);
    }
};

TEST_F(ScreenTest, ZoneSeparatorGoesToTheNextZoneOrEndsTheLine) {
    // For every column the cursor can stand in: where the next item starts.
    for (int column = 1; column <= 80; ++column) {
        screen.clearScreen();
        screen.putChars(std::string(static_cast<std::size_t>(column - 1), 'x'));
        screen.nextZone();
        // Zones start 14 columns apart, at 1, 15, 29, 43 and 57. Standing on a start already
        // counts as being inside that zone: column 14 goes to 15, but column 15 goes to 29. From
        // 57 on no zone is left and the line ends.
        const int expected = column <= 14   ? 15
                             : column <= 28 ? 29
                             : column <= 42 ? 43
                             : column <= 56 ? 57
                                            : 1;
        EXPECT_EQ(screen.cursorColumn(), expected) << "from column " << column;
        EXPECT_EQ(screen.cursorRow(), expected == 1 ? 2 : 1) << "from column " << column;
    }
}

TEST_F(ScreenTest, ItemThatWouldEndInColumn81StartsANewLine) {
    screen.putChars(std::string(70, '.'));
    screen.printText("0123456789"); // ends in column 80: stays
    EXPECT_EQ(row(1), std::string(70, '.') + "0123456789");
    // Filling column 80 moves the cursor to the next row at once when no scroll is needed.
    expectCursor(2, 1);

    screen.putChars(std::string(71, '.'));
    screen.printText("0123456789"); // would end in column 81: moves
    EXPECT_EQ(row(2), std::string(71, '.'));
    EXPECT_EQ(row(3), "0123456789");
    expectCursor(3, 11);
}

TEST_F(ScreenTest, ItemLongerThanALineWrapsWhereItStands) {
    screen.putChars("ab");
    // With 85 characters no row could hold the item, so moving it would not help: 78 go in columns
    // 3 to 80 and 7 on the next row.
    screen.printText(std::string(85, 'z'));
    EXPECT_EQ(row(1), "ab" + std::string(78, 'z'));
    EXPECT_EQ(row(2), std::string(7, 'z'));
    expectCursor(2, 8);
}

TEST(ScreenItem, ItemAsLongAsTheLineGoesToTheNextUnlessInColumn1AndALongerOneWraps) {
    struct Case {
        int width;
        int column; // where the item is printed
        int length;
        std::string firstRow;
        std::string secondRow;
        int cursorRow;
        int cursorColumn;
    };
    const auto z = [](int count) { return std::string(static_cast<std::size_t>(count), 'z'); };
    const Case cases[] = {
        {80, 1, 80, z(80), "", 2, 1},         // fits exactly
        {80, 2, 80, "x", z(80), 3, 1},        // fills the next line
        {80, 2, 81, "x" + z(79), z(2), 2, 3}, // no line holds it: wraps
        // The narrow screen's own width decides.
        {40, 2, 40, "x", z(40), 3, 1},
        {40, 2, 41, "x" + z(39), z(2), 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.length << " characters from column " << c.column << " of " << c.width);
        ScreenBackend nothingShown;
        Screen screen(c.width, nothingShown);
        screen.putChars(std::string(static_cast<std::size_t>(c.column - 1), 'x'));
        screen.printText(z(c.length));
        const auto row = [&](int r) {
            const std::string text(screen.rowText(r));
            return text.substr(0, text.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(row(1), c.firstRow);
        EXPECT_EQ(row(2), c.secondRow);
        // Holds also where the cursor has already moved to row 3: an item that fills row 2 must
        // not leave anything below it.
        EXPECT_EQ(row(3), "");
        EXPECT_EQ(screen.cursorRow(), c.cursorRow);
        EXPECT_EQ(screen.cursorColumn(), c.cursorColumn);
    }
}

TEST_F(ScreenTest, EndLineAfterALineThatFilledTheRowLeavesAnEmptyLine) {
    screen.printText(std::string(80, 'x'));
    // The full row has already put the cursor in row 2, column 1, so this ends the empty row 2 and
    // "next" lands in row 3.
    screen.endLine();
    screen.printText("next");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "next");
}

TEST_F(ScreenTest, TwentyFourthEndOfLineScrollsAndRow25StaysBlank) {
    for (int line = 1; line <= 24; ++line) {
        screen.printText("line " + std::to_string(line));
        screen.endLine();
    }
    for (int r = 1; r <= 23; ++r)
        EXPECT_EQ(row(r), "line " + std::to_string(r + 1));
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(row(25), "");
    expectCursor(24, 1);
}

TEST_F(ScreenTest, FillingTheLastRowLeavesItsScrollPendingUntilMoreIsWritten) {
    for (int r = 1; r < 24; ++r)
        screen.endLine();
    // On row 24 moving on means scrolling, which waits for the next write, so the full row can
    // still be seen where it was written.
    screen.putChars(std::string(80, 'b'));
    EXPECT_TRUE(screen.scrollPending());
    EXPECT_EQ(row(24), std::string(80, 'b'));

    screen.putChars("c");
    EXPECT_FALSE(screen.scrollPending());
    EXPECT_EQ(row(23), std::string(80, 'b'));
    EXPECT_EQ(row(24), "c");
    EXPECT_EQ(row(25), "");
    expectCursor(24, 2);
}

TEST_F(ScreenTest, WrapInsideOneWriteOnTheLastRowScrollsAtOnce) {
    for (int r = 1; r < 24; ++r)
        screen.endLine();
    // The "b" fills column 80 and the "c" needs a new row within the same write, so the scroll
    // happens once inside the call and none is left pending.
    screen.putChars(std::string(79, 'a') + "bc");
    EXPECT_FALSE(screen.scrollPending());
    EXPECT_EQ(row(23), std::string(79, 'a') + "b");
    EXPECT_EQ(row(24), "c");
}

TEST_F(ScreenTest, CursorBackCrossesRowsAndStopsAtTheTopLeft) {
    screen.putChars(std::string(81, 'x'));
    expectCursor(2, 2);
    // From row 2, column 2 the first step goes to column 1 and the second to the end of the row
    // above.
    screen.cursorBack();
    screen.cursorBack();
    expectCursor(1, 80);
    screen.clearScreen();
    screen.cursorBack();
    expectCursor(1, 1);
}

TEST_F(ScreenTest, ClearBlanksEveryRowAndHomesTheCursor) {
    for (int r = 1; r < 24; ++r)
        screen.endLine();
    // Leaves a scroll pending, so the clear has to drop that as well as the text.
    screen.putChars(std::string(80, 'b'));
    screen.clearScreen();
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(row(r), "");
    expectCursor(1, 1);
    EXPECT_FALSE(screen.scrollPending());
}

TEST(ScreenWidth, FortyColumnsWrapAndZoneAtForty) {
    ScreenBackend nothingShown;
    Screen screen(40, nothingShown);
    screen.putChars(std::string(28, 'x'));
    screen.nextZone(); // column 29 + 14 reaches the margin: ends the line
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1);
    // The cursor starts in row 2, column 1: 40 characters fill that row and the 41st lands in row
    // 3.
    screen.putChars(std::string(41, 'y'));
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

} // namespace
