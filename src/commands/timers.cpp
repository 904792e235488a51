#include "commands/timers.h"

#include "commands/command_runner.h"
#include "commands/figures.h"
#include "console/number_reader.h"
#include "model/design.h"
#include "runtime/integer_quotient.h"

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
    const auto [picoseconds, fraction] = written.wholeUnits(picosecondDigits);
    if (picoseconds < shortestFrame.picoseconds || picoseconds > longestFrame.picoseconds ||
        (picoseconds == longestFrame.picoseconds && fraction))
        throw outOfRange;
    if (fraction)
        throw UsageError{"the frame is held to a picosecond, 9 decimals of a millisecond: " +
                         quoted(argument)};
    return {picoseconds};
}

std::string frameMilliseconds(FrameLength frame) {
    return exactDecimal(frame.picoseconds, picosecondDigits);
}

// ---- Tolerances -------------------------------------------------------------

namespace {

using Exact = __int128;
using Wide = unsigned __int128;

// The decimal digits of a positive quotient of integers, from the first
// that is not 0: the quotient is 0.d1 d2 d3 ... x 10^exponent(). The
// denominator is below 2^124, so ten times a remainder stays below 2^128.
class QuotientDigits {
public:
    QuotientDigits(Wide numerator, Wide denominator)
        : remainder_(numerator % denominator), denominator_(denominator) {
        for (Wide whole = numerator / denominator; whole != 0; whole /= 10)
            whole_[wholeDigits_++] = static_cast<int>(whole % 10);
        exponent_ = wholeDigits_;
        if (wholeDigits_ == 0)
            for (; remainder_ * 10 < denominator_; --exponent_)
                remainder_ *= 10;
    }

    int exponent() const { return exponent_; }

    int next() {
        if (wholeDigits_ > 0)
            return whole_[--wholeDigits_];
        remainder_ *= 10;
        const auto digit = static_cast<int>(remainder_ / denominator_);
        remainder_ %= denominator_;
        return digit;
    }

    // Whether every digit not yet taken is 0.
    bool restZero() const {
        for (int i = 0; i < wholeDigits_; ++i)
            if (whole_[i] != 0)
                return false;
        return remainder_ == 0;
    }

private:
    static constexpr int mostWholeDigits = 39; // of a number below 2^128
    std::array<int, mostWholeDigits> whole_{}; // least significant first
    int wholeDigits_ = 0;                      // not yet taken
    int exponent_ = 0;
    Wide remainder_;
    Wide denominator_;
};

// Whether |numerator| / denominator is at most the bound as written, digit
// by digit: first the powers of ten they reach, then the digits in turn.
bool quotientWithin(Exact numerator, Exact denominator, const WrittenDecimal& bound) {
    if (bound.sign() < 0)
        return false;
    if (numerator == 0 || bound.sign() == 0)
        return numerator == 0;
    QuotientDigits quotient(static_cast<Wide>(numerator < 0 ? -numerator : numerator),
                            static_cast<Wide>(denominator));
    if (quotient.exponent() != bound.exponent)
        return quotient.exponent() < bound.exponent;
    std::uint64_t unit = 1;
    for (int i = 1; i < bound.leadingDigits; ++i)
        unit *= 10;
    for (; unit != 0; unit /= 10) {
        const int digit = quotient.next();
        const auto boundDigit = static_cast<int>(bound.leading / unit % 10);
        if (digit != boundDigit)
            return digit < boundDigit;
    }
    return quotient.restZero();
}

bool quotientWithin(Exact numerator, Exact denominator, SingleReal bound) {
    return quotientAtMost(numerator < 0 ? -numerator : numerator, denominator, bound);
}

} // namespace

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
constexpr int percent = 100;

// The error exactly, as a quotient: (rate made - baud) / baud = (f x 2^SMOD
// - baud x 384 x d) / (baud x 384 x d), with d = 256 - TH1.
struct UartError {
    Exact over;
    Exact made; // baud x 384 x d
};

UartError exactError(const UartSetting& setting) {
    const Exact periods = Exact{periodsPerBitAndCount} * (largestDivisor - setting.th1);
    const Exact asked = periods * setting.baud;
    return {Exact{setting.hertz} * (setting.smod == 1 ? 2 : 1) - asked, asked};
}

UartSetting settingFor(long hertz, long baud, int smod, int th1) {
    UartSetting setting{hertz, baud, smod, th1, 0, 0};
    const UartError error = exactError(setting);
    setting.errorPercent = roundedQuotient(error.over * percent, error.made);
    setting.rateMade = roundedQuotient(Exact{hertz} * (smod == 1 ? 2 : 1),
                                       Exact{periodsPerBitAndCount} * (largestDivisor - th1));
    return setting;
}

// Whether `left` comes strictly nearer to its rate than `right`, on the
// exact errors: |a| / b < |c| / d as |a| x d < |c| x b.
bool nearer(const UartSetting& left, const UartSetting& right) {
    const UartError a = exactError(left);
    const UartError b = exactError(right);
    const auto magnitude = [](Exact value) { return value < 0 ? -value : value; };
    return magnitude(a.over) * b.made < magnitude(b.over) * a.made;
}

// The rate made falls as the divisor 256 - TH1 grows, so the nearest
// setting has one of the two divisors either side of the exact one, or the
// end of the divisors' range that the exact one lies beyond.
UartSetting nearestSetting(long hertz, long baud) {
    std::optional<UartSetting> nearest;
    for (int smod = 0; smod <= 1; ++smod) {
        const Exact doubled = Exact{hertz} * (smod == 1 ? 2 : 1);
        const Exact below = doubled / (Exact{periodsPerBitAndCount} * baud);
        for (const Exact candidate : {below, below + 1}) {
            const Exact divisor = candidate < smallestDivisor
                                      ? smallestDivisor
                                      : (candidate > largestDivisor ? largestDivisor : candidate);
            const UartSetting setting =
                settingFor(hertz, baud, smod, static_cast<int>(largestDivisor - divisor));
            if (!nearest || nearer(setting, *nearest))
                nearest = setting;
        }
    }
    return *nearest;
}

} // namespace

std::optional<UartSetting> fastestUartRate(long hertz) {
    for (const long baud : fastestFirst) {
        const UartSetting setting = nearestSetting(hertz, baud);
        if (withinBaudError(setting, writtenWhole(defaultBaudErrorPercent)))
            return setting;
    }
    return std::nullopt;
}

UartSetting uartSettingFor(long hertz, long baud) {
    return nearestSetting(hertz, baud);
}

bool belowSlowestRate(const UartSetting& setting) {
    static_assert(slowestRateDivisor == periodsPerBitAndCount * largestDivisor);
    return setting.th1 == 0 && setting.smod == 0 &&
           Exact{setting.baud} * slowestRateDivisor < setting.hertz;
}

bool withinBaudError(const UartSetting& setting, const WrittenDecimal& percentAllowed) {
    const UartError error = exactError(setting);
    return quotientWithin(error.over * percent, error.made, percentAllowed);
}

bool withinBaudError(const UartSetting& setting, SingleReal percentAllowed) {
    const UartError error = exactError(setting);
    return quotientWithin(error.over * percent, error.made, percentAllowed);
}

// ---- The frame timer --------------------------------------------------------

namespace {

constexpr long sixteenBitCounts = 65'536; // mode 1's period at its longest
constexpr long eightBitCounts = 256;      // mode 2's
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

// The frame as k interrupts of c counts each.
struct Division {
    Exact interrupts;
    Exact counts;
};

Exact missOf(Exact nominal, const Division& division) {
    const Exact made = cycleTimesHertz * division.interrupts * division.counts;
    return made > nominal ? made - nominal : nominal - made;
}

// The fewest interrupts of at most `period` counts each that the frame
// takes. The search stops at twice the fewest, as each interrupt costs the
// routine's cycles and a designer pays at most twice the least for a
// nearer frame.
Exact fewestInterrupts(Exact nominal, long period) {
    const Exact longest = cycleTimesHertz * period;
    return (nominal + longest - 1) / longest;
}

// The whole number of `unit`s nearest to `nominal`, a tie to the fewer.
Exact nearestMultiple(Exact nominal, Exact unit) {
    Exact multiple = nominal / unit;
    if (2 * (nominal - multiple * unit) > unit)
        ++multiple;
    return multiple;
}

// Mode 1: for each interrupt count, the counts nearest to its share of the
// frame (at least the timer's one count), and of those the nearest frame.
// Of the counts that divide the frame among more interrupts, one may come
// nearer: 409,600 counts are 7 x 58,514.29, 2 short, but 8 x 51,200
// exactly.
Division sixteenBitDivision(Exact nominal) {
    const Exact fewest = fewestInterrupts(nominal, sixteenBitCounts);
    Division best{0, 0};
    Exact leastMiss = 0;
    for (Exact interrupts = fewest; interrupts <= 2 * fewest; ++interrupts) {
        const Exact counts = nearestMultiple(nominal, cycleTimesHertz * interrupts);
        const Division division{interrupts, counts < 1 ? 1 : counts};
        const Exact miss = missOf(nominal, division);
        if (interrupts == fewest || miss < leastMiss) {
            leastMiss = miss;
            best = division;
        }
    }
    return best;
}

// Mode 2: the same rule, found the other way round, as the interrupts may
// be tens of thousands where the counts are at most 256: for each count,
// the interrupts nearest to the frame within the range, and of those the
// nearest frame, the fewer interrupts, then the fewer counts, of equally
// near.
Division eightBitDivision(Exact nominal) {
    const Exact fewest = fewestInterrupts(nominal, eightBitCounts);
    Division best{0, 0};
    Exact leastMiss = 0;
    for (Exact counts = 1; counts <= eightBitCounts; ++counts) {
        const Exact nearest = nearestMultiple(nominal, cycleTimesHertz * counts);
        const Exact interrupts =
            nearest < fewest ? fewest : (nearest > 2 * fewest ? 2 * fewest : nearest);
        const Division division{interrupts, counts};
        const Exact miss = missOf(nominal, division);
        if (counts == 1 || miss < leastMiss ||
            (miss == leastMiss && interrupts < best.interrupts)) {
            leastMiss = miss;
            best = division;
        }
    }
    return best;
}

} // namespace

FrameTimer frameTimer(long hertz, FrameLength frame, FrameTimerMode mode) {
    FrameTimer timer{hertz, frame, mode, 0, 0, 0, 0, 0, 0, 0};
    const Exact nominal = Exact{hertz} * frame.picoseconds;
    timer.countsPerFrame = roundedQuotient(nominal, cycleTimesHertz);

    const bool autoReload = mode == FrameTimerMode::autoReload;
    const Division division = autoReload ? eightBitDivision(nominal) : sixteenBitDivision(nominal);
    timer.interruptsPerFrame = static_cast<long>(division.interrupts);
    timer.countsPerInterrupt = static_cast<long>(division.counts);
    timer.reload = (autoReload ? eightBitCounts : sixteenBitCounts) - timer.countsPerInterrupt;

    const ScaledFrames scaled = scaledFrames(timer);
    timer.realFrameMilliseconds =
        roundedQuotient(scaled.real, Exact{hertz} * picosecondsPerMillisecond);
    const Exact over = scaled.real - scaled.nominal;
    timer.errorPpm = roundedQuotient(over * ppmPerUnit, scaled.nominal);
    timer.driftSecondsPerDay = roundedQuotient(over * secondsPerDay, scaled.nominal);
    return timer;
}

// |real - nominal| / nominal x 10^6 against the tolerance.
bool withinFrameError(const FrameTimer& timer, const WrittenDecimal& ppm) {
    const ScaledFrames scaled = scaledFrames(timer);
    return quotientWithin((scaled.real - scaled.nominal) * ppmPerUnit, scaled.nominal, ppm);
}

bool withinFrameError(const FrameTimer& timer, SingleReal ppm) {
    const ScaledFrames scaled = scaledFrames(timer);
    return quotientWithin((scaled.real - scaled.nominal) * ppmPerUnit, scaled.nominal, ppm);
}
