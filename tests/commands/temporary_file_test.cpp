// The temporary file on its own, in a folder of the test's own: what is
// left of it after a signal the process lives through and after a rename
// that failed, and the name it is given when the shown name is too long.
#include "commands/output_file.h"

#include "commands/temporary_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A signal whose default leaves the process running must leave its file
// too: a resize during the write is no reason to lose the picture.
TEST(TemporaryFile, OutlivesTheSignalsThatDoNotEndTheProcess) {
    for (const int signal : {SIGWINCH, SIGCHLD, SIGURG, SIGCONT}) {
        SCOPED_TRACE(strsignal(signal));
        const TemporaryFolder folder;
        const int fd = temporary_file::make(folder.path(), "pic.svg", 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(folder.names().size(), 1u) << "the file went with the signal";
        ::close(fd);
        temporary_file::remove();
        EXPECT_TRUE(folder.names().empty());
    }
}

// Something put in the file's place meanwhile (here a folder with a file in
// it) makes the rename fail: the temporary file goes all the same.
TEST(TemporaryFile, AFailedRenameRemovesIt) {
    const TemporaryFolder folder;
    const int fd = temporary_file::make(folder.path(), "pic.svg", 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    ASSERT_EQ(::mkdir(folder.file("pic.svg").c_str(), 0755), 0);
    ASSERT_EQ(::close(::creat(folder.file("pic.svg/inside").c_str(), 0644)), 0);
    EXPECT_EQ(temporary_file::renameOver(folder.file("pic.svg")), EISDIR);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pic.svg"});
    struct stat status {};
    ASSERT_EQ(::stat(folder.file("pic.svg/inside").c_str(), &status), 0);
}

// A name with no room for the suffix is shortened to whole characters: the
// last one kept is the one that ends before the limit, whatever its length.
TEST(TemporaryFile, ALongNameIsShortenedBetweenCharacters) {
    const TemporaryFolder folder;
    if (::pathconf(folder.path().c_str(), _PC_NAME_MAX) != 255)
        GTEST_SKIP() << "the cases are for names of at most 255 bytes";
    // ".XXXXXX" takes 7 bytes of the 255: 248 are left for the name.
    auto times = [](const std::string& text, int count) {
        std::string repeated;
        for (int i = 0; i < count; ++i)
            repeated += text;
        return repeated;
    };
    const struct {
        std::string name;
        std::size_t kept;
    } cases[] = {
        {"x" + times("\u00e9", 126), 247},    // byte 248 is the second of an é
        {times("\u00e9", 126) + "x", 248},    // byte 248 starts one
        {times("\u20ac", 84), 246},           // byte 248 is the last of a €
        {"xy" + times("\U0001F600", 63), 246} // and the third of a 4-byte one
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name.size());
        const int fd = temporary_file::make(folder.path(), test.name, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        const std::vector<std::string> names = folder.names();
        temporary_file::remove();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].substr(0, names[0].size() - 7), test.name.substr(0, test.kept));
        EXPECT_EQ(names[0].size(), test.kept + 7);
        EXPECT_EQ(names[0][test.kept], '.');
    }
    EXPECT_TRUE(folder.names().empty());
}

} // namespace
