#pragma once

#include "console/keyboard.h"
#include "console/screen.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/program_frame.h"

// What every phase of the dialogue works with.
struct DialogueContext {
    Screen& screen;
    Keyboard& keyboard;
    ProgramFrame& frame;
    DialogueState& state;
};
