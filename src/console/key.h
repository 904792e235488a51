#pragma once

#include <cstdint>

// One key as line entry sees it. Character keys carry their 8-bit code; a
// key that has no code of its own (arrows other than Left, Home, function
// keys and the like) is a Character with code 0.
struct Key {
    enum class Kind { Character, Enter, Backspace, Escape, Left, EndOfInput };

    Kind kind = Kind::Character;
    std::uint8_t code = 0;

    static Key character(std::uint8_t code) { return {Kind::Character, code}; }
    static Key of(Kind kind) { return {kind, 0}; }

    friend bool operator==(const Key& a, const Key& b) {
        return a.kind == b.kind && a.code == b.code;
    }
};
