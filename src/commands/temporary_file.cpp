#include "commands/output_file.h"

#include "runtime/ending_signals.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr std::string_view suffix = ".XXXXXX";

// The name as the handlers read it: a fixed buffer, since they may run at
// any moment and call only what is safe there (unlink, raise).
char heldName[PATH_MAX];
volatile std::sig_atomic_t held = 0;

// What each signal did before the handlers were set, to put back.
struct sigaction previous[_NSIG];
bool replaced[_NSIG];

void removeThenEnd(int signal) {
    if (held != 0)
        ::unlink(heldName);
    // The handler was reset on entry (SA_RESETHAND): this ends the process
    // by the signal once the handler returns.
    ::raise(signal);
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < _NSIG; ++signal)
        if (replaced[signal])
            sigaddset(&set, signal);
    return set;
}

// Only a signal left at its default: one ignored from the start (nohup)
// does not end the run, and one the program handles itself is its own.
void setHandlers() {
    struct sigaction action {};
    action.sa_handler = removeThenEnd;
    action.sa_flags = SA_RESETHAND;
    sigfillset(&action.sa_mask);
    for (int signal = 1; signal < _NSIG; ++signal) {
        replaced[signal] = false;
        if (!ending_signals::endsTheProcess(signal) ||
            ::sigaction(signal, nullptr, &previous[signal]) != 0)
            continue;
        if (previous[signal].sa_handler != SIG_DFL)
            continue;
        replaced[signal] = ::sigaction(signal, &action, nullptr) == 0;
    }
}

void restoreHandlers() {
    for (int signal = 1; signal < _NSIG; ++signal)
        if (replaced[signal])
            ::sigaction(signal, &previous[signal], nullptr);
}

// The shown name's start that fits with the suffix in `most` bytes, not
// cut inside a UTF-8 character.
std::string fitted(const std::string& name, long most) {
    if (most < 0) // no limit
        return name;
    const long room = most - static_cast<long>(suffix.size());
    if (static_cast<long>(name.size()) <= room)
        return name;
    auto length = static_cast<std::size_t>(room > 0 ? room : 0);
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

// Six letters or digits in place of the suffix's X's: from the kernel's
// random source, or from the clock and the try where that gives nothing.
void fillLetters(char* letters, unsigned attempt) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t kinds = sizeof alphabet - 1;
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        bits = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
               static_cast<std::uint64_t>(::getpid()) << 32 ^ attempt;
    }
    for (std::size_t i = 1; i < suffix.size(); ++i, bits /= kinds)
        letters[i - 1] = alphabet[bits % kinds];
}

// mkstemp gives the file 0600 whatever the folder says; open() with the
// caller's mode lets the umask or a default ACL decide, as for ">".
int openNew(char* path, std::size_t length, mode_t mode) {
    char* const letters = path + length - (suffix.size() - 1);
    constexpr unsigned attempts = 100;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < attempts; ++attempt) {
        fillLetters(letters, attempt);
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    return fd;
}

class BlockedSignals {
public:
    BlockedSignals() {
        const sigset_t set = handledSignals();
        ::sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~BlockedSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

private:
    sigset_t before_;
};

void release() {
    {
        const BlockedSignals blocked;
        held = 0;
    }
    restoreHandlers();
}

} // namespace

namespace temporary_file {

int make(const std::string& folder, const std::string& name, mode_t mode) {
    errno = 0;
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit < 0 && errno != 0)
        return -1;
    const std::string path = folder + "/" + fitted(name, limit) + std::string(suffix);
    if (path.size() >= sizeof heldName) {
        errno = ENAMETOOLONG;
        return -1;
    }
    setHandlers();
    int fd = -1;
    {
        const BlockedSignals blocked;
        std::memcpy(heldName, path.c_str(), path.size() + 1);
        fd = openNew(heldName, path.size(), mode);
        held = fd >= 0 ? 1 : 0;
    }
    if (fd < 0) {
        const int error = errno;
        restoreHandlers();
        errno = error;
    }
    return fd;
}

int renameOver(const std::string& target) {
    int error = 0;
    {
        const BlockedSignals blocked;
        if (::rename(heldName, target.c_str()) != 0) {
            error = errno;
            ::unlink(heldName);
        }
        held = 0;
    }
    release();
    return error;
}

void remove() {
    if (held == 0)
        return;
    {
        const BlockedSignals blocked;
        ::unlink(heldName);
    }
    release();
}

} // namespace temporary_file
