#pragma once

#include "console/output_sink.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// The bytes a back end gathers for its sink. A run appends a few bytes at a
// time a hundred thousand times over, so an append is a bounds check and a
// copy; the room is set up front and grows only for an unusually long
// stretch between two sends.
class ByteBuffer {
public:
    // The room is not cleared: only what extend() handed out is ever read,
    // and clearing it would touch every page of it at start-up.
    explicit ByteBuffer(std::size_t capacity) : bytes_(new char[capacity]), capacity_(capacity) {}

    // Room for `count` more bytes at the end; the caller fills all of it.
    char* extend(std::size_t count) {
        if (capacity_ - size_ < count)
            grow(count);
        char* const at = bytes_.get() + size_;
        size_ += count;
        return at;
    }
    void append(std::string_view bytes) {
        if (!bytes.empty())
            std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
    }
    void push(char byte) { *extend(1) = byte; }
    // Takes back the last `count` bytes.
    void shrinkBy(std::size_t count) { size_ -= count; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_.get(), size_}; }
    void clear() { size_ = 0; }

private:
    void grow(std::size_t count) {
        const std::size_t capacity = std::max(2 * capacity_, size_ + count);
        std::unique_ptr<char[]> bytes(new char[capacity]);
        std::memcpy(bytes.get(), bytes_.get(), size_);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// A back end sends a long search in batches of about this size, each ending
// at a line boundary, rather than all at the end: it is seen as it runs,
// and a closed pipe is noticed.
inline constexpr std::size_t flushThreshold = 16 * 1024;

// As for a string: what could not be written is dropped all the same.
inline void sendAndClear(OutputSink& sink, ByteBuffer& pending) {
    if (pending.empty())
        return;
    try {
        sink.write(pending.view());
    } catch (...) {
        pending.clear();
        throw;
    }
    pending.clear();
}
