#include "commands/frame_timer.h"

#include "commands/figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr std::int64_t millisecond = picosecondsPerMillisecond;

TEST(FrameTimer, ReloadsAndErrorsWorkedByHand) {
    struct Case {
        long hertz;
        std::int64_t picoseconds;
        const char* counts; // n = f x T / 12, as printed
        long interrupts;
        long countsPerInterrupt;
        long reload;
        const char* realFrame; // ms
        const char* errorPpm;
        const char* drift; // s a day
    };
    const Case cases[] = {
        // 16e6 x 0.01 / 12 = 13333.3 counts: 13333 make 159996000 / 16e6 =
        // 9.99975 ms, 25 ppm short, 25e-6 x 86400 = 2.16 s a day.
        {16000000, 10 * millisecond, "13333.33", 1, 13333, 0xCBEB, "9.99975", "-25", "-2.16"},
        {18432000, 10 * millisecond, "15360", 1, 15360, 0xC400, "10", "0", "0"},
        // 200000 counts: 4 interrupts of 50000, as 3 would need 66667.
        {24000000, 100 * millisecond, "200000", 4, 50000, 15536, "100", "0", "0"},
        // The longest frame: 2e7 counts, 306 interrupts (305 x 65536 is
        // 19988480), 2e7 / 306 = 65359.48 to 65359, so 306 x 65359 =
        // 19999854 counts, 146 short: -7.3 ppm, -.63072 s a day.
        {24000000, 10'000 * millisecond, "2E+7", 306, 65359, 177, "9999.927", "-7.3", "-.63072"},
        // The shortest: 1.536 counts to 2, 24 / 1.8432e6 s = 13.02083 us,
        // .464 / 1.536 = 30 % long.
        {1843200, millisecond / 100, "1.536", 1, 2, 65534, "1.302083E-2", "302083.3", "26100"},
        // Exactly 65536 counts: one interrupt from a reload of 0.
        {12000000, 65'536'000'000, "65536", 1, 65536, 0, "65.536", "0", "0"},
        // One count more needs two interrupts, 65537 / 2 = 32768.5 to
        // 32768: a tie takes the smaller count, one short of the frame,
        // 1e6 / 65537 ppm, 86400 / 65537 s a day.
        {12000000, 65'537'000'000, "65537", 2, 32768, 32768, "65.536", "-15.25856", "-1.318339"},
        // 10.5 counts: the tie again, to 10.
        {12000000, 10'500'000, "10.5", 1, 10, 65526, ".01", "-47619.05", "-4114.286"},
        // Less than half a count still takes the timer's one count.
        {100000, millisecond / 100, "8.333333E-2", 1, 1, 65535, ".12", "1.1E+7", "950400"},
    };
    for (const Case& c : cases) {
        const FrameTimer timer = frameTimer(c.hertz, {c.picoseconds});
        const std::string at = std::to_string(c.hertz) + " Hz, " + std::to_string(c.picoseconds);
        EXPECT_EQ(figure(timer.countsPerFrame), c.counts) << at;
        EXPECT_EQ(timer.interruptsPerFrame, c.interrupts) << at;
        EXPECT_EQ(timer.countsPerInterrupt, c.countsPerInterrupt) << at;
        EXPECT_EQ(timer.reload, c.reload) << at;
        EXPECT_EQ(figure(timer.realFrameMilliseconds), c.realFrame) << at;
        EXPECT_EQ(figure(timer.errorPpm), c.errorPpm) << at;
        EXPECT_EQ(figure(timer.driftSecondsPerDay), c.drift) << at;
    }
}

TEST(FrameTimer, ErrorIsJudgedExactlyEitherWay) {
    const FrameTimer short25 = frameTimer(16000000, {10 * millisecond});
    const FrameTimer exact = frameTimer(18432000, {10 * millisecond});
    const FrameTimer longest = frameTimer(24000000, {10'000 * millisecond});
    const FrameTimer long30 = frameTimer(1843200, {millisecond / 100});
    struct Case {
        const FrameTimer& timer;
        SingleReal ppm;
        bool within;
        const char* what;
    };
    const Case cases[] = {
        {short25, defaultFrameErrorPpm, true, "25 ppm short, 50 allowed"},
        {short25, 25, true, "at the edge"},
        {short25, std::nextafter(25.0f, 0.0f), false, "just inside the edge"},
        {exact, 0, true, "no error, none allowed"},
        {short25, 0, false, "an error, none allowed"},
        {exact, -1, false, "a negative tolerance"},
        {short25, 1e30f, true, "a tolerance far beyond"},
        {exact, 1e-40f, true, "a subnormal tolerance"},
        // 7.3 has no single: the single nearest is above it, the one below
        // under it.
        {longest, 7.3f, true, "7.3 ppm, the single above"},
        {longest, std::nextafter(7.3f, 0.0f), false, "7.3 ppm, the single below"},
        // 302083.33 ppm long, between singles 1/32 apart.
        {long30, 302083.34375f, true, "30 % long, the single above"},
        {long30, 302083.3125f, false, "30 % long, the single below"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withinFrameError(c.timer, c.ppm), c.within) << c.what;
}

} // namespace
