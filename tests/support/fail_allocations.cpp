// Loaded into the program with LD_PRELOAD by a test: once the program has
// asked for memory KMITOCET_ALLOCATIONS_GRANTED times, every later request
// fails as when the memory is gone, so that a test can see what the program
// does when it runs out at each of the points where it asks for more.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {

bool counting = false;
bool read = false;
unsigned long granted = 0;

// getenv does not allocate, so it can be asked here at the first request.
bool refused() {
    if (!read) {
        read = true;
        const char* text = std::getenv("KMITOCET_ALLOCATIONS_GRANTED");
        counting = text != nullptr;
        if (counting)
            granted = std::strtoul(text, nullptr, 10);
    }
    if (!counting)
        return false;
    if (granted == 0) {
        errno = ENOMEM;
        return true;
    }
    --granted;
    return false;
}

} // namespace

extern "C" void* malloc(std::size_t size) {
    return refused() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    return refused() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
    return refused() ? nullptr : __libc_realloc(block, size);
}
