#pragma once

#include "app/dialogue_state.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "frame/program_frame.h"

// What every phase of the dialogue works with.
struct DialogueContext {
    Screen& screen;
    Keyboard& keyboard;
    ProgramFrame& frame;
    DialogueState& state;
};
