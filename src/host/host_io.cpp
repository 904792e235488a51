#include "host/host_io.h"

#include "host/signals.h"
#include "runtime/outcome.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// What is left until the deadline, never less than nothing.
timespec timeLeft(Clock::time_point deadline) {
    const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// Waits until `fd` is ready for `events`, or until the deadline (none: for
// ever), acting on what the signals recorded first. A signal does not put
// the deadline off: a stream of them (a window edge being dragged) would
// otherwise keep the wait going for as long as it lasts. The handled
// signals are blocked from the look at what was recorded until the wait
// begins, so one that arrives in between cuts the wait short instead of
// waiting for it. Returns poll's count: 0 at the deadline, -1 with errno on
// a failure.
int awaitReady(int fd, short events, std::optional<Clock::time_point> deadline,
               SignalService& service, bool waitingForKey) {
    for (;;) {
        sigset_t outside;
        sigprocmask(SIG_BLOCK, &signals::handledSet(), &outside);
        if (signals::anyRecorded(waitingForKey)) {
            sigprocmask(SIG_SETMASK, &outside, nullptr);
            service.serviceSignals(waitingForKey);
            continue;
        }
        // Whatever the caller blocked, the handled signals can cut the wait
        // short.
        sigset_t during = outside;
        for (int signal = 1; signal < NSIG; ++signal)
            if (sigismember(&signals::handledSet(), signal) == 1)
                sigdelset(&during, signal);
        pollfd watched{fd, events, 0};
        // At or past the deadline this still takes a byte that is there.
        const timespec timeout = deadline ? timeLeft(*deadline) : timespec{};
        const int ready = ::ppoll(&watched, 1, deadline ? &timeout : nullptr, &during);
        const int error = errno;
        sigprocmask(SIG_SETMASK, &outside, nullptr);
        if (ready < 0 && error == EINTR)
            continue;
        errno = error;
        return ready;
    }
}

} // namespace

void FdSink::write(std::string_view bytes) {
    signals_.serviceSignals(false);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        const int error = written == 0 ? EIO : errno;
        if (error == EINTR) {
            signals_.serviceSignals(false);
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (awaitReady(fd_, POLLOUT, std::nullopt, signals_, false) >= 0)
                continue;
        }
        // A hang-up is both a signal and the failed write it causes; the
        // signal is what the user did, so it decides how the run ends.
        signals_.serviceSignals(false);
        // The terminal is gone. Its SIGHUP may come only once the session's
        // leader has died of its own, or not at all; the run ends by it
        // either way, unless the parent had it ignored.
        if (terminal_ && error == EIO) {
            if (!signals::ignoredAtStart(SIGHUP))
                throw SignalArrived{SIGHUP};
            throw OutputClosed{};
        }
        // Nobody reads us any more.
        if (error == EPIPE)
            throw OutputClosed{};
        throw OutputFailed{error};
    }
}

FdKeyboard::FdKeyboard(int fd, SignalService& signals)
    : fd_(fd), terminal_(::isatty(fd) == 1), signals_(signals) {
    ready_.reserve(readSize);
}

Key FdKeyboard::nextKey() {
    while (next_ == ready_.size()) {
        ready_.clear();
        next_ = 0;
        if (ended_)
            return Key::of(Key::Kind::EndOfInput);
        if (!fill())
            ended_ = true;
    }
    return ready_[next_++];
}

// Waits for and decodes at least one read's worth; false at the end.
bool FdKeyboard::fill() {
    const int ready = awaitReady(fd_, POLLIN, restDue_, signals_, true);
    if (ready == 0) {
        restDue_.reset();
        timedOut(ready_);
        return true;
    }
    unsigned char buffer[readSize];
    const ssize_t count =
        ready < 0 ? -1 : ::read(fd_, buffer, std::min(readLimit(), sizeof buffer));
    if (count > 0) {
        decode(buffer, static_cast<std::size_t>(count), ready_);
        // Counted from the last bytes that came, however the wait for the
        // next ones is broken up.
        const int timeout = timeoutMs();
        if (timeout >= 0)
            restDue_ = Clock::now() + std::chrono::milliseconds(timeout);
        else
            restDue_.reset();
        return true;
    }
    const int error = count < 0 ? errno : 0;
    // Ready, yet taken by someone else first: wait again.
    if (count < 0 && ready > 0 && (error == EINTR || error == EAGAIN || error == EWOULDBLOCK))
        return true;
    // The end of the file, or a hang-up: a terminal that went away reads as
    // 0 bytes or fails with EIO.
    if (count == 0 || (terminal_ && error == EIO)) {
        decode(nullptr, 0, ready_);
        return false;
    }
    throw InputFailed{error};
}

void TerminalKeyboard::decode(const unsigned char* bytes, std::size_t count,
                              std::vector<Key>& keys) {
    if (count == 0) {
        if (decoder_.waiting())
            decoder_.timeout(keys);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t byte = bytes[i];
        if (typedAhead_ > 0) {
            --typedAhead_;
            if (byte == '\n')
                byte = '\r';
        }
        decoder_.feed(byte, keys);
    }
}

int TerminalKeyboard::timeoutMs() const {
    return decoder_.waiting() ? KeyDecoder::escapeTimeoutMs : -1;
}

void PipeKeyboard::decode(const unsigned char* bytes, std::size_t count, std::vector<Key>& keys) {
    if (count == 0) {
        decoder_.end();
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        decoder_.feed(bytes[i], keys);
}
