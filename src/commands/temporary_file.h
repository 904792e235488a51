#pragma once

#include <string>
#include <sys/types.h>

// The one file a command makes beside another to take its place whole. It
// never outlives the run: while it exists, every signal that would end the
// process and is left at its default action first removes it, then ends
// the process as the signal would have.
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
