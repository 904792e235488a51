/*
 * Writes bytes to a descriptor and turns bytes read from another into keys, asking the signal
 * service for its turn before writing or waiting. nextKey hands out what ready_ holds and refills
 * it through fill, which leaves the meaning of the bytes to the decode of the keyboard in use.
 */
#include "frame/host_io.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

void FdSink::write(std::string_view bytes) {
    signals_.serviceSignals(false);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno == EINTR) {
            // Nothing was written by the interrupted call, so unless the service throws, the same
            // bytes are tried again.
            signals_.serviceSignals(false);
        } else if (errno != EAGAIN) {
            // EPIPE, or EIO from a terminal that hung up: nobody reads us.
            throw OutputClosed{};
        }
    }
}

Key FdKeyboard::nextKey() {
    while (next_ == ready_.size()) {
        ready_.clear();
        next_ = 0;
        // Looked at only once the queue is empty, so keys added by the last decode come out before
        // EndOfInput, which later calls then repeat.
        if (ended_)
            return Key::of(Key::Kind::EndOfInput);
        if (!fill())
            ended_ = true;
    }
    return ready_[next_++];
}

// Waits for and decodes at least one read's worth; false at the end.
bool FdKeyboard::fill() {
    signals_.serviceSignals(true);
    const int timeout = timeoutMs();
    if (timeout >= 0) {
        pollfd watched{fd_, POLLIN, 0};
        const int ready = ::poll(&watched, 1, timeout);
        if (ready < 0)
            return errno == EINTR || errno == EAGAIN;
        if (ready == 0) {
            timedOut(ready_);
            return true;
        }
    }
    unsigned char buffer[4096];
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count > 0) {
        decode(buffer, static_cast<std::size_t>(count), ready_);
        return true;
    }
    // True without a new key sends nextKey round again, and so through serviceSignals before the
    // next wait.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    // End of file, a hang-up (0 bytes or EIO) or any other read error.
    decode(nullptr, 0, ready_);
    return false;
}

void TerminalKeyboard::decode(const unsigned char* bytes, std::size_t count,
                              std::vector<Key>& keys) {
    if (count == 0) {
        // No further byte can complete a waiting sequence, so it is settled as a timeout would
        // settle it.
        if (decoder_.waiting())
            decoder_.timeout(keys);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        decoder_.feed(bytes[i], keys);
}

int TerminalKeyboard::timeoutMs() const {
    return decoder_.waiting() ? KeyDecoder::escapeTimeoutMs : -1;
}

void PipeKeyboard::decode(const unsigned char* bytes, std::size_t count, std::vector<Key>& keys) {
    if (count == 0) {
        decoder_.end(keys);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        decoder_.feed(bytes[i], keys);
}
