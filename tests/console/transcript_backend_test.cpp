#include "console/transcript_backend.h"

#include "console/screen.h"
#include "support/scripted_run.h"

#include <gtest/gtest.h>

namespace {

struct TranscriptTest : ::testing::Test {
    StringSink sink;
    TranscriptBackend backend{sink};
    Screen screen{80, backend};

    std::string shown() {
        screen.flush();
        return sink.text;
    }
};

TEST_F(TranscriptTest, ALineFeedWhereverTheCursorGoesToTheNextRow) {
    screen.printText("abc");
    screen.endLine();
    screen.putChars(std::string(80, 'x')); // ends in the last column: its line feed at once
    screen.endLine();                      // so this one leaves an empty line
    screen.putChars(std::string(82, 'y'));
    EXPECT_EQ(shown(), "abc\n" + std::string(80, 'x') + "\n\n" + std::string(80, 'y') + "\nyy");
}

TEST_F(TranscriptTest, ClearingWritesALineFeedOnlyWhenTheLineIsNotEmpty) {
    screen.clearScreen();
    screen.printText("a");
    screen.clearScreen();
    screen.clearScreen();
    screen.printText("b");
    screen.endLine();
    screen.clearScreen();
    screen.putChars(std::string(80, 'c'));
    screen.clearScreen();
    EXPECT_EQ(shown(), "a\nb\n" + std::string(80, 'c') + "\n");
}

TEST_F(TranscriptTest, AnEntryAppearsOnceAsItStandsWhenItEnds) {
    screen.putChars(std::string(75, 'p'));
    screen.beginEntry();
    screen.putChars("12345678");
    screen.cursorBack();
    screen.putChars(" ");
    screen.cursorBack();
    screen.endEntry("1234567", true);
    screen.endLine();
    EXPECT_EQ(shown(), std::string(75, 'p') + "12345\n67\n");
}

// An entry is written at its end, in the rows the screen put it in: a line
// feed wherever the screen's row ended, whatever its width.
TEST(TranscriptEntry, WrapsWhereTheScreenWrappedIt) {
    for (const int width : {80, 40, 7}) {
        for (int promptLength = 0; promptLength < width; ++promptLength) {
            const int room = width - promptLength;
            for (const int length : {0, 1, room - 1, room, room + 1, room + width, 255}) {
                if (length < 0)
                    continue;
                SCOPED_TRACE(::testing::Message() << length << " characters after a prompt of "
                                                  << promptLength << " on " << width);
                StringSink sink;
                TranscriptBackend backend(sink);
                Screen screen(width, backend);
                const std::string prompt(static_cast<std::size_t>(promptLength), 'p');
                std::string entry;
                for (int i = 0; i < length; ++i)
                    entry.push_back(static_cast<char>('a' + i % 26));
                screen.putChars(prompt);
                screen.beginEntry();
                screen.putChars(entry);
                screen.endEntry(entry, true);
                screen.endLine();
                screen.flush();
                std::string expected;
                const std::string all = prompt + entry;
                for (std::size_t i = 0; i < all.size(); ++i) {
                    expected.push_back(all[i]);
                    if ((i + 1) % static_cast<std::size_t>(width) == 0)
                        expected.push_back('\n');
                }
                expected.push_back('\n');
                EXPECT_EQ(sink.text, expected);
            }
        }
    }
}

TEST_F(TranscriptTest, BytesOutsidePrintableAsciiAreQuestionMarks) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every.push_back(static_cast<char>(byte));
    screen.printText(every.substr(0, 80));
    screen.beginEntry();
    screen.endEntry(every.substr(80), true);
    const std::string text = shown();
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126)) << static_cast<int>(c);
    EXPECT_EQ(text.substr(32, 96), every.substr(32, 48) + "\n" + every.substr(80, 47));
    EXPECT_EQ(text.substr(0, 32), std::string(32, '?'));
}

// A span is checked in pieces of 16 and 8 bytes, the last overlapping:
// one byte that is not printable, anywhere in a span of any length, must
// still come out as a question mark, and only that one.
TEST_F(TranscriptTest, OneUnprintableByteAnywhereInASpanIsAQuestionMark) {
    std::string expected;
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const int bad : {0, 31, 127, 128, 255}) {
                std::string span(length, 'a');
                span[at] = static_cast<char>(bad);
                screen.putChars(span);
                screen.endLine();
                span[at] = '?';
                expected += span + "\n";
            }
        }
    }
    EXPECT_EQ(shown(), expected);
}

// The terminal's echo, switched on at each prompt: an entry it did not
// show there (typed while the echo was off) is written with its line end.
struct FakeEcho : TranscriptBackend::Echo {
    explicit FakeEcho(const StringSink& sink) : sink(sink) {}
    bool showsEntry() override {
        askedAfter.push_back(sink.text);
        return shows[askedAfter.size() - 1];
    }
    void entryDone() override { ++done; }
    const StringSink& sink;
    std::vector<bool> shows;
    std::vector<std::string> askedAfter;
    int done = 0;
};

TEST(TranscriptEcho, AnEntryTheTerminalDidNotShowAtItsPromptIsWritten) {
    StringSink sink;
    FakeEcho echo(sink);
    echo.shows = {true, false};
    TranscriptBackend backend(sink, true, &echo);
    Screen screen(80, backend);
    for (const char* entry : {"500", "5"}) {
        screen.putChars("prompt? ");
        screen.beginEntry();
        screen.flush();
        screen.endEntry(entry, true);
        screen.endLine();
    }
    screen.flush();
    // The first entry and its line end are the terminal's echo.
    EXPECT_EQ(sink.text, "prompt? prompt? 5\n");
    // Asked as each prompt goes out.
    EXPECT_EQ(echo.askedAfter, (std::vector<std::string>{"", "prompt? "}));
    EXPECT_EQ(echo.done, 2);
}

} // namespace
