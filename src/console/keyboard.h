#pragma once

#include "console/key.h"

// Where keys come from: a terminal in raw mode, a pipe, or a test's script.
// Keys typed ahead are kept in order until asked for.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Blocks until a key is there. After the last key it answers EndOfInput,
    // and keeps answering it.
    virtual Key nextKey() = 0;
};
