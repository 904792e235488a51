#pragma once

#include "console/key.h"

#include <cstdint>
#include <vector>

// Keys from a pipe or a file, where every byte is a key: "\n", "\r" and
// "\r\n" are each one Enter, 8 and 127 erase one character, 27 erases the
// entry, and every other byte is its own character code.
class PipeKeyDecoder {
public:
    void feed(std::uint8_t byte, std::vector<Key>& keys);
    // No more bytes will come.
    void end();

private:
    // The last byte was "\r", so a "\n" now completes the same Enter.
    bool afterCarriageReturn_ = false;
};
