#pragma once

#include <string_view>
#include <termios.h>

// The one record of what this program has changed on the terminal, and how
// to put it back: the input's settings as found at start, whether they are
// changed now, whether the scroll region is set and the string that resets
// it. The normal way out and the crash handlers both restore from here, so
// they cannot disagree about what to undo.
namespace terminal_state {

// The terminal's settings as found at start, on `fd`: the input when it is
// a terminal, else the output when that is one.
void keepFound(int fd, const termios& settings);

// Puts `settings` in force on that terminal (keys typed ahead are kept),
// noting that they differ from those found.
void apply(const termios& settings);
// The settings found at start back in force, if they were changed.
void restoreSettings();

// The scroll region has been set (with the string that resets it) or reset.
void noteScrollRegion(std::string_view resetSequence);
void noteScrollRegionReset();
bool scrollRegionSet();

// For a handler about to end the process: async-signal-safe, writes the
// reset string straight to standard output and puts the settings back.
void restoreFromHandler();

} // namespace terminal_state
