#pragma once

#include "runtime/run_end.h"

// How a run ended, handed up to the one place that ends the process.
struct Outcome {
    enum class Kind {
        Normal,       // the user chose to end
        EndOfInput,   // the keys ran out at an empty entry
        RunError,     // an error report was written
        OutputClosed, // nobody reads standard output any more
        OutputFailed, // standard output could not be written
        InputFailed,  // standard input could not be read
        OutOfMemory,  // an allocation failed while the dialogue ran
        Signal,       // a signal from outside asked us to go
    };

    Kind kind = Kind::Normal;
    // The process's exit status: 0 for an end the user or the input chose,
    // the error number after an error report.
    int status = 0;
    // For Kind::Signal, the signal to end by once the terminal is given back.
    int signal = 0;
    // For Kind::OutputFailed and Kind::InputFailed, the errno value that
    // says why.
    int error = 0;
};

// The exit status for work the program could not do for want of what it
// needed: the memory at start ("Program too big"), or a command's output
// file that could not be written; what was asked was fine.
inline constexpr int notDoneStatus = 1;
inline constexpr int tooBigStatus = notDoneStatus;
inline constexpr int fileNotWrittenStatus = notDoneStatus;
// The exit status for arguments the program cannot take.
inline constexpr int usageStatus = 2;
// Exit statuses of their own, for the ends that are the system's doing.
// A standard stream that cannot be read or written is one status, an I/O
// failure, as scripts test for it; standard error says which and why.
inline constexpr int ioFailedStatus = 3;
inline constexpr int outputFailedStatus = ioFailedStatus;
inline constexpr int inputFailedStatus = ioFailedStatus;
inline constexpr int outOfMemoryStatus = 4;

// The status a shell shows for a process that `signal` ended; the process
// exits with it where the signal, raised again at the end, does not end it.
inline constexpr int signalStatus(int signal) {
    return 128 + signal;
}

inline Outcome endedBySignal(int signal) {
    return {Outcome::Kind::Signal, signalStatus(signal), signal};
}

// See run_end.h.
struct ProgramEnd {
    Outcome outcome;
};
