/*
 * Feeds a KeyDecoder one byte at a time and compares the keys it appends to the caller's list.
 * Most tests are tables: expectDecodes runs each case through a fresh decoder, where an Event is
 * either some bytes or the escape timeout passing, and the decoder must be idle at the end. Tests
 * that stop inside a sequence, or look at the decoder between bytes, drive it directly. The last
 * test sends random input, for which no key list is known beforehand, and checks rules instead: a
 * timeout always ends the waiting, and bytes other than a paste marker give at least one key.
 */
#include "console/key_decoder.h"

#include "support/keys.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

using namespace keys;

// An empty tag type, so that silence selects an Event constructor of its own and can stand among
// strings in a braced list.
struct Timeout {};
constexpr Timeout silence{};

// Bytes as the terminal sends them, or the escape timeout passing with
// nothing more sent.
struct Event {
    // The constructors are implicit so that tables can list plain text. Literals and std::string
    // need their own, because going through string_view to Event would take two user-defined
    // conversions, and the language applies only one.
    Event(std::string_view bytes) : bytes(bytes) {}
    Event(const char* bytes) : bytes(bytes) {}
    Event(const std::string& bytes) : bytes(bytes) {}
    Event(Timeout) : timeout(true) {}

    // A view, not a copy: the text must outlive the Event. Literals do, and a temporary such as
    // overlong + "~" lasts until the end of the full expression that contains the call.
    std::string_view bytes;
    bool timeout = false;
};

// All keys go into one list, as the keyboard collects them, so a decoder
// that drops what is already there shows up too.
std::vector<Key> decode(KeyDecoder& decoder, std::initializer_list<Event> events) {
    std::vector<Key> keys;
    for (const Event& event : events) {
        // A timeout event has no bytes, so the loop below does nothing for it.
        if (event.timeout)
            decoder.timeout(keys);
        for (const char c : event.bytes)
            decoder.feed(static_cast<std::uint8_t>(c), keys);
    }
    return keys;
}

// For input that is complete: the events must finish their last sequence, by its closing byte or
// by silence, or the check here fails. It is an EXPECT because ASSERT cannot be used in a function
// that returns a value; the keys are still handed back and compared.
std::vector<Key> decode(std::initializer_list<Event> events) {
    KeyDecoder decoder;
    std::vector<Key> keys = decode(decoder, events);
    EXPECT_FALSE(decoder.waiting()) << "still waiting at the end";
    return keys;
}

// The input list does not own its events, so a Case is meant to be used within the call that
// spells it out; a copy kept for longer would dangle.
struct Case {
    const char* what;
    std::initializer_list<Event> input;
    std::vector<Key> keys;
};

void expectDecodes(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.input), c.keys);
    }
}

TEST(KeyDecoder, DecodesEverySingleByte) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        KeyDecoder decoder;
        std::vector<Key> keys;
        decoder.feed(static_cast<std::uint8_t>(byte), keys);
        // ESC alone may be the start of something longer, so it gives no key until the timeout
        // shows that nothing follows. Any other byte gives its key at once.
        if (byte == 27) {
            EXPECT_TRUE(keys.empty());
            EXPECT_TRUE(decoder.waiting());
            decoder.timeout(keys);
            EXPECT_EQ(keys, std::vector<Key>{escape});
        } else if (byte == 8 || byte == 127) {
            // Terminals differ in which of the two bytes their Backspace key sends, so both mean
            // the same key.
            EXPECT_EQ(keys, std::vector<Key>{backspace});
        } else if (byte == 13) {
            EXPECT_EQ(keys, std::vector<Key>{enter});
        } else {
            // Including 10 (Ctrl+J), 3, 26 and 28, which raw mode passes
            // through as characters, and every byte from 128 up.
            EXPECT_EQ(keys, std::vector<Key>{Key::character(static_cast<std::uint8_t>(byte))});
        }
        EXPECT_FALSE(decoder.waiting());
    }
}

// Terminals send ESC [ D in normal cursor-key mode and ESC O D in application mode. The mixed and
// repeated cases show that the final byte leaves the decoder idle, ready for a character or
// another sequence.
TEST(KeyDecoder, LeftArrowInBothForms) {
    expectDecodes({
        {"CSI", {"\x1b[D"}, {left}},
        {"SS3", {"\x1bOD"}, {left}},
        {"between characters", {"1\x1b[D2"}, {chr('1'), left, chr('2')}},
        {"repeated", {"\x1b[D\x1b[D\x1bOD"}, {left, left, left}},
    });
}

// One key per sequence, however many bytes it has: the digits of ESC [ 15 ~ must not come out as
// characters. A second "[" is a prefix only straight after ESC [, as the Linux console sends it;
// after a parameter it is itself the final byte, so the A that follows is a character.
TEST(KeyDecoder, OtherSequencesAreOneKeyWithoutACode) {
    expectDecodes({
        {"arrows", {"\x1b[A\x1b[B\x1b[C"}, {noCode, noCode, noCode}},
        {"application arrows", {"\x1bOA\x1bOB\x1bOC"}, {noCode, noCode, noCode}},
        {"Home and End", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {noCode, noCode, noCode, noCode}},
        {"Home and End with tilde",
         {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
         {noCode, noCode, noCode, noCode}},
        {"Insert, Delete, PgUp, PgDn",
         {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
         {noCode, noCode, noCode, noCode}},
        {"F1 to F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {noCode, noCode, noCode, noCode}},
        {"F5 and F12", {"\x1b[15~\x1b[24~"}, {noCode, noCode}},
        {"Linux console F1 to F5",
         {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
         {noCode, noCode, noCode, noCode, noCode}},
        {"[ after a parameter ends the sequence", {"\x1b[1[A"}, {noCode, chr('A')}},
        {"Ctrl+Left is not Left", {"\x1b[1;5D"}, {noCode}},
        {"Shift+Left is not Left", {"\x1b[1;2D"}, {noCode}},
        {"Left with a parameter is not Left", {"\x1b[2D"}, {noCode}},
        {"modified Delete", {"\x1b[3;5~"}, {noCode}},
        {"private parameters", {"\x1b[?1;2c"}, {noCode}},
        {"SGR mouse report", {"\x1b[<0;120;45M"}, {noCode}},
        {"intermediate byte", {"\x1b[2 q"}, {noCode}},
        {"SS3 with a space", {"\x1bO "}, {noCode}},
        {"characters either side", {"4\x1b[3~5"}, {chr('4'), noCode, chr('5')}},
    });
}

// A terminal left in bracketed-paste mode wraps a paste in markers that
// would otherwise enter a code 0 before and after the number.
TEST(KeyDecoder, PasteMarkersGiveNoKey) {
    // The marker in pieces arrives without silence between the parts, so the decoder has to keep
    // its state from one event to the next. The literal with Esc is split before the 5 because a
    // hex escape takes in all the hex digits after it: "\x1b5" would be a single escape.
    expectDecodes({
        {"around a number", {"\x1b[200~500\x1b[201~"}, {chr('5'), chr('0'), chr('0')}},
        {"then Enter", {"\x1b[200~7\x1b[201~\r"}, {chr('7'), enter}},
        {"each marker in pieces", {"\x1b[2", "00~5", "\x1b", "[201", "~"}, {chr('5')}},
        {"Esc inside a paste",
         {"\x1b[200~9\x1b"
          "5\x1b[201~"},
         {chr('9'), escape, chr('5')}},
        {"an empty paste", {"\x1b[200~\x1b[201~"}, {}},
    });
}

// A marker is matched whole: ESC [, exactly the digits 200 or 201, then ~. After ESC O the 2
// already ends the sequence, so 0, 0 and ~ are characters; after a timeout the digits are
// forgotten, so a late ~ is one too.
TEST(KeyDecoder, SequencesLikePasteMarkersAreKeysWithoutACode) {
    expectDecodes({
        {"another number", {"\x1b[202~\x1b[199~"}, {noCode, noCode}},
        {"F9", {"\x1b[20~"}, {noCode}},
        {"a longer number", {"\x1b[2000~\x1b[1200~"}, {noCode, noCode}},
        {"a leading zero", {"\x1b[0200~\x1b[00201~"}, {noCode, noCode}},
        {"leading digits of a large number", {"\x1b[99999999200~"}, {noCode}},
        // 2^32 + 200 and 2^32 + 201: a parameter kept in 32 bits without a
        // bound would come out as a marker and swallow the key.
        {"a number that wraps to a marker", {"\x1b[4294967496~\x1b[4294967497~"}, {noCode, noCode}},
        {"modified", {"\x1b[200;5~\x1b[1;201~"}, {noCode, noCode}},
        {"private", {"\x1b[?200~"}, {noCode}},
        {"another final byte", {"\x1b[200D\x1b[201z"}, {noCode, noCode}},
        {"after ESC O", {"\x1bO200~"}, {noCode, chr('0'), chr('0'), chr('~')}},
        {"cut off", {"\x1b[200", silence, "~"}, {noCode, chr('~')}},
    });
}

// A second ESC settles the first as a key and begins its own wait, which is why ESC ESC [ D gives
// escape and then left. The NUL case needs the sv suffix: built from a const char*, the view would
// stop before the NUL. A timeout with nothing pending adds no key.
TEST(KeyDecoder, EscapeAloneOrBeforeAnotherKey) {
    expectDecodes({
        {"by timeout", {"\x1b", silence}, {escape}},
        {"bytes after the timeout are fresh",
         {"\x1b", silence, "[D"},
         {escape, chr('['), chr('D')}},
        {"typed quickly before Enter", {"\x1b\r"}, {escape, enter}},
        {"before Backspace", {"\x1b\x7f"}, {escape, backspace}},
        {"before Ctrl+H", {"\x1b\x08"}, {escape, backspace}},
        {"before Ctrl+C", {"\x1b\x03"}, {escape, chr('\x03')}},
        {"before Ctrl+J", {"\x1b\n"}, {escape, chr('\n')}},
        {"before NUL", {"\x1b\0"sv}, {escape, chr('\0')}},
        {"twice", {"\x1b\x1b", silence}, {escape, escape}},
        {"before a sequence", {"\x1b\x1b[D"}, {escape, left}},
        {"timeout with nothing pending", {silence, "a", silence, silence}, {chr('a')}},
    });
}

// Only "[" and "O" begin a sequence: Esc and a key that come together, by
// fast typing or a paste, are both taken.
TEST(KeyDecoder, EscapeTogetherWithAPrintableKeyIsEscapeThenThatKey) {
    // The D that would end a Left sequence is here just a letter, as no "[" or "O" came between it
    // and the ESC.
    expectDecodes({
        {"letter", {"\x1bx"}, {escape, chr('x')}},
        {"digits",
         {"\x1b"
          "12"},
         {escape, chr('1'), chr('2')}},
        {"an entry replaced",
         {"999\x1b"
          "500\r"},
         {chr('9'), chr('9'), chr('9'), escape, chr('5'), chr('0'), chr('0'), enter}},
        {"space", {"\x1b "}, {escape, chr(' ')}},
        {"tilde", {"\x1b~"}, {escape, chr('~')}},
        {"final byte of a sequence",
         {"\x1b"
          "D"},
         {escape, chr('D')}},
        {"upper-case letter", {"\x1bP"}, {escape, chr('P')}},
        {"byte from the upper half", {"\x1b\xe9"}, {escape, chr('\xe9')}},
    });
}

// Once "[" or "O" has followed the ESC, a timeout gives one key without a code, not escape and the
// characters. The sequence is then forgotten: if it were not, the late 5D would complete it and
// two typed characters would be lost.
TEST(KeyDecoder, CutOffSequenceIsOneKeyWithoutACode) {
    expectDecodes({
        {"ESC [ then timeout", {"\x1b[", silence}, {noCode}},
        {"ESC O then timeout", {"\x1bO", silence}, {noCode}},
        {"parameters then timeout", {"\x1b[1;5", silence}, {noCode}},
        {"console prefix then timeout", {"\x1b[[", silence}, {noCode}},
        {"bytes after the timeout are fresh",
         {"\x1b[1", silence, "5D"},
         {noCode, chr('5'), chr('D')}},
    });
}

// The unfinished sequence gives its key first, then the breaking byte is decoded as if the decoder
// had been idle. Were that byte swallowed, an Enter after a damaged sequence would go missing; an
// ESC has to open a new sequence, so that ESC [ 1 ; ESC [ D still ends in left.
TEST(KeyDecoder, BrokenSequenceEndsAndTheBreakingByteCounts) {
    expectDecodes({
        {"Enter inside CSI", {"\x1b[1\r"}, {noCode, enter}},
        {"Enter right after ESC [", {"\x1b[\r"}, {noCode, enter}},
        {"DEL inside CSI", {"\x1b[3\x7f"}, {noCode, backspace}},
        {"ESC inside CSI starts anew", {"\x1b[1;\x1b[D"}, {noCode, left}},
        {"upper-half byte inside CSI", {"\x1b[2\xc3"}, {noCode, chr('\xc3')}},
        {"Enter after ESC O", {"\x1bO\r"}, {noCode, enter}},
        {"ESC after ESC O starts anew", {"\x1bO\x1bOD"}, {noCode, left}},
        {"DEL after ESC O", {"\x1bO\x7f"}, {noCode, backspace}},
        {"Enter after the console prefix", {"\x1b[[\r"}, {noCode, enter}},
    });
}

TEST(KeyDecoder, OverlongSequenceIsOneKeyAndItsRestIsDropped) {
    // Twenty digits and a thousand both give one key, so these cases do not fix the length at
    // which the decoder gives up. Past it, the end of the sequence must not add a second key, yet
    // a control byte or ESC that ends it still counts.
    const std::string ordinary = "\x1b[" + std::string(20, '1') + "~";
    const std::string overlong = "\x1b[" + std::string(1000, '1');
    expectDecodes({
        {"long but plausible", {ordinary}, {noCode}},
        {"up to its final byte", {overlong + "~"}, {noCode}},
        {"what follows is fresh", {overlong + "~a\r"}, {noCode, chr('a'), enter}},
        {"ended by a control byte", {overlong + "\r"}, {noCode, enter}},
        {"ended by ESC", {overlong + "\x1b[D"}, {noCode, left}},
        {"ended by timeout", {overlong, silence, "5"}, {noCode, chr('5')}},
    });
}

// The key is there as soon as the sequence is too long, without waiting for
// a final byte that may never come.
TEST(KeyDecoder, OverlongSequenceReportsItsKeyEarly) {
    // Calls the decode that takes a decoder, since the other one would fail on a decoder still
    // waiting.
    KeyDecoder decoder;
    const std::vector<Key> keys = decode(decoder, {"\x1b[" + std::string(1000, ';')});
    EXPECT_EQ(keys, std::vector<Key>{noCode});
    // Still waiting although the key is out: the rest of the sequence has yet to be dropped, up to
    // whatever ends it.
    EXPECT_TRUE(decoder.waiting());
}

TEST(KeyDecoder, WaitsExactlyWhileASequenceIsIncomplete) {
    const std::string overlong = "\x1b[" + std::string(100, '1');
    for (const std::string& prefix :
         {"\x1b"s, "\x1b["s, "\x1b[1;"s, "\x1b[1 "s, "\x1bO"s, "\x1b[["s, overlong}) {
        SCOPED_TRACE(prefix);
        KeyDecoder decoder;
        std::vector<Key> keys;
        for (const char c : prefix)
            decoder.feed(static_cast<std::uint8_t>(c), keys);
        EXPECT_TRUE(decoder.waiting());
        decoder.timeout(keys);
        EXPECT_FALSE(decoder.waiting());
        // This holds for the overlong prefix too: its key may come during feeding or at the
        // timeout, but not at both.
        EXPECT_EQ(keys.size(), 1u);
    }
}

// Terminal input is not to be trusted: whatever arrives, the decoder must
// keep memory bounded, lose no key and settle once the timeout passes.
TEST(KeyDecoder, SurvivesRandomBytes) {
    // Mostly bytes that begin, continue or break sequences.
    const std::string interesting = "\x1b\x1b\x1b[[[OOO;;;0123456789~~DA \r\x7f\x03\x80\xff"s;
    // Sent whole, as single random bytes would seldom spell one out.
    const std::string markers[] = {"\x1b[200~", "\x1b[201~"};
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, interesting.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);

    KeyDecoder decoder;
    std::vector<Key> keys;
    std::size_t bytesFed = 0;
    std::string sinceIdle;
    std::size_t keysBefore = 0;
    // Runs after each byte and each timeout. Once the decoder is idle, the bytes since it was last
    // idle must have given a key, unless they are exactly one paste marker. keysBefore moves only
    // at idle, so a key reported early, in the middle of an overlong sequence, still counts. With
    // an ESC pending before a marker, sinceIdle is longer than the marker, and the escape key
    // meets the check.
    const auto settle = [&] {
        if (decoder.waiting())
            return;
        if (!sinceIdle.empty() && sinceIdle != markers[0] && sinceIdle != markers[1]) {
            ASSERT_GT(keys.size(), keysBefore) << "bytes went by without a key";
        }
        sinceIdle.clear();
        keysBefore = keys.size();
    };
    for (int step = 0; step < 200000; ++step) {
        if (percent(random) < 3) {
            decoder.timeout(keys);
            ASSERT_FALSE(decoder.waiting());
            settle();
        } else {
            // Of these steps, 2 in 100 send a marker, chance 0 or 1 being its index, 68 a byte
            // from the interesting set and 30 any byte at all.
            const int chance = percent(random);
            std::string bytes;
            if (chance < 2)
                bytes = markers[static_cast<std::size_t>(chance)];
            else
                bytes.push_back(
                    static_cast<char>(chance < 70 ? interesting[pick(random)] : anyByte(random)));
            for (const char byte : bytes) {
                decoder.feed(static_cast<std::uint8_t>(byte), keys);
                ++bytesFed;
                sinceIdle.push_back(byte);
                settle();
            }
        }
        // A failed ASSERT inside settle returns only from the lambda, so the loop has to stop the
        // test itself.
        if (HasFatalFailure())
            return;
    }
    // The last step may have left a sequence open; the timeout closes it, so that settle can check
    // its bytes too.
    decoder.timeout(keys);
    EXPECT_FALSE(decoder.waiting());
    settle();
    // Every key is made of at least one byte.
    EXPECT_LE(keys.size(), bytesFed);
}

} // namespace
