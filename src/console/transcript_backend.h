#pragma once

#include "console/output_sink.h"
#include "console/screen_backend.h"

#include <string>

// Shows the screen as plain text, for pipes, files and small terminals: the
// characters in the order written, a line feed wherever the cursor goes on
// to the next row, and no escape sequence or carriage return ever. An entry
// appears once, as it stands when it ends, not key by key.
class TranscriptBackend : public ScreenBackend {
public:
    explicit TranscriptBackend(OutputSink& sink) : sink_(sink) {}

    void written(const Screen&, int row, int column, std::uint8_t byte) override;
    void lineAdvanced(const Screen&) override;
    void cleared(const Screen&) override;
    void entryStarted(const Screen&) override;
    void entryEnded(const Screen&, std::string_view text) override;
    void flush(const Screen&) override;

private:
    void put(std::uint8_t byte);
    void newLine();
    void flushIfLarge();
    void send();

    OutputSink& sink_;
    std::string pending_;
    bool lineEmpty_ = true;
    bool inEntry_ = false;
    int entryColumn_ = 1;
};
