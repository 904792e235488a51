// Loaded into the program with LD_PRELOAD by a test: the program stops
// itself at its first fsync, when its temporary file is complete and not
// yet in place, so that the test can signal it at just that moment.
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int fsync(int fd) {
    ::raise(SIGSTOP);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
