#include "commands/timers.h"

#include "commands/command_runner.h"
#include "console/number_reader.h"
#include "model/design.h"
#include "runtime/integer_quotient.h"
#include "runtime/real_arithmetic.h"

#include <array>
#include <cstdint>
#include <string>

// ---- The frame --------------------------------------------------------------

namespace {

constexpr int picosecondDigits = 9; // of a millisecond
constexpr int longestFrameDigits = 14;

} // namespace

FrameLength readFrameLength(std::string_view argument) {
    const DecimalRead number = readDecimalNumber(argument);
    if (number.length == 0 || number.length != argument.size())
        throw UsageError{"the frame is not a number: " + quoted(argument)};
    const WrittenDecimal& written = number.written;
    const UsageError outOfRange{"the frame must be from 0.01 ms to 10000 ms: " + quoted(argument)};
    // 0.d1 d2 ... x 10^digits picoseconds: at least 10^(digits - 1), below
    // 10^digits.
    const std::int64_t digits = written.exponent + picosecondDigits;
    if (written.sign() <= 0 || digits > longestFrameDigits || digits < 1)
        throw outOfRange;
    // The whole picoseconds, of at most 14 digits, and whether a fraction
    // of one is left.
    auto picoseconds = static_cast<std::int64_t>(written.leading);
    bool fraction = !written.restZero;
    for (std::int64_t scale = digits - written.leadingDigits; scale > 0; --scale)
        picoseconds *= 10;
    for (std::int64_t scale = digits - written.leadingDigits; scale < 0; ++scale) {
        fraction = fraction || picoseconds % 10 != 0;
        picoseconds /= 10;
    }
    if (picoseconds < shortestFrame.picoseconds || picoseconds > longestFrame.picoseconds ||
        (picoseconds == longestFrame.picoseconds && fraction))
        throw outOfRange;
    if (fraction)
        throw UsageError{"the frame is held to a picosecond, 9 decimals of a millisecond: " +
                         quoted(argument)};
    return {picoseconds};
}

// ---- The UART ---------------------------------------------------------------

namespace {

constexpr std::array<long, 10> fastestFirst{115200, 57600, 38400, 19200, 9600,
                                            4800,   2400,  1200,  600,   300};
// Timer 1 overflows in one bit time of the UART's variable-rate modes, and
// counts one a machine cycle: crystal periods a bit, for each count of the
// divisor 256 - TH1 (halved by SMOD).
constexpr int overflowsPerBit = 32;
constexpr int periodsPerBitAndCount = design::periodsPerMachineCycle * overflowsPerBit;

constexpr long smallestDivisor = 1;  // TH1 = 255
constexpr long largestDivisor = 256; // TH1 = 0, the 8-bit timer's whole period

ExtendedReal rateMade(long hertz, int smod, int th1) {
    const ExtendedReal divisor = multiply(periodsPerBitAndCount, subtract(largestDivisor, th1));
    return multiply(divide(hertz, divisor), smod == 1 ? 2 : 1);
}

UartSetting settingFor(long hertz, long baud, int smod, int th1) {
    const ExtendedReal made = rateMade(hertz, smod, th1);
    const ExtendedReal error = divide(subtract(made, baud), baud);
    return {baud, smod, th1, multiply(error, 100), made};
}

// The rate made falls as the divisor 256 - TH1 grows, so the nearest
// setting has one of the two divisors either side of the exact one, or the
// end of the divisors' range that the exact one lies beyond.
UartSetting nearestSetting(long hertz, long baud) {
    std::optional<UartSetting> nearest;
    for (int smod = 0; smod <= 1; ++smod) {
        const ExtendedReal exact =
            divide(multiply(hertz, smod == 1 ? 2 : 1), multiply(periodsPerBitAndCount, baud));
        const ExtendedReal below = floorOf(exact);
        for (const ExtendedReal candidate : {below, add(below, 1)}) {
            const ExtendedReal divisor =
                candidate < smallestDivisor
                    ? ExtendedReal(smallestDivisor)
                    : (candidate > largestDivisor ? ExtendedReal(largestDivisor) : candidate);
            const UartSetting setting = settingFor(
                hertz, baud, smod, static_cast<int>(largestDivisor - truncatedToInteger(divisor)));
            if (!nearest || absolute(setting.errorPercent) < absolute(nearest->errorPercent))
                nearest = setting;
        }
    }
    return *nearest;
}

} // namespace

std::optional<UartSetting> fastestUartRate(long hertz) {
    for (const long baud : fastestFirst) {
        const UartSetting setting = nearestSetting(hertz, baud);
        if (withinBaudError(setting, defaultBaudErrorPercent))
            return setting;
    }
    return std::nullopt;
}

UartSetting uartSettingFor(long hertz, long baud) {
    return nearestSetting(hertz, baud);
}

bool withinBaudError(const UartSetting& setting, ExtendedReal percent) {
    return absolute(setting.errorPercent) <= percent;
}

// ---- The frame timer --------------------------------------------------------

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

// The counts of each of `interrupts` periods nearest to the frame's share,
// a tie to the fewer, and at least the timer's one count.
Exact nearestCounts(Exact nominal, Exact interrupts) {
    const Exact perInterrupt = cycleTimesHertz * interrupts;
    Exact counts = nominal / perInterrupt;
    if (2 * (nominal - counts * perInterrupt) > perInterrupt)
        ++counts;
    return counts < 1 ? 1 : counts;
}

} // namespace

FrameTimer frameTimer(long hertz, FrameLength frame) {
    FrameTimer timer{hertz, frame, 0, 0, 0, 0, 0, 0, 0};
    const Exact nominal = Exact{hertz} * frame.picoseconds;
    timer.countsPerFrame = roundedQuotient(nominal, cycleTimesHertz);

    const Exact longest = cycleTimesHertz * timerCounts;
    const Exact fewest = (nominal + longest - 1) / longest;
    // Of the counts that divide the frame among more interrupts, one may
    // come nearer: 409,600 counts are 7 x 58,514.29, 2 short, but 8 x
    // 51,200 exactly. The search stops at twice the fewest, as each
    // interrupt costs the routine's cycles and a designer pays at most
    // twice the least for a nearer frame.
    Exact leastMiss = 0;
    for (Exact interrupts = fewest; interrupts <= 2 * fewest; ++interrupts) {
        const Exact counts = nearestCounts(nominal, interrupts);
        const Exact made = cycleTimesHertz * interrupts * counts;
        const Exact miss = made > nominal ? made - nominal : nominal - made;
        if (interrupts == fewest || miss < leastMiss) {
            leastMiss = miss;
            timer.interruptsPerFrame = static_cast<long>(interrupts);
            timer.countsPerInterrupt = static_cast<long>(counts);
        }
    }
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
