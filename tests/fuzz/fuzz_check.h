#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken property ends the run the way a sanitizer finding does, so
// libFuzzer keeps the input that caused it; the message says which.
inline void require(bool holds, std::string_view what) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}
