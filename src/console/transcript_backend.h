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
    // The terminal's own echo, on only while an entry is awaited, so that
    // keys typed during output are not shown in the middle of it.
    class Echo {
    public:
        virtual ~Echo() = default;
        // Switches the echo on once the prompt is out; false when the entry
        // is already waiting, typed while the echo was off or at another
        // prompt, so that the terminal did not show it here.
        virtual bool showsEntry() = 0;
        virtual void entryDone() = 0;
    };

    // `entriesEchoed`: the terminal the transcript goes to shows each entry
    // itself as it is typed, and the line end of its Enter, so neither is
    // written again; with `echo`, only an entry it says was shown.
    explicit TranscriptBackend(OutputSink& sink, bool entriesEchoed = false, Echo* echo = nullptr);

    void written(const Screen&, int row, int column, std::string_view bytes) override;
    void lineAdvanced(const Screen&) override;
    void cleared(const Screen&) override;
    void entryStarted(const Screen&) override;
    void entryEnded(const Screen&, std::string_view text, bool byEnter) override;
    void flush(const Screen&) override;
    // The last line written has no line end yet.
    bool endsMidLine(const Screen&) const override { return !lineEmpty_; }

private:
    void put(std::uint8_t byte);
    void newLine();
    void flushIfLarge();

    OutputSink& sink_;
    bool entriesEchoed_;
    Echo* echo_;
    // This entry shows on the terminal as typed; not yet asked while
    // entryAsked_ is false.
    bool entryEchoed_ = false;
    bool entryAsked_ = false;
    ByteBuffer pending_;
    bool lineEmpty_ = true;
    bool inEntry_ = false;
    // The screen's cursor column where the entry began.
    int entryColumn_ = 1;
    // The line end after an entry the terminal has already ended.
    bool lineEndEchoed_ = false;
};
