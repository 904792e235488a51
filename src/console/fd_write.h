#pragma once

#include <string_view>

// Writes all of `bytes` to the descriptor, going on where a signal cut a
// write short. 0 once all is written, else the errno value that stopped it
// (EIO for a write that took nothing).
int writeAll(int fd, std::string_view bytes);
