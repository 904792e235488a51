#pragma once

#include "console/keyboard.h"
#include "console/screen.h"
#include "dialogue/program_frame.h"

// The whole dialogue, from the introduction to one of its two ends. Never
// returns: both ends go through the frame's endProgram.
[[noreturn]] void runDialogue(Screen& screen, Keyboard& keyboard, ProgramFrame& frame);
