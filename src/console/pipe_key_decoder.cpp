#include "console/pipe_key_decoder.h"

void PipeKeyDecoder::feed(std::uint8_t byte, std::vector<Key>& keys) {
    const bool endsCrLf = afterCarriageReturn_ && byte == '\n';
    afterCarriageReturn_ = byte == '\r';
    if (endsCrLf)
        return;
    switch (byte) {
    case '\n':
    case '\r': keys.push_back(Key::of(Key::Kind::Enter)); break;
    case 8:
    case 127: keys.push_back(Key::of(Key::Kind::Backspace)); break;
    case 27: keys.push_back(Key::of(Key::Kind::Escape)); break;
    default: keys.push_back(Key::character(byte)); break;
    }
}

// A "\r" at the very end has already been its Enter; there is nothing left
// to settle.
void PipeKeyDecoder::end() {
    afterCarriageReturn_ = false;
}
