#pragma once

#include <cstdint>
#include <string>

// How a cell's byte is shown on a terminal. Bytes 32 to 126 are themselves;
// every other byte, which would be a control character on its way out,
// shows as its code page 437 glyph in UTF-8, or as "?" when the terminal's
// character set is not UTF-8. Each takes one cell either way.
void appendGlyph(std::string& out, std::uint8_t byte, bool utf8);
