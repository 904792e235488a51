#include "commands/output_file.h"

#include "commands/command_options.h"
#include "console/fd_write.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    // Whole: the user needs all of a path to find the file.
    throw FileNotWritten{"cannot write " + quoted(path, path.size()) + ": " + std::strerror(error)};
}

// As ">" opens it: created if missing, emptied if a file; a FIFO waits for
// its reader, a device takes the bytes as it does.
void writeInPlace(const std::string& path, std::string_view contents) {
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        fail(path, errno);
    int error = writeAll(fd, contents);
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0)
        fail(path, error);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a symlink at `path` ends: the file the rename must replace, and the
// folder the temporary file must be made in.
std::string followed(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        fail(path, errno);
    return resolved;
}

// The names of the extended attributes of the file at `path` (with `path`
// empty, of the file open as `fd`); none where the file system keeps none.
// Nothing when they cannot be read.
std::optional<std::vector<std::string>> attributeNames(const std::string& path, int fd) {
    for (;;) {
        const ssize_t size =
            path.empty() ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0 && errno == ENOTSUP)
            return std::vector<std::string>();
        if (size < 0)
            return std::nullopt;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = path.empty() ? ::flistxattr(fd, list.data(), list.size())
                                         : ::listxattr(path.c_str(), list.data(), list.size());
        if (got >= 0) {
            // Each name ends with a 0 byte.
            std::vector<std::string> names;
            for (std::size_t at = 0; at < static_cast<std::size_t>(got);
                 at += names.back().size() + 1)
                names.emplace_back(list.c_str() + at);
            return names;
        }
        // ERANGE: one was added since the size was asked; ask again.
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// The value of the attribute `name` of the file at `path`, or nothing
// with errno set.
std::optional<std::string> attributeValue(const std::string& path, const std::string& name) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Gives the file open as `fd` the extended attributes of the file at
// `from`, the ACL (system.posix_acl_access) among them, and no others: one
// it took from the folder's default ACL goes. False where one cannot be
// read, set or removed.
bool copyAttributes(const std::string& from, int fd) {
    const auto wanted = attributeNames(from, -1);
    const auto had = attributeNames("", fd);
    if (!wanted || !had)
        return false;
    for (const std::string& name : *had)
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
            ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    for (const std::string& name : *wanted) {
        const std::optional<std::string> value = attributeValue(from, name);
        if (!value && errno == ENODATA) // removed since it was listed
            continue;
        if (!value || ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

// Makes the new file open as `fd` what the old one at `target` is to its
// users: its owner and group, its mode with the set-ID bits, its ACL and
// other extended attributes. False where it cannot be.
bool takeThePlaceOf(int fd, const std::string& target, const struct stat& old) {
    // The owner first: a change of owner may clear mode bits.
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0 && copyAttributes(target, fd);
}

enum class Replaced { Done, NotTheSame };

// Writes the temporary file and renames it over `target`. NotTheSame when
// the new file could not take the old one's place whole, or the folder
// takes no new file while the file itself may be written: then it is
// written in place, as ">" would.
Replaced replaceWhole(const std::string& shown, const std::string& target,
                      const std::optional<struct stat>& old, std::string_view contents) {
    // A new file gets what ">" would give it; one that replaces another is
    // its owner's alone until it is made like the old one.
    const int fd = temporary_file::make(folderOf(target), nameOf(target), old ? 0600 : 0666);
    if (fd < 0) {
        if (old && (errno == EACCES || errno == EPERM))
            return Replaced::NotTheSame;
        fail(shown, errno);
    }
    if (old && !takeThePlaceOf(fd, target, *old)) {
        ::close(fd);
        temporary_file::remove();
        return Replaced::NotTheSame;
    }
    // Written after its mode and attributes are set, so that the kernel
    // clears what a write by this user clears in the old file under ">":
    // the set-ID bits for a user without the privilege to keep them, and
    // the file capabilities.
    int error = writeAll(fd, contents);
    // On disk before it takes the old one's place, so that a crash leaves
    // the old file or the new one, never an empty one.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0) {
        temporary_file::remove();
        fail(shown, error);
    }
    error = temporary_file::renameOver(target);
    if (error != 0)
        fail(shown, error);
    return Replaced::Done;
}

} // namespace

bool namesStandardOutput(const std::string& path) {
    if (path == "-")
        return true;
    struct stat named {};
    struct stat output {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

void writeOutputFile(const std::string& path, std::string_view contents) {
    struct stat there {};
    if (::stat(path.c_str(), &there) != 0) {
        if (errno != ENOENT)
            fail(path, errno);
        struct stat link {};
        // A symlink to nothing yet: ">" makes the file it names.
        if (::lstat(path.c_str(), &link) == 0) {
            writeInPlace(path, contents);
            return;
        }
        replaceWhole(path, path, std::nullopt, contents);
        return;
    }
    // A second name of the file would keep the old text if this one were
    // replaced: written in place, the names stay one file, as cp and ">"
    // keep them. A reader may then see the file half-written; with other
    // names to it, that is the lesser harm.
    if (!S_ISREG(there.st_mode) || there.st_nlink > 1) {
        writeInPlace(path, contents);
        return;
    }
    // Whom ">" lets write the file: for root, any file on a writable file
    // system, whatever its mode.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        fail(path, errno);
    if (replaceWhole(path, followed(path), there, contents) == Replaced::NotTheSame)
        writeInPlace(path, contents);
}
