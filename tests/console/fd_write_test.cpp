#include "console/fd_write.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t signalsTaken = 0;

extern "C" void takeSignal(int) {
    signalsTaken = signalsTaken + 1;
}

// The thread's scheduling state: 'S' while it sleeps in a blocking call.
char stateOf(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto closing = line.rfind(')');
    return closing == std::string::npos || closing + 2 >= line.size() ? '?' : line[closing + 2];
}

// A signal handled without SA_RESTART, as the program's are, fails a write
// blocked on a full pipe with EINTR, having written nothing: the write is
// tried again, and all of it arrives.
TEST(WriteAll, GoesOnAfterASignalCutsAWriteShort) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The pipe full, so that the write below blocks.
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(4096, 'f');
    std::size_t filled = 0;
    for (ssize_t n; (n = ::write(ends[1], filler.data(), filler.size())) > 0;)
        filled += static_cast<std::size_t>(n);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);

    struct sigaction action {};
    struct sigaction before {};
    action.sa_handler = takeSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &before), 0);
    signalsTaken = 0;

    // No more than a pipe takes at once, so a signal finds none of it
    // written.
    const std::string text(100, 'x');
    std::atomic<pid_t> writerId{0};
    int result = -1;
    std::thread writer([&] {
        writerId = static_cast<pid_t>(::syscall(SYS_gettid));
        result = writeAll(ends[1], text);
        ::close(ends[1]);
    });
    while (writerId == 0 || stateOf(writerId) != 'S')
        std::this_thread::yield();
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    while (signalsTaken == 0)
        std::this_thread::yield();

    std::size_t received = 0;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        received += static_cast<std::size_t>(n);
    writer.join();
    ::close(ends[0]);
    ::sigaction(SIGUSR1, &before, nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(received, filled + text.size());
}

TEST(WriteAll, ReportsTheErrorThatStoppedIt) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
    EXPECT_EQ(writeAll(ends[1], "lost"), EPIPE);
    ::sigaction(SIGPIPE, &before, nullptr);
    ::close(ends[1]);
}

} // namespace
