#include "commands/whole_file.h"

#include "commands/usage_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    // Whole: the user needs all of a path to find the file.
    throw FileNotWritten{"cannot write " + quoted(path, path.size()) + ": " + std::strerror(error)};
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// mkstemp makes the file for its owner alone; the picture gets the mode a
// file made the usual way gets.
mode_t usualMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void writeWholeFile(const std::string& path, std::string_view contents) {
    // In the same folder, so that the rename replaces the file in one step.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail(path, errno);
    int error = 0;
    if (::fchmod(fd, usualMode()) != 0 || !writeAll(fd, contents))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error == 0)
        return;
    ::unlink(temporary.c_str());
    fail(path, error);
}
