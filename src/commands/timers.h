#pragma once

#include "console/number_reader.h"
#include "runtime/extended_real.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The 8051's timers as a design uses them: timer 1 as the UART's clock,
// and timer 0 as the clock of the fixed time frame, with the frame itself
// as the command line gives it.

// ---- The frame --------------------------------------------------------------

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

// The frame as written, exactly: whole milliseconds and the picoseconds'
// digits after the point, "10", "0.125".
std::string frameMilliseconds(FrameLength frame);

// ---- Tolerances -------------------------------------------------------------

// A tolerance is held as the number reader writes it down, 0.d1 d2 ... dn x
// 10^exponent with its first digits kept, so a figure exactly at it meets
// it: 22.88 % or 2.56 ppm have no binary value, and a single's rounding
// would put the edge a hair inside. The kept digits are the bound; a caller
// that takes a tolerance exactly refuses one with more digits that are not
// 0 (restZero false). None is within a negative tolerance.

// A whole number of at most WrittenDecimal::keptDigits digits as the reader
// writes it down, for a tolerance not typed.
constexpr WrittenDecimal writtenWhole(std::uint64_t value) {
    WrittenDecimal written;
    for (std::uint64_t rest = value; rest != 0; rest /= 10)
        ++written.exponent;
    while (value != 0 && value % 10 == 0)
        value /= 10;
    written.leading = value;
    for (std::uint64_t rest = value; rest != 0; rest /= 10)
        ++written.leadingDigits;
    return written;
}

// ---- The UART ---------------------------------------------------------------

// Timer 1 in mode 2 as the UART's clock: baud = f / (12 x 32 x (256 - TH1))
// x 2^SMOD, with TH1 an integer from 0 to 255 and SMOD 0 or 1.
struct UartSetting {
    long hertz; // the crystal's
    long baud;  // the rate asked for, or the standard rate it stands for
    int smod;
    int th1;
    ExtendedReal errorPercent; // (rate made - baud) / baud x 100
    ExtendedReal rateMade;     // baud
};

// The error a designer accepts unless told otherwise, and the one within
// which a standard rate counts as made.
inline constexpr int defaultBaudErrorPercent = 1;

// The fastest of the standard rates 300, 600, 1200, 2400, 4800, 9600, 19200,
// 38400, 57600 and 115200 baud that a crystal of `hertz` makes within 1 %,
// with the setting nearest to it; SMOD 0 where both serve as well. None when
// no rate comes within 1 %.
std::optional<UartSetting> fastestUartRate(long hertz);

// Of all 512 settings, the one whose rate comes nearest to `baud` (1 to
// 10^9), however far that is: TH1 = 0 for a rate below what the crystal can
// divide down to, TH1 = 255 with SMOD 1 for one above its fastest; SMOD 0
// where both serve exactly as well. Nearness is weighed on the exact
// errors and each figure is rounded once from them.
UartSetting uartSettingFor(long hertz, long baud);

// The slowest rate a crystal makes, TH1 = 0 with SMOD 0, is exactly its
// hertz / slowestRateDivisor baud.
inline constexpr long slowestRateDivisor = 12 * 32 * 256;

// Whether the rate asked lies below the slowest the crystal makes, so that
// the setting is that slowest one and still too fast.
bool belowSlowestRate(const UartSetting& setting);

// Whether the setting's exact error is within `percent` either way: the
// tolerance as written, or a single at its binary value.
bool withinBaudError(const UartSetting& setting, const WrittenDecimal& percent);
bool withinBaudError(const UartSetting& setting, SingleReal percent);

// ---- The frame timer --------------------------------------------------------

// Timer 0 as the clock of the fixed time frame, counting machine cycles (12
// crystal periods) up from its reload and interrupting on the overflow, so
// one interrupt takes c counts, and the frame is k interrupts.
enum class FrameTimerMode {
    // Mode 1: 16 bits, counting up from TH0:TL0 = 65,536 - c past 65,535,
    // and reloaded by the interrupt routine.
    reloadedInInterrupt,
    // Mode 2: TL0's 8 bits, counting up to 255 and reloaded at once from
    // TH0 = 256 - c by the timer itself, so no delay is added to a period.
    autoReload,
};

// Of the interrupt counts k from the fewest with n / k at most the timer's
// longest period (65,536 counts, or 256) up to twice that, with any c up to
// that period, the k x c nearest to n: of equally near, the fewer
// interrupts, then the fewer counts.
struct FrameTimer {
    long hertz;
    FrameLength frame;
    FrameTimerMode mode;
    ExtendedReal countsPerFrame;        // n = f x T / 12, exact before its rounding
    long interruptsPerFrame;            // k
    long countsPerInterrupt;            // c
    long reload;                        // 65,536 - c for TH0:TL0, or 256 - c for TH0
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

// The timer for a crystal of `hertz` (at least 1) and the frame; in mode 1
// the work grows with the fewest interrupts, a few hundred for the longest
// frame at 24 MHz. Counts equally near, n / k halfway between two, give the
// smaller: in mode 1 the reload is written late in the interrupt, so each
// period runs a few cycles over its count, and the shorter count is the one
// that delay brings nearer. A count below half a cycle becomes 1, the
// shortest the timer makes. Every figure is worked exactly in integers and
// rounded once.
FrameTimer frameTimer(long hertz, FrameLength frame,
                      FrameTimerMode mode = FrameTimerMode::reloadedInInterrupt);

// Whether the frame's exact error is within `ppm` either way: the tolerance
// as written, or a single at its binary value.
bool withinFrameError(const FrameTimer& timer, const WrittenDecimal& ppm);
bool withinFrameError(const FrameTimer& timer, SingleReal ppm);
