/*
 * Runs editLine and readNumber on scripted keys and an 80-column screen, then checks the result
 * together with the rows and the cursor. Both matter, because erasing has to step back over
 * wrapped rows and a scroll as well as shorten the entry. Each test gets a fresh screen from the
 * fixture, and those that use it twice clear it or count on the rows already used.
 */
#include "console/line_entry.h"
#include "console/read_number.h"
#include "support/keys.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

constexpr std::string_view speedPrompt =
    "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    ";

std::vector<Key> typed(std::string_view text) {
    std::vector<Key> keys;
    for (const char c : text)
        keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Key> repeated(Key key, int count) {
    return std::vector<Key>(static_cast<std::size_t>(count), key);
}

using keys::backspace;
using keys::enter;

struct LineEntryTest : ::testing::Test {
    // Declared before the screen, whose constructor takes it: members are built in this order.
    ScreenBackend nothingShown;
    Screen screen{80, nothingShown};

    std::string row(int r) const {
        const std::string text(screen.rowText(r));
        // On a blank row the search gives npos, and npos + 1 is 0, so the result is empty.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(LineEntryTest, FullEntryAtTheSpeedPromptFillsFourRowsAndErasesBackToThePrompt) {
    screen.putChars(speedPrompt);
    EXPECT_EQ(screen.cursorColumn(), 62);

    // The prompt fills 61 columns, leaving 19 on row 1. Rows 2 and 3 take 80 each, so 255 - 179 =
    // 76 digits reach row 4 and the cursor stands in column 77.
    ScriptedKeyboard fill(typed(std::string(255, '7')) + typed("8") + std::vector<Key>{enter});
    EXPECT_EQ(editLine(screen, fill), std::string(255, '7'));
    EXPECT_EQ(row(4), std::string(76, '7')); // the 256th key changed nothing
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 77);

    ScriptedKeyboard erase(typed(std::string(255, '7')) + repeated(backspace, 255) +
                           std::vector<Key>{enter});
    screen.clearScreen();
    screen.putChars(speedPrompt);
    EXPECT_EQ(editLine(screen, erase), "");
    // Only 57 characters, because row() drops the prompt's four trailing spaces. The cursor back
    // in column 62 shows that erasing stopped after them.
    EXPECT_EQ(row(1), std::string(speedPrompt.substr(0, 57)));
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(row(r), "");
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 62);
}

TEST_F(LineEntryTest, EditingKeys) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string entry;
        std::string shown; // row 1 after the entry, prompt "> "
    };
    const std::vector<Case> cases = {
        {"backspace", typed("125") + std::vector<Key>{backspace} + typed("0"), "120", "> 120"},
        {"left arrow erases", typed("12") + std::vector<Key>{Key::of(Key::Kind::Left)}, "1", "> 1"},
        {"esc erases all", typed("123") + std::vector<Key>{Key::of(Key::Kind::Escape)} + typed("4"),
         "4", "> 4"},
        {"nothing to erase", std::vector<Key>{backspace, Key::of(Key::Kind::Escape)} + typed("5"),
         "5", "> 5"},
        {"control codes and code 0 are entered",
         std::vector<Key>{Key::character(3), Key::character(0), Key::character(9)}, "\x03\0\t"s,
         "> \x03\0\t"s},
    };
    for (const Case& c : cases) {
        screen.clearScreen();
        screen.putChars("> ");
        ScriptedKeyboard keys(c.keys + std::vector<Key>{enter});
        EXPECT_EQ(editLine(screen, keys), c.entry) << c.name;
        EXPECT_EQ(row(1), c.shown) << c.name;
    }
}

TEST_F(LineEntryTest, EndOfInputEndsAnEntryOrReportsThereIsNone) {
    // There is no Enter: the first call returns what was typed when the input ended, and the
    // second finds no key at all.
    ScriptedKeyboard partial(typed("42"));
    EXPECT_EQ(editLine(screen, partial), "42");
    EXPECT_EQ(editLine(screen, partial), std::nullopt);
}

TEST_F(LineEntryTest, ErasingAWrappedEntryAfterAPendingScrollCarriesTheScrollOut) {
    // Brings the cursor to row 24. After 78 letters, 1 and 2 fill columns 79 and 80, leaving the
    // scroll pending. Erasing the 2 must leave the text on row 23, with the cursor in column 80.
    for (int r = 1; r < 24; ++r)
        screen.endLine();
    screen.putChars(std::string(78, 'p'));
    ScriptedKeyboard keys(typed("12") + std::vector<Key>{backspace, enter});
    EXPECT_EQ(editLine(screen, keys), "1");
    EXPECT_EQ(row(23), std::string(78, 'p') + "1");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(screen.cursorRow(), 23);
    EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST_F(LineEntryTest, ReadNumberWritesThePromptAsItIsAndEndsTheLine) {
    ScriptedKeyboard keys(typed(" 500abc") + std::vector<Key>{enter});
    // The leading space is skipped and reading stops at the a, yet all that was typed stays on the
    // screen.
    EXPECT_EQ(readNumber(screen, keys, "zadej zvoleny kmitocet [MHz]   "), 500);
    EXPECT_EQ(row(1), "zadej zvoleny kmitocet [MHz]    500abc");
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1);

    ScriptedKeyboard none(std::vector<Key>{});
    EXPECT_THROW(readNumber(screen, none, "? "), InputEnded);
    // The prompt was on row 2, so its line is ended even when the call throws.
    EXPECT_EQ(screen.cursorRow(), 3);
}

} // namespace
