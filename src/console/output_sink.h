#pragma once

#include <string_view>

// Where a back end's bytes go: standard output, or a string in a test.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Thrown when the reader of standard output has gone (a closed pipe): the
// run ends at once and quietly, as at the end of input.
struct OutputClosed {};
