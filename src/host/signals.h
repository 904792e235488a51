#pragma once

#include <csignal>

// Signals from outside. The handlers only record what arrived, except for
// the crash signals, which put the terminal back from the prepared record
// (terminal_state.h) and then end the process as the signal would. The main
// loop asks what arrived when it waits for keys or writes, and acts.
//
// A signal the parent set to be ignored stays ignored: `nohup kmitocet` and
// a job started with `&` keep running when a hang-up or an interrupt comes.
namespace signals {

void install();

// The signal that asked the run to end, or 0. Every signal whose default
// action ends the process counts, but for the crash signals. It stays
// recorded.
int termination();
bool takeStopRequest();
bool takeContinued();
bool takeResized();
// Something is recorded that a key wait (or, with `waitingForKey` false,
// output) must act on before it blocks.
bool anyRecorded(bool waitingForKey);

// The parent had set this signal to be ignored when the program started.
bool ignoredAtStart(int signal);

// The handled signals, to be blocked between looking at what was recorded
// and the wait that a signal must be able to cut short.
const sigset_t& handledSet();

// After the terminal is given back, a signal that asked the run to end ends
// the process the way it would have without our handler.
[[noreturn]] void endBySignal(int signal);

} // namespace signals
