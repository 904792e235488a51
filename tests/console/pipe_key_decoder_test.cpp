/*
 * Feeds byte strings to a PipeKeyDecoder and compares the whole list of keys that comes out. The
 * tests go through decode, which starts a new decoder for each input, so anything carried from
 * byte to byte, such as a line feed belonging to the carriage return before it, stays within one
 * string. Table tests hand their rows to expectDecodes; the single-byte test works out its
 * expectation in a loop instead.
 */
#include "console/pipe_key_decoder.h"

#include "support/keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

using namespace keys;

// Keys from the feeds stay in one list when end() is called. end() is not given the list, so a key
// held back until then would be missing from the result.
std::vector<Key> decode(std::string_view bytes) {
    PipeKeyDecoder decoder;
    std::vector<Key> keys;
    for (const char c : bytes)
        decoder.feed(static_cast<std::uint8_t>(c), keys);
    decoder.end();
    return keys;
}

struct Case {
    std::string_view input;
    std::vector<Key> keys;
};

void expectDecodes(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(decode(c.input), c.keys);
    }
}

TEST(PipeKeyDecoder, DecodesEverySingleByte) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        Key expected = Key::character(static_cast<std::uint8_t>(byte));
        // Five codes are keys of their own: 10 and 13, 8 and 127, and 27. The other 251 must come
        // out as characters, 0 and those above 127 included.
        if (byte == '\n' || byte == '\r')
            expected = enter;
        else if (byte == 8 || byte == 127)
            expected = backspace;
        else if (byte == 27)
            expected = escape;
        // The explicit length of 1 keeps byte 0 in the input; a view made from a C string would be
        // empty there.
        EXPECT_EQ(decode(std::string_view(&c, 1)), std::vector<Key>{expected});
    }
}

TEST(PipeKeyDecoder, EachLineEndIsOneEnter) {
    expectDecodes({
        {"\r\n", {enter}},
        {"\r\r", {enter, enter}},
        {"\n\r", {enter, enter}},
        {"\n\n", {enter, enter}},
        {"\r\n\n", {enter, enter}},
        {"\r\r\n", {enter, enter}},
        {"\r\n\r\n", {enter, enter}},
        {"\n\r\n", {enter, enter}},
        {"1\r\n2\n3\r4", {chr('1'), enter, chr('2'), enter, chr('3'), enter, chr('4')}},
        // Only a "\n" straight after the "\r" belongs to it.
        {"\ra\n", {enter, chr('a'), enter}},
        {"\r\0\n"sv, {enter, chr('\0'), enter}},
        {"\r\x7f\n", {enter, backspace, enter}},
    });
}

// A pipe has no escape timeout, so the bytes of what would be a terminal's
// sequence are keys of their own.
TEST(PipeKeyDecoder, EscapeSequencesAreJustBytes) {
    expectDecodes({
        {"\x1b[D", {escape, chr('['), chr('D')}},
        {"\x1bOP", {escape, chr('O'), chr('P')}},
        {"\x1b\x1b", {escape, escape}},
    });
}

TEST(PipeKeyDecoder, EndAddsNoKey) {
    expectDecodes({
        {"", {}},
        {"5", {chr('5')}},
        {"5\r", {chr('5'), enter}},
        {"5\x1b", {chr('5'), escape}},
    });
}

} // namespace
