#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// The file a command writes its output to: written whole as a careful
// tool writes it (output_file.cpp), through a temporary file beside it
// that never outlives the run (temporary_file.cpp).

// A file that could not be written, and why, in one line.
struct FileNotWritten {
    std::string message;
};

// True for "-" and for a path that names this process's standard output
// itself (/dev/stdout, /proc/self/fd/1): the caller writes there instead.
bool namesStandardOutput(const std::string& path);

// Writes `contents` as the file at `path`, as the output option of a
// careful tool does, or throws FileNotWritten saying why:
// - a device, a FIFO or anything else not a regular file is opened and
//   written in place, as the shell's ">" writes it;
// - a symlink is followed, and what stands at its end decides;
// - a regular file, or a name not there yet, is replaced whole through a
//   file made beside it, so a reader never sees half of it. The new file
//   keeps what ">" keeps of the old one: its owner and group, its mode,
//   its ACL and other extended attributes, and its set-ID bits as a write
//   by this user leaves them; a new name gets the mode ">" would make.
//   A file the user may not write is refused as ">" would refuse it. When
//   the replacement could not be the same file to its other names, its
//   owner or its attributes, it is written in place instead (see
//   output_file.cpp).
void writeOutputFile(const std::string& path, std::string_view contents);

// The one file writeOutputFile makes beside another to take its place
// whole. While it exists, every signal that would end the process and is
// left at its default action first removes it, then ends the process as
// the signal would have.
namespace temporary_file {

// Makes FOLDER/NAME.XXXXXX, NAME shortened as far as the file system's
// limit on a name needs, and opens it for writing. It gets `mode` as open()
// gives it: less the umask, or under the folder's default ACL. The open
// descriptor, or -1 with errno set.
int make(const std::string& folder, const std::string& name, mode_t mode);

// Puts it in the place of `target` (0), or removes it (the errno value of
// the rename that failed).
int renameOver(const std::string& target);

// Removes it, if there is one.
void remove();

} // namespace temporary_file
