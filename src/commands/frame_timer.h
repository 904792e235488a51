#pragma once

#include "commands/frame_length.h"
#include "runtime/extended_real.h"

// Timer 0 in mode 1, reloaded in its interrupt, as the clock of the fixed
// time frame: it counts machine cycles (12 crystal periods) up from the
// reload TH0:TL0 and interrupts on the overflow past 65,535, so one
// interrupt takes c = 65,536 - reload counts, and the frame is k interrupts.
struct FrameTimer {
    long hertz;
    FrameLength frame;
    ExtendedReal countsPerFrame;        // n = f x T / 12, exact before its rounding
    long interruptsPerFrame;            // k, the fewest with n / k at most 65,536
    long countsPerInterrupt;            // c, n / k to the nearest count
    long reload;                        // 65,536 - c
    ExtendedReal realFrameMilliseconds; // k x c x 12 / f
    ExtendedReal errorPpm;              // (real frame - frame) / frame x 10^6
    // (real frame - frame) / frame x 86,400 s: how much longer than a day
    // the frames of a day last (negative: shorter), what a clock that counts
    // frames loses in a day.
    ExtendedReal driftSecondsPerDay;
};

// The frame error a designer accepts unless told otherwise: about a
// crystal's own tolerance.
inline constexpr int defaultFrameErrorPpm = 50;

// The timer for a crystal of `hertz` (at least 1) and the frame. Counts
// equally near, n / k halfway between two, give the smaller: the reload is
// written late in the interrupt, so each period runs a few cycles over its
// count, and the shorter count is the one that delay brings nearer. A count
// below half a cycle becomes 1, the shortest the timer makes. Every figure
// is worked exactly in integers and rounded once.
FrameTimer frameTimer(long hertz, FrameLength frame);

// Whether the frame's exact error is within `ppm` either way (none is
// within a negative tolerance).
bool withinFrameError(const FrameTimer& timer, SingleReal ppm);
