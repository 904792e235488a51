#pragma once

// The ways a run ends early, as exceptions that unwind the dialogue from
// wherever it stands. runProgram catches every one of them and turns it
// into the run's Outcome; nothing else catches them, but the host's giving
// back of the terminal, which must not be cut short.

struct Outcome;

// The dialogue's own end or an error report: thrown by ProgramFrame
// (endProgram, raiseRunError).
struct ProgramEnd;

// The keys ran out at an empty entry: thrown by readNumber. The run ends as
// normally as if the user had chosen to end it.
struct InputEnded {};

// The reader of standard output has gone (a closed pipe): thrown by the
// host's output. The run ends at once and quietly.
struct OutputClosed {};

// Standard output could not be written for any other reason (a full disk, a
// closed descriptor, an I/O error): thrown by the host's output. The run
// ends at once and the user is told, since the transcript is lost. `error`
// is the errno value.
struct OutputFailed {
    int error;
};

// Standard input could not be read (a directory, a closed descriptor, an
// I/O error): thrown by the host's keyboard. The run ends at once and the
// user is told, since the keys meant for it are lost. `error` is the errno
// value. The end of the input, or a terminal that hung up, is no failure.
struct InputFailed {
    int error;
};

// A signal asks the run to end (or the terminal hung up): thrown by the
// host's keyboard, output and signal service.
struct SignalArrived {
    int signal;
};
