#pragma once

#include "console/keyboard.h"
#include "console/screen.h"
#include "runtime/outcome.h"

// The program-start step and the dialogue, run once on the given screen and
// keys; comes back with how the run ended. Everything the process does
// between start-up and exit happens in here, so a test can run it whole.
Outcome runProgram(Screen& screen, Keyboard& keyboard);
