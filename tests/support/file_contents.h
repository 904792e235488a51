#pragma once

#include <fstream>
#include <iterator>
#include <string>

// A file's content byte for byte; empty where there is no file to read.
inline std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
