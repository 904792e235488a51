#pragma once

#include "console/keyboard.h"
#include "console/screen.h"
#include "runtime/extended_real.h"
#include "runtime/run_end.h"

#include <string_view>

// Every number the program gets comes through here: the prompt exactly as
// given (a plain write that wraps, not an item), one edited line, the end
// of that line, and the number at its start. Throws InputEnded when the keys
// ran out at an empty entry, after ending the line.
ExtendedReal readNumber(Screen& screen, Keyboard& keyboard, std::string_view prompt);
