// The whole program on any piped input, shown as a transcript.

#include "console/output_sink.h"
#include "console/screen.h"
#include "console/transcript_backend.h"
#include "dialogue/run_program.h"
#include "fuzz_check.h"
#include "runtime/outcome.h"
#include "support/scripted_run.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Checks each piece as it goes out rather than keeping a long search's
// transcript.
struct PlainTextSink : OutputSink {
    void write(std::string_view bytes) override {
        for (const char c : bytes)
            require(c == '\n' || (c >= 32 && c <= 126),
                    "a transcript holds printable ASCII and line feeds only");
        written += bytes.size();
    }
    std::size_t written = 0;
};

// The pipe's keys; once they have run out the run must end, not ask on.
class PipeKeyboard : public Keyboard {
public:
    explicit PipeKeyboard(std::string_view bytes) : keys_(bytes) {}

    Key nextKey() override {
        const Key key = keys_.nextKey();
        if (key.kind == Key::Kind::EndOfInput)
            require(++endsGiven_ <= 2, "the run ends once the input has ended");
        return key;
    }

private:
    ScriptedKeyboard keys_;
    int endsGiven_ = 0;
};

void run(std::string_view input, bool entriesEchoed) {
    PlainTextSink sink;
    TranscriptBackend backend(sink, entriesEchoed);
    Screen screen(80, backend);
    PipeKeyboard keyboard(input);

    const Outcome outcome = runProgram(screen, keyboard);
    // Piped keys and a string for output leave nothing else to end a run.
    const bool byDialogue =
        outcome.kind == Outcome::Kind::Normal || outcome.kind == Outcome::Kind::EndOfInput;
    require(byDialogue || outcome.kind == Outcome::Kind::RunError,
            "only the dialogue, the input or a run-time error ends a run");
    if (byDialogue)
        require(outcome.status == 0, "an end by the dialogue or the input has status 0");
    else
        require(outcome.status == 5 || outcome.status == 6 || outcome.status == 11,
                "a run-time error ends with its number");
    require(sink.written > 0, "the run shows something");
}

} // namespace

// Both transcripts: the one of a pipe, and the one of a small terminal that
// echoes the entries itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    run(input, false);
    run(input, true);
    return 0;
}
