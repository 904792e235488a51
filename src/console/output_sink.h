#pragma once

#include <string_view>

// Where a back end's bytes go: standard output, or a string in a test.
// Standard output ends the run with OutputClosed or OutputFailed
// (runtime/run_end.h) when it cannot take them.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};
