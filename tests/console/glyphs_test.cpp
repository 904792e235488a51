/*
 * Checks the text appendGlyph adds for the 256 byte values, with UTF-8 and without. The UTF-8
 * output goes back through a strict decoder written here, so the tests compare code points and
 * malformed output fails them. Rules such as "one code point, never a control" are tried on the
 * whole byte range, while a table of samples pins particular glyphs, which those rules alone could
 * not tell from a shuffled table.
 */
#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string glyph(int byte, bool utf8) {
    std::string out;
    appendGlyph(out, static_cast<std::uint8_t>(byte), utf8);
    return out;
}

// Strict decoding: no overlong forms, no surrogates, nothing past U+10FFFF.
// Empty when the text is not valid UTF-8.
std::optional<std::vector<char32_t>> decodeUtf8(const std::string& text) {
    std::vector<char32_t> codePoints;
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain char may be signed, and bytes from 0x80 up would then be negative and pass for
        // ASCII below.
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // 0xC0 and 0xC1 stay outside this range, since they could only begin overlong forms of
            // code points below 0x80.
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below reads
        // its continuation bytes.
        if (i + length > text.size())
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: E2 98 BA starts as 2, becomes 0x98, then
            // 0x263A.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Indexed by length. E0 80 80 passes the checks above but decodes to 0, below 0x800, so it
        // is overlong.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::nullopt;
        codePoints.push_back(codePoint);
        i += length;
    }
    return codePoints;
}

TEST(AppendGlyph, PrintableBytesAreThemselvesEitherWay) {
    for (int byte = 32; byte <= 126; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(glyph(byte, true), std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(glyph(byte, false), std::string(1, static_cast<char>(byte)));
    }
}

// Whatever is on the screen, nothing that reaches the terminal may act as a
// control code, and each byte must fill exactly one cell.
TEST(AppendGlyph, EveryByteIsOneCodePointAndNeverAControl) {
    std::map<char32_t, int> shownBy;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto codePoints = decodeUtf8(glyph(byte, true));
        ASSERT_TRUE(codePoints.has_value()) << "not valid UTF-8";
        ASSERT_EQ(codePoints->size(), 1u);
        const char32_t codePoint = codePoints->front();
        EXPECT_GE(codePoint, 0x20u);
        EXPECT_FALSE(codePoint >= 0x7F && codePoint <= 0x9F) << std::hex << codePoint;
        // Only 0 may look like the space; a slipped table entry would show
        // up as two bytes sharing a glyph.
        if (byte != 0) {
            // On a duplicate, emplace keeps the first entry, so previous names the earlier byte
            // with this glyph.
            const auto [previous, added] = shownBy.emplace(codePoint, byte);
            EXPECT_TRUE(added) << "same glyph as byte " << previous->second;
        }
    }
}

TEST(AppendGlyph, KnownGlyphs) {
    const std::map<int, char32_t> known = {
        {0, 0x0020},   {1, 0x263A},   {2, 0x263B},   {7, 0x2022},   {10, 0x25D9},  {13, 0x266A},
        {27, 0x2190},  {31, 0x25BC},  {127, 0x2302}, {128, 0x00C7}, {155, 0x00A2}, {158, 0x20A7},
        {159, 0x0192}, {176, 0x2591}, {179, 0x2502}, {196, 0x2500}, {205, 0x2550}, {219, 0x2588},
        {223, 0x2580}, {224, 0x03B1}, {225, 0x00DF}, {227, 0x03C0}, {236, 0x221E}, {251, 0x221A},
        {254, 0x25A0}, {255, 0x00A0},
    };
    for (const auto& [byte, expected] : known) {
        SCOPED_TRACE(byte);
        // A failed decode is an empty optional, which never equals a vector, so malformed output
        // fails here too.
        EXPECT_EQ(decodeUtf8(glyph(byte, true)), std::vector<char32_t>{expected});
    }
}

TEST(AppendGlyph, QuestionMarkWithoutUtf8) {
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= 32 && byte <= 126)
            continue;
        SCOPED_TRACE(byte);
        EXPECT_EQ(glyph(byte, false), "?");
    }
}

TEST(AppendGlyph, AppendsAfterWhatIsThere) {
    std::string out = "ab";
    appendGlyph(out, 'c', true);
    appendGlyph(out, 1, true);
    appendGlyph(out, 1, false);
    EXPECT_EQ(out, "abc\u263A?");
}

} // namespace
