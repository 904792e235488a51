#pragma once

#include <string>
#include <string_view>

// A file that could not be written, and why, in one line.
struct FileNotWritten {
    std::string message;
};

// Writes `contents` as the file at `path`, replacing any file there, or
// leaves everything as it was and throws FileNotWritten: a reader never
// sees a half-written file, and a failure leaves none behind.
void writeWholeFile(const std::string& path, std::string_view contents);
