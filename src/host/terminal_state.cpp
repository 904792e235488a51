#include "host/terminal_state.h"

#include <csignal>
#include <unistd.h>

namespace terminal_state {
namespace {

// Plain data a signal handler may read at any moment: the flags are set
// only after what they guard is in place.
struct Record {
    termios found{};
    int fd = STDIN_FILENO;
    volatile std::sig_atomic_t haveFound = 0;
    volatile std::sig_atomic_t settingsChanged = 0;
    const char* resetSequence = nullptr;
    std::size_t resetLength = 0;
    volatile std::sig_atomic_t scrollRegionSet = 0;
};

Record record;

} // namespace

void keepFound(int fd, const termios& settings) {
    record.fd = fd;
    record.found = settings;
    record.haveFound = 1;
}

void apply(const termios& settings) {
    // TCSANOW, not TCSAFLUSH: keys typed before this are kept.
    ::tcsetattr(record.fd, TCSANOW, &settings);
    record.settingsChanged = 1;
}

void restoreSettings() {
    if (record.haveFound == 0 || record.settingsChanged == 0)
        return;
    record.settingsChanged = 0;
    ::tcsetattr(record.fd, TCSANOW, &record.found);
}

void noteScrollRegion(std::string_view resetSequence) {
    record.scrollRegionSet = 0;
    record.resetSequence = resetSequence.data();
    record.resetLength = resetSequence.size();
    record.scrollRegionSet = 1;
}

void noteScrollRegionReset() {
    record.scrollRegionSet = 0;
}

bool scrollRegionSet() {
    return record.scrollRegionSet != 0;
}

void restoreFromHandler() {
    if (record.scrollRegionSet != 0) {
        [[maybe_unused]] auto ignored =
            ::write(STDOUT_FILENO, record.resetSequence, record.resetLength);
        // Where the cursor stands is not known here; a line of its own for
        // the shell's prompt is the safe side.
        ignored = ::write(STDOUT_FILENO, "\r\n", 2);
    }
    if (record.haveFound != 0 && record.settingsChanged != 0)
        ::tcsetattr(record.fd, TCSANOW, &record.found);
}

} // namespace terminal_state
