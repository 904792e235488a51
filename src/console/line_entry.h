#pragma once

#include "console/keyboard.h"
#include "console/screen.h"

#include <optional>
#include <string>

// Longer entries ignore further character keys, silently.
constexpr std::size_t maxEntryLength = 255;

// Reads keys until Enter, echoing each character and erasing on the screen.
// No key is refused: control codes and code 0 are entered like any other.
// Gives nothing when the keys ran out before a character was entered; an
// entry the keys ran out in is ended as if by Enter.
std::optional<std::string> editLine(Screen& screen, Keyboard& keyboard);
