// Loaded into the program with LD_PRELOAD by a test: the program stops
// itself each time a write to standard output has gone through, so that
// the test can signal it between that write and whatever comes next.
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    const ssize_t written = ::syscall(SYS_write, fd, bytes, count);
    if (fd == STDOUT_FILENO && written > 0) {
        const int error = errno;
        ::raise(SIGSTOP);
        errno = error;
    }
    return written;
}
