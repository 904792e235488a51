#include "console/transcript_backend.h"

#include "console/printable.h"
#include "console/screen.h"

#include <cstdint>

// An echo is kept only with entriesEchoed, so a set echo_ implies that entriesEchoed_ is true.
TranscriptBackend::TranscriptBackend(OutputSink& sink, bool entriesEchoed, Echo* echo)
    : sink_(sink), entriesEchoed_(entriesEchoed), echo_(entriesEchoed ? echo : nullptr),
      pending_(2 * flushThreshold) {}

void TranscriptBackend::put(std::uint8_t byte) {
    pending_.push(printable::orMark(static_cast<char>(byte)));
    lineEmpty_ = false;
}

void TranscriptBackend::newLine() {
    pending_.push('\n');
    lineEmpty_ = true;
    flushIfLarge();
}

void TranscriptBackend::written(const Screen&, int, int, std::string_view bytes) {
    if (inEntry_ || bytes.empty())
        return;
    const std::size_t size = bytes.size();
    char* const out = pending_.extend(size);
    if (!printable::copyIfPrintable(bytes.data(), out, size)) {
        // One unprintable byte sends the whole run through here, which fills every reserved byte
        // anew.
        for (std::size_t i = 0; i < size; ++i)
            out[i] = printable::orMark(bytes[i]);
    }
    lineEmpty_ = false;
}

void TranscriptBackend::lineAdvanced(const Screen&) {
    // Enter already moved the terminal to a new line, so this one advance writes nothing; the next
    // one does again.
    if (lineEndEchoed_) {
        lineEndEchoed_ = false;
        lineEmpty_ = true;
        return;
    }
    if (!inEntry_)
        newLine();
}

void TranscriptBackend::cleared(const Screen&) {
    // Text already sent can't be erased, so clearing just ends a begun line; an empty one gets no
    // extra feed.
    if (!lineEmpty_)
        newLine();
}

void TranscriptBackend::entryStarted(const Screen& screen) {
    inEntry_ = true;
    // Without an echo there is nothing to ask and entriesEchoed_ stands as the answer.
    entryAsked_ = echo_ == nullptr;
    entryEchoed_ = entriesEchoed_;
    entryColumn_ = screen.cursorColumn();
}

void TranscriptBackend::entryEnded(const Screen& screen, std::string_view text, bool byEnter) {
    inEntry_ = false;
    if (!entryAsked_)
        entryEchoed_ = echo_->showsEntry();
    if (echo_ != nullptr)
        echo_->entryDone();
    if (entryEchoed_) {
        // The end of input shows nothing on the terminal, so its line end
        // is still to be written.
        lineEndEchoed_ = byEnter;
        lineEmpty_ = lineEmpty_ && text.empty();
        return;
    }
    // The entry wraps where the screen wrapped it: after the room its first
    // row had left, then after every whole row.
    auto room = static_cast<std::size_t>(screen.roomFrom(entryColumn_));
    while (!text.empty()) {
        const std::string_view row = text.substr(0, room);
        for (const char c : row)
            put(static_cast<std::uint8_t>(c));
        text.remove_prefix(row.size());
        if (row.size() < room)
            break;
        newLine();
        room = static_cast<std::size_t>(screen.lineWidth());
    }
}

void TranscriptBackend::flush(const Screen&) {
    // Asked as the prompt goes out, so that what is typed once it shows is
    // echoed after it.
    if (inEntry_ && !entryAsked_) {
        entryAsked_ = true;
        entryEchoed_ = echo_->showsEntry();
    }
    sendAndClear(sink_, pending_);
}

void TranscriptBackend::flushIfLarge() {
    // Looked at only at line ends, so a long line can take the buffer past the threshold.
    if (pending_.size() >= flushThreshold)
        sendAndClear(sink_, pending_);
}
