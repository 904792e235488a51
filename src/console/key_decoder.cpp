#include "console/key_decoder.h"

namespace {

constexpr std::uint8_t escape = 27;
constexpr std::uint8_t del = 127;

// Real keys send far shorter sequences; the limit only keeps a stream that
// never ends its sequence from being read as one forever.
constexpr int longestControlSequence = 32;

// A terminal left in bracketed-paste mode by an earlier program wraps a
// paste in ESC [ 200 ~ and ESC [ 201 ~. The markers are no keys; the text
// between them is taken as typed.
constexpr int pasteStarts = 200;
constexpr int pasteEnds = 201;
// Above every parameter that means something here, and far from overflow.
constexpr int largestParameter = 999;

// Parameter (0x30-0x3F) and intermediate (0x20-0x2F) bytes. They are taken
// in any order: no terminal sends them out of order, and being lenient keeps
// a stray digit of a garbled sequence out of the entry.
bool continuesSequence(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

bool endsSequence(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

Key noCode() {
    return Key::character(0);
}

} // namespace

void KeyDecoder::feed(std::uint8_t byte, std::vector<Key>& keys) {
    switch (state_) {
    case State::Idle: decodeFresh(byte, keys); return;
    case State::AfterEscape: decodeAfterEscape(byte, keys); return;
    case State::ControlSequence: decodeControlSequence(byte, keys); return;
    case State::SingleShift: decodeLastByte(byte, true, keys); return;
    case State::ConsoleFunctionKey: decodeLastByte(byte, false, keys); return;
    case State::Discarding: decodeDiscarded(byte, keys); return;
    }
}

void KeyDecoder::timeout(std::vector<Key>& keys) {
    switch (state_) {
    case State::Idle: break;
    case State::AfterEscape: keys.push_back(Key::of(Key::Kind::Escape)); break;
    case State::ControlSequence:
    case State::SingleShift:
    case State::ConsoleFunctionKey:
        // Something was pressed, but a cut-off sequence cannot say what.
        keys.push_back(noCode());
        break;
    case State::Discarding: break;
    }
    state_ = State::Idle;
}

bool KeyDecoder::waiting() const {
    return state_ != State::Idle;
}

void KeyDecoder::decodeFresh(std::uint8_t byte, std::vector<Key>& keys) {
    switch (byte) {
    case 8:
    case del: keys.push_back(Key::of(Key::Kind::Backspace)); break;
    // Raw mode leaves carriage return alone, so 13 is the Enter key and 10
    // is Ctrl+J, an ordinary character.
    case 13: keys.push_back(Key::of(Key::Kind::Enter)); break;
    case escape: state_ = State::AfterEscape; break;
    default: keys.push_back(Key::character(byte)); break;
    }
}

void KeyDecoder::decodeAfterEscape(std::uint8_t byte, std::vector<Key>& keys) {
    if (byte == '[') {
        state_ = State::ControlSequence;
        sequenceLength_ = 0;
        parameter_ = 0;
    } else if (byte == 'O') {
        state_ = State::SingleShift;
    } else {
        // Only those two begin a key's sequence. Anything else is Esc pressed
        // on its own just before the next key, as fast typing, a paste or a
        // multiplexer's own delay bring them together; an entry has no use
        // for Alt.
        keys.push_back(Key::of(Key::Kind::Escape));
        state_ = State::Idle;
        decodeFresh(byte, keys);
    }
}

void KeyDecoder::decodeControlSequence(std::uint8_t byte, std::vector<Key>& keys) {
    if (endsSequence(byte)) {
        if (byte == '[' && sequenceLength_ == 0) {
            state_ = State::ConsoleFunctionKey;
            return;
        }
        state_ = State::Idle;
        if (byte == '~' && (parameter_ == pasteStarts || parameter_ == pasteEnds))
            return;
        const bool left = byte == 'D' && sequenceLength_ == 0;
        keys.push_back(left ? Key::of(Key::Kind::Left) : noCode());
    } else if (continuesSequence(byte)) {
        // Exactly the digits the markers are sent with: no leading zero.
        const bool digit = byte >= '0' && byte <= '9';
        const bool afterLeadingZero = sequenceLength_ > 0 && parameter_ == 0;
        if (!digit || afterLeadingZero || parameter_ < 0 || parameter_ > largestParameter / 10)
            parameter_ = -1;
        else
            parameter_ = parameter_ * 10 + (byte - '0');
        if (++sequenceLength_ > longestControlSequence) {
            keys.push_back(noCode());
            state_ = State::Discarding;
        }
    } else {
        keys.push_back(noCode());
        state_ = State::Idle;
        decodeFresh(byte, keys);
    }
}

void KeyDecoder::decodeLastByte(std::uint8_t byte, bool leftOnD, std::vector<Key>& keys) {
    state_ = State::Idle;
    if (byte >= 0x20 && byte <= 0x7E) {
        const bool left = leftOnD && byte == 'D';
        keys.push_back(left ? Key::of(Key::Kind::Left) : noCode());
        return;
    }
    keys.push_back(noCode());
    decodeFresh(byte, keys);
}

void KeyDecoder::decodeDiscarded(std::uint8_t byte, std::vector<Key>& keys) {
    if (continuesSequence(byte))
        return;
    state_ = State::Idle;
    if (!endsSequence(byte))
        decodeFresh(byte, keys);
}
