#pragma once

#include <string>
#include <string_view>

// Where a back end's bytes go: standard output, or a string in a test.
// Standard output ends the run with OutputClosed or OutputFailed
// (runtime/run_end.h) when it cannot take them.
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
