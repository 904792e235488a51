#pragma once

#include <cstdint>
#include <string_view>

// The fixed time frame, held exactly as a whole number of picoseconds. A
// picosecond is a tenth of a millionth of the shortest frame, finer than
// any error in ppm that a designer weighs, and the longest frame, 10^13 ps,
// leaves a 64-bit integer room to spare; so every frame written with up to
// 9 decimals of a millisecond is held as written, and the timer's figures
// are worked from it in integers.
struct FrameLength {
    std::int64_t picoseconds;
};

inline constexpr std::int64_t picosecondsPerMillisecond = 1'000'000'000;
inline constexpr FrameLength shortestFrame{10'000'000};        // 0.01 ms
inline constexpr FrameLength longestFrame{10'000'000'000'000}; // 10 s

// The frame of an argument in milliseconds, in the syntax of every number
// on the command line, read digit by digit. Throws UsageError for an
// argument that is not wholly a number, lies outside the shortest and the
// longest frame, or has digits finer than a picosecond.
FrameLength readFrameLength(std::string_view argument);
