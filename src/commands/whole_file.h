#pragma once

#include <string>
#include <string_view>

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
//   whole_file.cpp).
void writeOutputFile(const std::string& path, std::string_view contents);
