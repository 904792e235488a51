#include "commands/frame_timer.h"

#include "commands/rounded_quotient.h"
#include "console/exact_integer.h"
#include "model/design.h"

#include <cmath>
#include <cstdint>

namespace {

using Exact = __int128;

constexpr long timerCounts = 65'536; // a 16-bit timer's period at its longest
constexpr std::int64_t picosecondsPerSecond = 1'000'000'000'000;
constexpr int ppmPerUnit = 1'000'000;
constexpr int secondsPerDay = 86'400;

// Picoseconds of one machine cycle, times the crystal's hertz.
constexpr Exact cycleTimesHertz = Exact{design::periodsPerMachineCycle} * picosecondsPerSecond;

// The frame and the real frame, both times the crystal's hertz in
// picoseconds: n = nominal / cycleTimesHertz, k x c = real / cycleTimesHertz.
struct ScaledFrames {
    Exact nominal;
    Exact real;
};

ScaledFrames scaledFrames(const FrameTimer& timer) {
    return {Exact{timer.hertz} * timer.frame.picoseconds,
            cycleTimesHertz * timer.interruptsPerFrame * timer.countsPerInterrupt};
}

ExactInteger exactOf(Exact value) {
    const auto magnitude = static_cast<unsigned __int128>(value);
    return ExactInteger(static_cast<std::uint64_t>(magnitude),
                        static_cast<std::uint64_t>(magnitude >> 64));
}

} // namespace

FrameTimer frameTimer(long hertz, FrameLength frame) {
    FrameTimer timer{hertz, frame, 0, 0, 0, 0, 0, 0, 0};
    const Exact nominal = Exact{hertz} * frame.picoseconds;
    timer.countsPerFrame = roundedQuotient(nominal, cycleTimesHertz);

    const Exact longest = cycleTimesHertz * timerCounts;
    const Exact interrupts = (nominal + longest - 1) / longest;
    timer.interruptsPerFrame = static_cast<long>(interrupts);

    const Exact perInterrupt = cycleTimesHertz * interrupts;
    Exact counts = nominal / perInterrupt;
    if (2 * (nominal - counts * perInterrupt) > perInterrupt)
        ++counts;
    timer.countsPerInterrupt = counts < 1 ? 1 : static_cast<long>(counts);
    timer.reload = timerCounts - timer.countsPerInterrupt;

    const ScaledFrames scaled = scaledFrames(timer);
    timer.realFrameMilliseconds =
        roundedQuotient(scaled.real, Exact{hertz} * picosecondsPerMillisecond);
    const Exact over = scaled.real - scaled.nominal;
    timer.errorPpm = roundedQuotient(over * ppmPerUnit, scaled.nominal);
    timer.driftSecondsPerDay = roundedQuotient(over * secondsPerDay, scaled.nominal);
    return timer;
}

bool withinFrameError(const FrameTimer& timer, SingleReal ppm) {
    const ScaledFrames scaled = scaledFrames(timer);
    const Exact over = scaled.real - scaled.nominal;
    // Any tolerance holds no error, none holds an error; and a zero must not
    // be shifted or multiplied, which would give it limbs of zeros that the
    // comparison does not expect.
    if (ppm < 0)
        return false;
    if (over == 0 || ppm == 0)
        return over == 0;
    // |real - nominal| x 10^6 <= ppm x nominal, with ppm = whole x 2^scale.
    int exponent = 0;
    const float fraction = std::frexp(ppm, &exponent);
    constexpr int singleSignificandBits = 24;
    const auto whole = static_cast<std::uint32_t>(std::ldexp(fraction, singleSignificandBits));
    const int scale = exponent - singleSignificandBits;

    ExactInteger error = exactOf(over < 0 ? -over : over);
    error.multiplyBy(ppmPerUnit);
    ExactInteger allowed = exactOf(scaled.nominal);
    allowed.multiplyBy(whole);
    if (scale >= 0)
        allowed.shiftLeft(scale);
    else
        error.shiftLeft(-scale);
    return compare(error, allowed) <= 0;
}
