#pragma once

#include "console/byte_buffer.h"
#include "console/output_sink.h"
#include "console/screen_backend.h"

#include <string_view>

// Shows the screen as plain text, for pipes, files and small terminals: the
// characters in the order written, a line feed wherever the cursor goes on
// to the next row, and no escape sequence or carriage return ever. An entry
// appears once, as it stands when it ends, not key by key.
class TranscriptBackend : public ScreenBackend {
public:
    // `entriesEchoed`: the terminal the transcript goes to shows each entry
    // itself as it is typed, and the line end of its Enter, so neither is
    // written again.
    explicit TranscriptBackend(OutputSink& sink, bool entriesEchoed = false);

    // The last line written has no line end yet.
    bool endsMidLine() const { return !lineEmpty_; }

    void written(const Screen&, int row, int column, std::string_view bytes) override;
    void lineAdvanced(const Screen&) override;
    void cleared(const Screen&) override;
    void entryStarted(const Screen&) override;
    void entryEnded(const Screen&, std::string_view text, bool byEnter) override;
    void flush(const Screen&) override;

private:
    void put(std::uint8_t byte);
    void newLine();
    void flushIfLarge();

    OutputSink& sink_;
    bool entriesEchoed_;
    ByteBuffer pending_;
    bool lineEmpty_ = true;
    bool inEntry_ = false;
    int entryColumn_ = 1;
    // The line end after an entry the terminal has already ended.
    bool lineEndEchoed_ = false;
};
