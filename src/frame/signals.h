#pragma once

#include <termios.h>

// Signals from outside. The handlers only record what arrived, except for
// the fatal ones, which put the terminal back with what was prepared in
// advance and then end the process as the signal would. The main loop asks
// what arrived when it waits for keys or writes, and acts.
namespace signals {

void install();

// The signal that asked the run to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT),
// or 0. It stays recorded.
int termination();
bool takeStopRequest();
bool takeContinued();
bool takeResized();

// What a fatal signal's handler restores: the terminal settings found at
// start (null for none changed) and whether the scroll region was set.
void prepareEmergencyRestore(const termios* saved, bool scrollRegion);

// After the terminal is given back, a signal that asked the run to end ends
// the process the way it would have without our handler.
[[noreturn]] void endBySignal(int signal);

} // namespace signals
