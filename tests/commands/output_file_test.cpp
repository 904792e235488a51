// Every case on private copies in a folder of the test's own: device nodes
// made with mknod, a FIFO, links and files with their own modes.
#include "commands/output_file.h"

#include "commands/temporary_folder.h"
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

// The owner and group the tests give a file, as no user of this machine is.
constexpr uid_t someoneElse = 4321;
constexpr gid_t someGroup = 8765;
// An unprivileged user's ids, for what ">" refuses.
constexpr uid_t nobody = 65534;

void put(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Runs `body` in a child made `user` (with that number as its only group)
// and gives its exit status: 100 when it could not become that user.
int asUser(uid_t user, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// 0 when the picture went to `path`, 1 when it was refused, 2 when it was
// refused with another message than `expected`.
int writeChecked(const std::string& path, const std::string& contents,
                 const std::string& expected = "") {
    try {
        writeOutputFile(path, contents);
        return 0;
    } catch (const FileNotWritten& error) {
        return expected.empty() || error.message == expected ? 1 : 2;
    }
}

// What a user of the file sees of it besides its text.
struct Identity {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::map<std::string, std::string> attributes;
    bool operator==(const Identity& other) const {
        return mode == other.mode && owner == other.owner && group == other.group &&
               attributes == other.attributes;
    }
};

std::ostream& operator<<(std::ostream& out, const Identity& identity) {
    out << std::oct << identity.mode << std::dec << ' ' << identity.owner << ':' << identity.group;
    for (const auto& [name, value] : identity.attributes) {
        out << ' ' << name << '=';
        for (const char c : value)
            out << std::hex << (static_cast<unsigned>(c) & 0xFF) << std::dec << '.';
    }
    return out;
}

Identity identityOf(const std::string& path) {
    Identity identity;
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    identity.mode = status.st_mode & 07777;
    identity.owner = status.st_uid;
    identity.group = status.st_gid;
    std::string names(65536, '\0');
    const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        std::string value(65536, '\0');
        const ssize_t got = ::getxattr(path.c_str(), &names[at], value.data(), value.size());
        EXPECT_GE(got, 0) << &names[at];
        value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        identity.attributes[&names[at]] = value;
    }
    return identity;
}

std::string quotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a command of the shell with D and F set to the given paths: true
// when it succeeded.
bool shell(const std::string& command, const std::string& folder = "",
           const std::string& file = "") {
    const std::string line = "D=" + quotedForShell(folder) + " F=" + quotedForShell(file) + "; " +
                             command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// A folder whose file system takes ACLs and user attributes (tmpfs takes
// user attributes since Linux 6.6 only): the temporary one, else one beside
// the test program, in its build folder. None when neither does.
std::unique_ptr<TemporaryFolder> folderWithAttributes() {
    char program[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    std::vector<std::string> bases{std::filesystem::temp_directory_path().string()};
    if (length > 0)
        bases.push_back(std::filesystem::path(program).parent_path().string());
    for (const std::string& base : bases) {
        auto folder = std::make_unique<TemporaryFolder>(base);
        const std::string probe = folder->file("probe");
        if (!folder->path().empty() && shell(": >\"$F\"", "", probe) &&
            shell("setfacl -m u:nobody:r \"$F\" && setfattr -n user.probe \"$F\"", "", probe) &&
            ::unlink(probe.c_str()) == 0)
            return folder;
    }
    return nullptr;
}

#define REQUIRE_ATTRIBUTES(folder)                                                                 \
    if (!(folder))                                                                                 \
    GTEST_SKIP() << "no folder here takes ACLs and user attributes, or setfacl and setfattr "      \
                    "(packages acl and attr) are missing"

// Device nodes and other owners need root; the suite runs as root here and
// in CI.
#define REQUIRE_ROOT()                                                                             \
    if (::geteuid() != 0)                                                                          \
    GTEST_SKIP() << "needs root: mknod and chown"

TEST(WholeFile, ReplacesTheFileWithTheUsualModeAndNothingBeside) {
    const TemporaryFolder folder;
    const std::string path = folder.file("curve.svg");
    writeOutputFile(path, "first, and longer");
    writeOutputFile(path, "second");
    EXPECT_EQ(contentsOf(path), "second");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"curve.svg"});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(statusOf(path).st_mode & 0777, 0666 & ~mask);
}

TEST(WholeFile, AFailureLeavesWhatWasThere) {
    const TemporaryFolder folder;
    const std::string path = folder.file("curve.svg");
    writeOutputFile(path, "kept");
    // A file in place of the folder: nothing can be made there.
    EXPECT_THROW(writeOutputFile(folder.file("curve.svg/inside"), "lost"), FileNotWritten);
    EXPECT_EQ(contentsOf(path), "kept");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"curve.svg"});
}

TEST(WholeFile, AReplacedFileKeepsItsModeAndOwner) {
    REQUIRE_ROOT();
    // Each differing alone, then both.
    const struct {
        uid_t owner;
        gid_t group;
    } owners[] = {{nobody, 0}, {0, someGroup}, {someoneElse, someGroup}};
    for (const auto& owner : owners) {
        SCOPED_TRACE(std::to_string(owner.owner) + ":" + std::to_string(owner.group));
        const TemporaryFolder folder;
        const std::string path = folder.file("private.svg");
        put(path, "old", 0600);
        ASSERT_EQ(::chown(path.c_str(), owner.owner, owner.group), 0);
        const ino_t before = statusOf(path).st_ino;
        writeOutputFile(path, "new");
        const struct stat after = statusOf(path);
        EXPECT_EQ(contentsOf(path), "new");
        EXPECT_EQ(after.st_mode & 07777, 0600u);
        EXPECT_EQ(after.st_uid, owner.owner);
        EXPECT_EQ(after.st_gid, owner.group);
        EXPECT_NE(after.st_ino, before) << "replaced whole, not written in place";
        EXPECT_EQ(folder.names(), std::vector<std::string>{"private.svg"});
    }
}

// The set-ID bits as ">" leaves them for the same user: root keeps them;
// a write by anyone else clears set-user-ID, and set-group-ID where the
// group may execute the file. Each case beside a file written as ">"
// writes it.
TEST(WholeFile, SetIdBitsAreLeftAsAWriteByTheSameUserLeavesThem) {
    REQUIRE_ROOT();
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t writer;
        bool whole; // replaced, not written in place
    } cases[] = {
        {"root, its own file", 0, 0, 04755, 0, true},
        {"root, another's file", someoneElse, someGroup, 06755, 0, true},
        {"the owner, set-user-ID", nobody, nobody, 04755, nobody, true},
        {"the owner, set-group-ID", nobody, nobody, 02755, nobody, true},
        {"the owner, set-group-ID, group not executing", nobody, nobody, 02745, nobody, true},
        // The new file could not have the old one's group, or its owner:
        // written in place.
        {"the owner outside the group, set-group-ID", nobody, 0, 02745, nobody, false},
        {"another user", 0, 0, 06777, nobody, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const TemporaryFolder folder;
        ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
        const std::string shellWritten = folder.file("shell.svg");
        const std::string ours = folder.file("ours.svg");
        for (const std::string& path : {shellWritten, ours}) {
            put(path, "old");
            ASSERT_EQ(::chown(path.c_str(), test.owner, test.group), 0);
            ASSERT_EQ(::chmod(path.c_str(), test.mode), 0);
        }
        const ino_t before = statusOf(ours).st_ino;
        const int status = asUser(test.writer, [&] {
            const int fd = ::open(shellWritten.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0 || ::write(fd, "new", 3) != 3 || ::close(fd) != 0)
                return 3;
            return writeChecked(ours, "new");
        });
        ASSERT_EQ(status, 0) << "1 or 2 refused, 3 not written by the shell's way";
        EXPECT_EQ(statusOf(ours).st_mode & 07777, statusOf(shellWritten).st_mode & 07777);
        EXPECT_EQ(statusOf(ours).st_uid, test.owner);
        EXPECT_EQ(statusOf(ours).st_gid, test.group);
        EXPECT_EQ(statusOf(ours).st_ino != before, test.whole);
        EXPECT_EQ(contentsOf(ours), "new");
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"ours.svg", "shell.svg"}));
    }
}

// What ">" keeps, the replacement keeps: the ACL (the group gains no
// write from its mask), user attributes, an empty one among them, and no
// ACL where there was none, though the folder gives new files one.
TEST(WholeFile, AReplacedFileKeepsItsAclAndExtendedAttributes) {
    const auto base = folderWithAttributes();
    REQUIRE_ATTRIBUTES(base);
    const struct {
        const char* what;
        const char* folderSetUp;
        const char* fileSetUp;
        std::vector<std::string> attributes; // what the set-up gave it
    } cases[] = {
        {"an ACL and a note",
         ":",
         "chmod 0640 \"$F\" && setfacl -m u:nobody:rw \"$F\" && "
         "setfattr -n user.note -v 'kept, please' \"$F\"",
         {"system.posix_acl_access", "user.note"}},
        {"none under a default ACL", "setfacl -d -m u:nobody:rw \"$D\"", "chmod 0604 \"$F\"", {}},
        {"its own ACL under another default one, an empty attribute",
         "setfacl -d -m u:nobody:r \"$D\"",
         "setfacl -b \"$F\" && setfacl -m u:4321:rwx,g::-,o::- \"$F\" && setfattr -n user.empty "
         "\"$F\"",
         {"system.posix_acl_access", "user.empty"}},
    };
    int number = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string folder = base->file(std::to_string(++number));
        const std::string path = folder + "/pic.svg";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        put(path, "old");
        ASSERT_TRUE(shell(test.folderSetUp, folder, path));
        ASSERT_TRUE(shell(test.fileSetUp, folder, path));
        const Identity before = identityOf(path);
        // Those the set-up gave: a security module may add its own.
        std::vector<std::string> names;
        for (const auto& attribute : before.attributes)
            if (attribute.first.rfind("security.", 0) != 0)
                names.push_back(attribute.first);
        ASSERT_EQ(names, test.attributes) << before;
        const ino_t inode = statusOf(path).st_ino;

        writeOutputFile(path, "new");
        EXPECT_EQ(identityOf(path), before);
        EXPECT_EQ(contentsOf(path), "new");
        EXPECT_NE(statusOf(path).st_ino, inode) << "replaced whole, not written in place";
        EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "pic.svg");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// An attribute the writer may not read (user attributes need the right to
// read the file) cannot go to a new file: the file is written in place and
// keeps it, as under ">".
TEST(WholeFile, AnAttributeThatCannotBeCopiedHasTheFileWrittenInPlace) {
    REQUIRE_ROOT();
    const auto folder = folderWithAttributes();
    REQUIRE_ATTRIBUTES(folder);
    ASSERT_EQ(::chmod(folder->path().c_str(), 0777), 0);
    const std::string path = folder->file("pic.svg");
    put(path, "old", 0220);
    ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
    ASSERT_TRUE(shell("setfattr -n user.note -v kept \"$F\"", "", path));
    const Identity before = identityOf(path);
    const ino_t inode = statusOf(path).st_ino;
    EXPECT_EQ(asUser(nobody, [&] { return writeChecked(path, "new"); }), 0);
    EXPECT_EQ(identityOf(path), before);
    EXPECT_EQ(statusOf(path).st_ino, inode);
    EXPECT_EQ(contentsOf(path), "new");
    EXPECT_EQ(folder->names(), std::vector<std::string>{"pic.svg"});
}

// A new file gets what the shell's ">" gives one in the same folder: under
// a default ACL the umask does not apply, and the ACL's mask is what the
// mode 0666 allows of it.
TEST(WholeFile, ANewFileGetsWhatTheShellGivesOne) {
    const auto base = folderWithAttributes();
    REQUIRE_ATTRIBUTES(base);
    const struct {
        const char* folderSetUp;
        mode_t umask;
    } cases[] = {
        {"setfacl -d -m u:nobody:rw \"$D\"", 022},
        {"setfacl -d -m u:nobody:rwx,g::rwx,o::rx \"$D\"", 077},
        {":", 027},
    };
    int number = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.folderSetUp);
        const std::string folder = base->file(std::to_string(++number));
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_TRUE(shell(test.folderSetUp, folder));
        const mode_t before = ::umask(test.umask);
        const bool madeByTheShell = shell(": >\"$F\"", folder, folder + "/shell.svg");
        const int status = writeChecked(folder + "/ours.svg", "new");
        ::umask(before);
        ASSERT_TRUE(madeByTheShell);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(identityOf(folder + "/ours.svg"), identityOf(folder + "/shell.svg"));
        EXPECT_EQ(contentsOf(folder + "/ours.svg"), "new");
    }
}

// A write that fails half-way (here at a limit on the size of a file)
// leaves the old file, and no other beside it.
TEST(WholeFile, AFailedWriteLeavesTheOldFileAndNoOther) {
    const TemporaryFolder folder;
    const std::string path = folder.file("pic.svg");
    put(path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As the program has it: the write fails instead of ending it.
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit { 4096, 4096 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        ::_exit(writeChecked(path, std::string(3 * 4096, 'x'),
                             "cannot write '" + path + "': File too large"));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
        << "0 written, 1 refused, 2 another message: " << status;
    EXPECT_EQ(contentsOf(path), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pic.svg"});
}

TEST(WholeFile, ADeviceIsWrittenInPlaceAndKeepsBeingOne) {
    REQUIRE_ROOT();
    const TemporaryFolder folder;
    // Copies of /dev/null and /dev/full: the same numbers, a private node.
    const std::string null = folder.file("null");
    const std::string full = folder.file("full");
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    writeOutputFile(null, "picture");
    try {
        writeOutputFile(full, "picture");
        ADD_FAILURE() << "a full device took the picture";
    } catch (const FileNotWritten& error) {
        EXPECT_EQ(error.message, "cannot write '" + full + "': No space left on device");
    }
    for (const std::string& node : {null, full}) {
        const struct stat status = statusOf(node);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << node;
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"full", "null"}));
}

TEST(WholeFile, AFifoIsWrittenInPlaceToItsReader) {
    const TemporaryFolder folder;
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = contentsOf(fifo); });
    writeOutputFile(fifo, "picture");
    reader.join();
    EXPECT_EQ(read, "picture");
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"fifo"});
}

TEST(WholeFile, ASymlinkIsFollowedAndItsTargetReplacedInItsOwnFolder) {
    const TemporaryFolder folder;
    ASSERT_EQ(::mkdir(folder.file("real").c_str(), 0755), 0);
    put(folder.file("real/curve.svg"), "old", 0640);
    ASSERT_EQ(::symlink("real/curve.svg", folder.file("link").c_str()), 0);
    writeOutputFile(folder.file("link"), "new");
    EXPECT_TRUE(S_ISLNK(statusOf(folder.file("link")).st_mode));
    EXPECT_EQ(contentsOf(folder.file("real/curve.svg")), "new");
    EXPECT_EQ(statusOf(folder.file("real/curve.svg")).st_mode & 0777, 0640u);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"link", "real"}));

    // One that points nowhere yet: the file it names is made, as ">" makes it.
    ASSERT_EQ(::symlink("real/later.svg", folder.file("ahead").c_str()), 0);
    writeOutputFile(folder.file("ahead"), "made");
    EXPECT_TRUE(S_ISLNK(statusOf(folder.file("ahead")).st_mode));
    EXPECT_EQ(contentsOf(folder.file("real/later.svg")), "made");
}

TEST(WholeFile, HardLinkedNamesStayOneFile) {
    const TemporaryFolder folder;
    // Longer than the new text: none of it may be left at the end.
    put(folder.file("one"), "old, and longer");
    ASSERT_EQ(::link(folder.file("one").c_str(), folder.file("two").c_str()), 0);
    writeOutputFile(folder.file("one"), "new");
    EXPECT_EQ(contentsOf(folder.file("two")), "new");
    EXPECT_EQ(statusOf(folder.file("one")).st_nlink, 2u);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"one", "two"}));
}

TEST(WholeFile, ANameAtTheFileSystemsLimitStillGetsItsTemporaryFile) {
    const TemporaryFolder folder;
    // 254 bytes: one below the usual limit, no room for a suffix.
    const std::string name(254, 'n');
    writeOutputFile(folder.file(name), "first");
    writeOutputFile(folder.file(name), "second");
    EXPECT_EQ(contentsOf(folder.file(name)), "second");
    EXPECT_EQ(folder.names(), std::vector<std::string>{name});
}

// A read-only file: ">" writes it for root, and refuses it to anyone else.
TEST(WholeFile, AReadOnlyFileIsRefusedAsTheShellWouldRefuseIt) {
    REQUIRE_ROOT();
    const TemporaryFolder folder;
    const std::string path = folder.file("kept.svg");
    put(path, "old", 0444);
    // The folder lets anyone make files: only the file's mode refuses.
    ASSERT_EQ(::chmod(folder.file("").c_str(), 0777), 0);
    ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 2;
        if (::setgid(nobody) == 0 && ::setuid(nobody) == 0) {
            try {
                writeOutputFile(path, "new");
                status = 1;
            } catch (const FileNotWritten& error) {
                status = error.message == "cannot write '" + path + "': Permission denied" ? 0 : 3;
            }
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "0 refused, 1 written, 2 not made nobody, 3 another message: " << status;
    EXPECT_EQ(contentsOf(path), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.svg"});

    writeOutputFile(path, "new");
    EXPECT_EQ(contentsOf(path), "new");
    EXPECT_EQ(statusOf(path).st_mode & 07777, 0444u);
}

TEST(WholeFile, StandardOutputByDashOrByItsOwnName) {
    EXPECT_TRUE(namesStandardOutput("-"));
    EXPECT_TRUE(namesStandardOutput("/proc/self/fd/1"));
    const TemporaryFolder folder;
    put(folder.file("other"), "");
    EXPECT_FALSE(namesStandardOutput(folder.file("other")));
    EXPECT_FALSE(namesStandardOutput(folder.file("missing")));
}

// The same inode number on two file systems is two files: the roots of
// mounted file systems often share theirs (1 or 2).
TEST(WholeFile, StandardOutputIsTheSameFileNotTheSameInodeNumber) {
    std::ifstream mounts("/proc/self/mounts");
    std::map<ino_t, std::pair<std::string, dev_t>> seen;
    std::string one, other;
    for (std::string line; other.empty() && std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        struct stat status {};
        if (point.find('\\') != std::string::npos || ::stat(point.c_str(), &status) != 0)
            continue;
        const auto [at, added] = seen.emplace(status.st_ino, std::make_pair(point, status.st_dev));
        if (!added && at->second.second != status.st_dev) {
            one = at->second.first;
            other = point;
        }
    }
    if (other.empty())
        GTEST_SKIP() << "no two mounted file systems here share an inode number";
    SCOPED_TRACE(one + " and " + other);
    const int folder = ::open(one.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const int output = ::dup(STDOUT_FILENO);
    ASSERT_GE(output, 0);
    ASSERT_EQ(::dup2(folder, STDOUT_FILENO), STDOUT_FILENO);
    // Told after standard output is back: a failure is printed there.
    const bool itself = namesStandardOutput(one);
    const bool another = namesStandardOutput(other);
    ::dup2(output, STDOUT_FILENO);
    ::close(output);
    ::close(folder);
    EXPECT_TRUE(itself);
    EXPECT_FALSE(another);
}

} // namespace
