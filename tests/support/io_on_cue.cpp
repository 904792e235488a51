// Loaded into the program with LD_PRELOAD by a test, to hold it at one
// write of its standard output or to fail one read of its standard input,
// as the environment asks:
//   KMITOCET_STOP_AT_WRITE=HEX  the process stops itself (SIGSTOP) before
//       its first write to standard output of exactly these bytes, given as
//       pairs of hex digits; with a "*" after them, of any bytes that begin
//       with them ("*" alone: the first write). Continued, the write goes on.
//   KMITOCET_FAIL_READ=N  the first read of standard input fails with errno
//       N and takes nothing.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Read before main, so that the calls themselves, a signal handler's among
// them, only compare. Plain data: set up before any constructor runs.
char stopPattern[64];
std::size_t patternSize = 0;
bool stopWhole = true;
bool stopPending = false;
int readError = 0;

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

__attribute__((constructor)) void readCues() {
    if (const char* text = std::getenv("KMITOCET_STOP_AT_WRITE")) {
        stopPending = true;
        for (; hexValue(text[0]) >= 0 && hexValue(text[1]) >= 0 && patternSize < sizeof stopPattern;
             text += 2)
            stopPattern[patternSize++] =
                static_cast<char>(hexValue(text[0]) * 16 + hexValue(text[1]));
        stopWhole = *text != '*';
    }
    if (const char* text = std::getenv("KMITOCET_FAIL_READ"))
        readError = std::atoi(text);
}

bool isTheCue(const void* data, std::size_t size) {
    if (size < patternSize || (stopWhole && size != patternSize))
        return false;
    return std::memcmp(data, stopPattern, patternSize) == 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
    if (fd == STDOUT_FILENO && stopPending && isTheCue(data, size)) {
        stopPending = false;
        ::raise(SIGSTOP);
    }
    return ::syscall(SYS_write, fd, data, size);
}

extern "C" ssize_t read(int fd, void* data, std::size_t size) {
    if (fd == STDIN_FILENO && readError != 0) {
        errno = readError;
        readError = 0;
        return -1;
    }
    return ::syscall(SYS_read, fd, data, size);
}
