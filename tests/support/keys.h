/*
 * Makes keys legible in failed comparisons and gives tests ready-made keys to feed in or compare
 * with.
 */
#pragma once

#include "console/key.h"

#include <cstdint>
#include <ostream>

// So that a failed comparison of keys says which keys.
inline void PrintTo(const Key& key, std::ostream* out) {
    switch (key.kind) {
    // Printed as a number, so code 13 reads as Character(13) instead of breaking the message's
    // line.
    case Key::Kind::Character: *out << "Character(" << int{key.code} << ")"; return;
    case Key::Kind::Enter: *out << "Enter"; return;
    case Key::Kind::Backspace: *out << "Backspace"; return;
    case Key::Kind::Escape: *out << "Escape"; return;
    case Key::Kind::Left: *out << "Left"; return;
    case Key::Kind::EndOfInput: *out << "EndOfInput"; return;
    }
}

namespace keys {
inline const Key enter = Key::of(Key::Kind::Enter);
inline const Key backspace = Key::of(Key::Kind::Backspace);
inline const Key escape = Key::of(Key::Kind::Escape);
inline const Key left = Key::of(Key::Kind::Left);
inline const Key noCode = Key::character(0);

inline Key chr(char c) {
    // Where char is signed, a byte such as 0x87 is negative; the cast makes it 135.
    return Key::character(static_cast<std::uint8_t>(c));
}
} // namespace keys
