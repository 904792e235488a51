#include "commands/frame_timer.h"

#include "model/design.h"
#include "runtime/integer_quotient.h"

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
    // |real - nominal| / nominal x 10^6 <= ppm.
    return quotientAtMost((over < 0 ? -over : over) * ppmPerUnit, scaled.nominal, ppm);
}
