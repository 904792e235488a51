#pragma once

#include <string>
#include <string_view>

// Where a back end's bytes go: standard output, or a string in a test.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Writes what a back end has gathered and empties it, keeping its room for
// the next batch. What could not be written is dropped all the same: the
// run ends with the exception, and nothing is sent twice.
inline void sendAndClear(OutputSink& sink, std::string& pending) {
    if (pending.empty())
        return;
    try {
        sink.write(pending);
    } catch (...) {
        pending.clear();
        throw;
    }
    pending.clear();
}

// Thrown when the reader of standard output has gone (a closed pipe): the
// run ends at once and quietly, as at the end of input.
struct OutputClosed {};

// Thrown when the output could not be written for any other reason (a full
// disk, a closed descriptor, an I/O error): the run ends at once, and the
// user is told, since the transcript is lost. `error` is the errno value.
struct OutputFailed {
    int error;
};
