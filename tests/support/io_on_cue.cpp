// Loaded into the program with LD_PRELOAD by a test, to hold it at a chosen
// point of its work on its standard streams or to fail one read, as the
// environment asks:
//   KMITOCET_STOP_AT_WRITE=HEX  the process stops itself (SIGSTOP) before
//       its first write to standard output of exactly these bytes, given as
//       pairs of hex digits. Continued, the write goes on.
//   KMITOCET_STOP_AT_SETTINGS=1  the process stops itself right after it
//       first changed a terminal's settings.
//   KMITOCET_FAIL_READ=N  the first read of standard input fails with errno
//       N and takes nothing.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Read before main, so that the calls themselves, a signal handler's among
// them, only compare. Plain data: set up before any constructor runs.
char stopPattern[64];
std::size_t patternSize = 0;
bool stopAtWrite = false;
bool stopAtSettings = false;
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
        stopAtWrite = true;
        for (; hexValue(text[0]) >= 0 && hexValue(text[1]) >= 0 && patternSize < sizeof stopPattern;
             text += 2)
            stopPattern[patternSize++] =
                static_cast<char>(hexValue(text[0]) * 16 + hexValue(text[1]));
    }
    stopAtSettings = std::getenv("KMITOCET_STOP_AT_SETTINGS") != nullptr;
    if (const char* text = std::getenv("KMITOCET_FAIL_READ"))
        readError = std::atoi(text);
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
    if (fd == STDOUT_FILENO && stopAtWrite && size == patternSize &&
        std::memcmp(data, stopPattern, size) == 0) {
        stopAtWrite = false;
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

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
    using Real = int (*)(int, int, const termios*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "tcsetattr"));
    const int result = real(fd, when, settings);
    if (stopAtSettings) {
        stopAtSettings = false;
        const int error = errno;
        ::raise(SIGSTOP);
        errno = error;
    }
    return result;
}
