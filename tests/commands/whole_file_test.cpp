/*
 * Checks that writeWholeFile replaces a file's whole contents, gives it the mode the umask allows
 * and leaves no other file in the folder, and that a failed write throws FileNotWritten with the
 * old contents intact.
 */
#include "commands/whole_file.h"

#include "commands/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(WholeFile, ReplacesTheFileWithTheUsualModeAndNothingBeside) {
    const TemporaryFolder folder;
    const std::string path = folder.file("curve.svg");
    writeWholeFile(path, "first, and longer");
    // Shorter than the first text, so writing over the old bytes without cutting the file would
    // leave a tail.
    writeWholeFile(path, "second");
    EXPECT_EQ(contentsOf(path), "second");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"curve.svg"});
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // umask can be read only by setting it, so it is put back at once; a mask of 022 makes the
    // expected mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(WholeFile, AFailureLeavesWhatWasThere) {
    const TemporaryFolder folder;
    const std::string path = folder.file("curve.svg");
    writeWholeFile(path, "kept");
    // A file in place of the folder: nothing can be made there.
    EXPECT_THROW(writeWholeFile(folder.file("curve.svg/inside"), "lost"), FileNotWritten);
    EXPECT_EQ(contentsOf(path), "kept");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"curve.svg"});
}

} // namespace
