#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

// Whether a program of that name can be run from the PATH; an empty entry
// there is the current folder.
inline bool onPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}
