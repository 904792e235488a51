#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// A byte goes out as it is only when it is printable ASCII (32 to 126);
// anything else could be a control code. Where the output is plain text
// (a transcript, a message, a terminal without UTF-8) such a byte shows as
// "?".
namespace printable {

constexpr bool isPrintable(unsigned char byte) {
    return byte >= 32 && byte <= 126;
}

constexpr char orMark(char c) {
    return isPrintable(static_cast<unsigned char>(c)) ? c : '?';
}

inline void appendMarked(std::string& out, std::string_view text) {
    for (const char c : text)
        out += orMark(c);
}

// A back end's span nearly always is all printable, so it is copied in
// pieces of a register's width and checked on the way; a caller redoes a
// span that is not, byte by byte.

// Eight bytes are all printable when none has its top bit set, none is
// below 32 (subtracting 32 would set it) and none is 127 (adding 1 would).
// A borrow or carry into the next byte only starts at a byte that already
// fails, so it cannot hide one.
inline bool copy8(const char* from, char* to) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
    return (((word - 32 * ones) | (word + ones) | word) & tops) == 0;
}

// Copies `size` bytes; true when all of them are printable. A last,
// overlapping piece covers the rest, as its bytes come out the same either
// way.
inline bool copyIfPrintable(const char* from, char* to, std::size_t size) {
    bool printable = true;
#ifdef __SSE2__
    // The least and the greatest byte of each lane are kept on the way, and
    // tested once at the end: the span is printable when the least is 32 or
    // more and the greatest 126 or less.
    if (size >= 16) {
        __m128i least = _mm_set1_epi8(-1);
        __m128i greatest = _mm_setzero_si128();
        const auto piece = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
            least = _mm_min_epu8(least, bytes);
            greatest = _mm_max_epu8(greatest, bytes);
        };
        for (std::size_t i = 0; i + 16 <= size; i += 16)
            piece(i);
        piece(size - 16);
        const __m128i lowEnough =
            _mm_cmpeq_epi8(_mm_min_epu8(greatest, _mm_set1_epi8(126)), greatest);
        const __m128i highEnough = _mm_cmpeq_epi8(_mm_max_epu8(least, _mm_set1_epi8(32)), least);
        return _mm_movemask_epi8(_mm_and_si128(lowEnough, highEnough)) == 0xFFFF;
    }
#endif
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 <= size; i += 8)
            printable &= copy8(from + i, to + i);
        return printable & copy8(from + size - 8, to + size - 8);
    }
    for (std::size_t i = 0; i < size; ++i) {
        to[i] = from[i];
        printable &= isPrintable(static_cast<unsigned char>(from[i]));
    }
    return printable;
}

} // namespace printable
