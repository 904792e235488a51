#pragma once

#include "console/key.h"

#include <cstdint>
#include <vector>

// Turns the bytes a terminal sends into keys. It is fed bytes as they arrive
// and told when no further byte came within the escape timeout, so it can be
// driven without a terminal. The markers of a bracketed paste give no key.
class KeyDecoder {
public:
    // How long an Esc waits for the rest of a sequence before it counts as
    // the Esc key on its own.
    static constexpr int escapeTimeoutMs = 50;

    void feed(std::uint8_t byte, std::vector<Key>& keys);
    void timeout(std::vector<Key>& keys);
    // True while a sequence has begun and the timeout should be waited for.
    bool waiting() const;

private:
    enum class State {
        Idle,
        AfterEscape,        // ESC
        ControlSequence,    // ESC [
        SingleShift,        // ESC O
        ConsoleFunctionKey, // ESC [ [, the Linux console's F1 to F5
        Discarding,         // an overlong ESC [ already reported, up to its final byte
    };

    void decodeFresh(std::uint8_t byte, std::vector<Key>& keys);
    void decodeAfterEscape(std::uint8_t byte, std::vector<Key>& keys);
    void decodeControlSequence(std::uint8_t byte, std::vector<Key>& keys);
    void decodeLastByte(std::uint8_t byte, bool leftOnD, std::vector<Key>& keys);
    void decodeDiscarded(std::uint8_t byte, std::vector<Key>& keys);

    State state_ = State::Idle;
    // Parameter and intermediate bytes of the control sequence so far.
    int sequenceLength_ = 0;
    // The control sequence's parameter while it is one plain number, else -1.
    int parameter_ = 0;
};
