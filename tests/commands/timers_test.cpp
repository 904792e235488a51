#include "commands/timers.h"

#include "commands/command_design.h"
#include "commands/command_run.h"
#include "commands/command_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(FrameLength, ReadsEveryDigitExactly) {
    struct Case {
        const char* argument;
        std::int64_t picoseconds;
    };
    const Case cases[] = {
        {"10", 10'000'000'000},
        {"0.01", 10'000'000},
        {"10000", 10'000'000'000'000},
        {"1E4", 10'000'000'000'000},
        {"1d1", 10'000'000'000},
        {"+2.5e-1", 250'000'000},
        {".5", 500'000'000},
        {"16.666666667", 16'666'666'667},
        {"0.123456789", 123'456'789},
        // Zeros past the picosecond take nothing away.
        {"10.000000000000", 10'000'000'000},
        {"0.0100000000000000000000", 10'000'000},
        {"000100.0", 100'000'000'000},
        {"0.000001E4", 10'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readFrameLength(c.argument).picoseconds, c.picoseconds) << c.argument;
}

TEST(FrameLength, RefusesWhatItCannotHoldAsWritten) {
    struct Case {
        const char* argument;
        const char* says;
    };
    const Case cases[] = {
        {"", "not a number"},
        {"ten", "not a number"},
        {"5E", "not a number"},
        {"11,0592", "not a number"},
        {"-inf", "not a number"},
        {"0", "must be from"},
        {"-0", "must be from"},
        {"-5", "must be from"},
        {"0.0099999999999", "must be from"},
        {"10000.0000000001", "must be from"},
        {"10001", "must be from"},
        {"1E5", "must be from"},
        {"1E-99999999999999999999", "must be from"},
        {"1E99999999999999999999", "must be from"},
        // Exponents that a 64-bit count would wrap round to 1.
        {"1E18446744073709551617", "must be from"},
        {"1E-18446744073709551615", "must be from"},
        {"0.0123456789012", "held to a picosecond"},
        {"9999.9999999999", "held to a picosecond"},
        {"1.23456789012E1", "held to a picosecond"},
    };
    for (const Case& c : cases) {
        try {
            readFrameLength(c.argument);
            ADD_FAILURE() << "accepted " << c.argument;
        } catch (const UsageError& error) {
            EXPECT_NE(error.message.find(c.says), std::string::npos)
                << c.argument << ": " << error.message;
            EXPECT_NE(error.message.find(quoted(c.argument)), std::string::npos) << c.argument;
        }
    }
}

TEST(UartRate, FastestStandardRateWithinOnePercent) {
    struct Case {
        long hertz;
        long baud;
        int smod;
        int th1;
        const char* error; // per cent, as printed
    };
    const Case cases[] = {
        // Worked by hand: 11059200 / (384 x 1) x 2 = 57600; 115200 would
        // need half a count.
        {11059200, 57600, 1, 255, "0"},
        // 12000000 / (384 x 13) x 2 = 4807.69, 0.16 % fast; 9600 is 7 %
        // off at best.
        {12000000, 4800, 1, 243, ".1602564"},
        {22118400, 115200, 1, 255, "0"},
        // 14745600 / 384 = 38400 with SMOD 0 and with SMOD 1 at TH1 = 254:
        // SMOD 0 is kept, as PCON need not be touched.
        {14745600, 38400, 0, 255, "0"},
        // 2000000 / (384 x 35) x 2 = 297.6: only 300 baud comes within 1 %.
        {2000000, 300, 1, 221, "-.7936508"},
        // 3723264 / 384 x 2 = 19392 baud, 1 % fast exactly: within.
        {3723264, 19200, 1, 255, "1"},
        // 1.5 % more: every faster rate is 1.5 % fast, but 3741696 / (384 x
        // 65) x 2 = 299.8154 baud.
        {3741696, 300, 1, 191, "-6.153846E-2"},
    };
    for (const Case& c : cases) {
        const auto setting = fastestUartRate(c.hertz);
        ASSERT_TRUE(setting) << c.hertz;
        EXPECT_EQ(setting->baud, c.baud) << c.hertz;
        EXPECT_EQ(setting->smod, c.smod) << c.hertz;
        EXPECT_EQ(setting->th1, c.th1) << c.hertz;
        EXPECT_EQ(figure(setting->errorPercent), c.error) << c.hertz;
    }
}

TEST(UartRate, NoneWhenNoRateComesWithinOnePercent) {
    // 1 MHz: 300 baud is 2.1 % fast or 3.5 % slow, faster rates worse.
    EXPECT_FALSE(fastestUartRate(1000000));
}

TEST(UartRate, NearestSettingToAnyRateHoweverFar) {
    struct Case {
        long hertz;
        long baud;
        int smod;
        int th1;
        const char* made;  // baud, as printed
        const char* error; // per cent, as printed
    };
    const Case cases[] = {
        // 18432000 / (384 x 5) = 9600 with SMOD 0, and with SMOD 1 at a
        // divisor of 10: the tie keeps SMOD 0.
        {18432000, 9600, 0, 251, "9600", "0"},
        // 11059200 / (384 x 3) = 9600, or x 2 over 384 x 6: SMOD 0 again.
        {11059200, 9600, 0, 253, "9600", "0"},
        // SMOD 0 gives 10416.67 or 7812.5; SMOD 1 over 384 x 7 gives
        // 8928.571, 7 % slow but the nearest.
        {12000000, 9600, 1, 249, "8928.571", "-6.994048"},
        // A rate no standard table lists: MIDI's 31250 = 12000000 / 384.
        {12000000, 31250, 0, 255, "31250", "0"},
        // Below what the largest divisor makes: 24000000 / (384 x 256) =
        // 244.140625 baud.
        {24000000, 1, 0, 0, "244.1406", "24314.06"},
        // Above the fastest, 24000000 / 384 x 2 = 125000 baud.
        {24000000, 1000000, 1, 255, "125000", "-87.5"},
        // The same as the fastest standard rate where that is the one asked.
        {11059200, 57600, 1, 255, "57600", "0"},
        // 20000000 / 384 = 52083.33 with SMOD 0, twice that with SMOD 1: a
        // third slow or a third fast, exactly as near, so SMOD 0, though
        // the two errors round apart.
        {20000000, 78125, 0, 255, "52083.33", "-33.33333"},
    };
    for (const Case& c : cases) {
        const UartSetting setting = uartSettingFor(c.hertz, c.baud);
        EXPECT_EQ(setting.baud, c.baud) << c.hertz << " " << c.baud;
        EXPECT_EQ(setting.smod, c.smod) << c.hertz << " " << c.baud;
        EXPECT_EQ(setting.th1, c.th1) << c.hertz << " " << c.baud;
        EXPECT_EQ(figure(setting.rateMade), c.made) << c.hertz << " " << c.baud;
        EXPECT_EQ(figure(setting.errorPercent), c.error) << c.hertz << " " << c.baud;
    }
}

TEST(UartRate, ToleranceHoldsEitherWayUpToItsEdge) {
    // 2764800 / 384 = 7200 baud for 9600: exactly 25 % slow.
    const UartSetting slow = uartSettingFor(2764800, 9600);
    ASSERT_EQ(figure(slow.errorPercent), "-25");
    EXPECT_TRUE(withinBaudError(slow, 25));
    EXPECT_FALSE(withinBaudError(slow, 24.99f));
    // 4807.69 baud at 12 MHz is .16 % fast.
    const UartSetting fast = uartSettingFor(12000000, 4800);
    EXPECT_TRUE(withinBaudError(fast, defaultBaudErrorPercent));
    EXPECT_FALSE(withinBaudError(fast, .1f));
    EXPECT_FALSE(withinBaudError(uartSettingFor(12000000, 9600), defaultBaudErrorPercent));
}

constexpr std::int64_t millisecond = picosecondsPerMillisecond;

WrittenDecimal written(std::string_view text) {
    return readDecimalNumber(text).written;
}

TEST(Tolerance, WholeNumbersAreWrittenAsTheReaderWritesThem) {
    for (const char* text : {"0", "1", "7", "50", "120", "1000", "999999999999999999"}) {
        const WrittenDecimal expected = written(text);
        const WrittenDecimal whole = writtenWhole(std::stoull(text));
        EXPECT_EQ(whole.negative, expected.negative) << text;
        EXPECT_EQ(whole.leading, expected.leading) << text;
        EXPECT_EQ(whole.leadingDigits, expected.leadingDigits) << text;
        EXPECT_EQ(whole.restZero, expected.restZero) << text;
        EXPECT_EQ(whole.exponent, expected.exponent) << text;
    }
}

// A figure is weighed against the tolerance as it was written, digit by
// digit, so one exactly at it meets it, and one a digit past it does not.
TEST(Tolerance, AFigureExactlyAtTheWrittenEdgeMeetsIt) {
    // 18432000 / 384 x 2 = 96000 baud for 78125: 22.88 % fast exactly.
    const UartSetting fast = uartSettingFor(18432000, 78125);
    ASSERT_EQ(figure(fast.errorPercent), "22.88");
    // 5 MHz x 625 ms / 12 = 260416.7 counts, 4 x 65104 two thirds short:
    // -2.56 ppm exactly, as at 10 and 20 MHz in 8 and 16 interrupts.
    const FrameTimer five = frameTimer(5000000, {625 * millisecond});
    const FrameTimer ten = frameTimer(10000000, {625 * millisecond});
    const FrameTimer twenty = frameTimer(20000000, {625 * millisecond});
    ASSERT_EQ(figure(five.errorPpm), "-2.56");
    // 200000 / 13109 = 15.256693874437409413... ppm short.
    const FrameTimer long65545 = frameTimer(12000000, {65'545'000'000});
    // 40000 / 715909 = .055873022968002916... ppm short, and .2 ppm long.
    const FrameTimer short0558 = frameTimer(3579545, {10'000 * millisecond});
    const FrameTimer fifth = frameTimer(2000000, {10'000 * millisecond});
    const FrameTimer exact = frameTimer(18432000, {10 * millisecond});
    // 1.1e7 ppm long.
    const FrameTimer huge = frameTimer(100000, {millisecond / 100});
    struct Case {
        const UartSetting* uart; // or else
        const FrameTimer* frame;
        const char* tolerance;
        bool within;
    };
    const Case cases[] = {
        {&fast, nullptr, "22.88", true},
        {&fast, nullptr, "2.288E1", true},
        {&fast, nullptr, "22.880", true},
        {&fast, nullptr, "1E40", true},
        {&fast, nullptr, "22.8799999999999999", false},
        {&fast, nullptr, "22.87", false},
        {&fast, nullptr, "2.288", false},
        {&fast, nullptr, "0", false},
        {&fast, nullptr, "-0", false},
        {&fast, nullptr, "-25", false},
        {nullptr, &five, "2.56", true},
        {nullptr, &ten, "2.56", true},
        {nullptr, &twenty, "2.56", true},
        {nullptr, &five, "2.5599999", false},
        {nullptr, &twenty, "2.5599999", false},
        // Digits beyond any binary fraction's, either side.
        {nullptr, &long65545, "15.25669387443741", true},
        {nullptr, &long65545, "15.256693874437410", true},
        {nullptr, &long65545, "15.256693874437409", false},
        {nullptr, &long65545, "15.2566938744374094", false},
        {nullptr, &long65545, "15.2566938744374095", true},
        {nullptr, &long65545, "16", true},
        {nullptr, &long65545, "15", false},
        {nullptr, &long65545, "1.6", false},
        {nullptr, &long65545, "152", true},
        {nullptr, &short0558, ".055873022968002917", true},
        {nullptr, &short0558, ".055873022968002916", false},
        {nullptr, &short0558, "5.5873022968003E-2", true},
        {nullptr, &short0558, ".0558730229680029", false},
        {nullptr, &short0558, ".06", true},
        {nullptr, &short0558, ".0055873022968003", false},
        {nullptr, &fifth, ".2", true},
        {nullptr, &fifth, "2E-1", true},
        {nullptr, &fifth, ".19999999999999999", false},
        {nullptr, &fifth, ".02", false},
        {nullptr, &fifth, "1", true},
        {nullptr, &short0558, "0", false},
        {nullptr, &exact, "0", true},
        {nullptr, &exact, "-0", true},
        {nullptr, &exact, "1E-99999", true},
        {nullptr, &exact, "-1E-99999", false},
        {nullptr, &huge, "11000000", true},
        {nullptr, &huge, "1.1E7", true},
        {nullptr, &huge, "10999999.99", false},
        {nullptr, &huge, "1E-7", false},
    };
    for (const Case& c : cases) {
        const WrittenDecimal tolerance = written(c.tolerance);
        const bool within =
            c.uart ? withinBaudError(*c.uart, tolerance) : withinFrameError(*c.frame, tolerance);
        EXPECT_EQ(within, c.within)
            << (c.uart ? figure(c.uart->errorPercent) + " %" : figure(c.frame->errorPpm) + " ppm")
            << " within " << c.tolerance;
    }
    // Neither 22.88 nor 2.56 has a single: the nearest one of each is a
    // hair below, and that is the bound a single sets.
    EXPECT_FALSE(withinBaudError(fast, 22.88f));
    EXPECT_FALSE(withinFrameError(five, 2.56f));
}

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
        // The longest frame: 2e7 counts need 306 interrupts at least (305
        // x 65536 is 19988480), whose 65359 counts fall 146 short; 320 x
        // 62500 make it exactly, and no count between does.
        {24000000, 10'000 * millisecond, "2E+7", 320, 62500, 0x0BDC, "10000", "0", "0"},
        // 409600 counts: 7 x 58514 are 2 short, 8 x 51200 exact.
        {4915200, 1'000 * millisecond, "409600", 8, 51200, 0x3800, "1000", "0", "0"},
        // 163840: 3 x 54613 are 1 short, 4 x 40960 exact.
        {19660800, 100 * millisecond, "163840", 4, 40960, 0x6000, "100", "0", "0"},
        // 5.12e6 and 6.144e6 counts: at least 79 and 94 interrupts, 80
        // and 96 of 64000 exactly.
        {6144000, 10'000 * millisecond, "5120000", 80, 64000, 0x0600, "10000", "0", "0"},
        {7372800, 10'000 * millisecond, "6144000", 96, 64000, 0x0600, "10000", "0", "0"},
        // 133333.3 counts: 3 x 44444 and 4 x 33333 are both 133332, 4/3
        // short, and 5 x 26667 5/3 over: the tie keeps the fewer, 3.
        {16000000, 100 * millisecond, "133333.3", 3, 44444, 21092, "99.999", "-10", "-.864"},
        // 65545 counts, odd and no multiple of 3 or 4: 2, 3 and 4
        // interrupts each miss by one, so 2 of 32772 (a tie, to the
        // smaller), -1e6 / 65545 ppm; 5 x 13109 would be exact, but 5 is
        // more than twice the fewest.
        {12000000, 65'545'000'000, "65545", 2, 32772, 32764, "65.544", "-15.25669", "-1.318178"},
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

// Mode 2's period is at most 256 counts, reloaded by the timer itself.
TEST(FrameTimer, AutoReloadWorkedByHand) {
    struct Case {
        long hertz;
        std::int64_t picoseconds;
        long interrupts;
        long countsPerInterrupt;
        long reload; // TH0
        const char* realFrame;
        const char* errorPpm;
    };
    const Case cases[] = {
        // 100 counts in one period.
        {12000000, millisecond / 10, 1, 100, 156, ".1", "0"},
        // 1000 counts: at least 4 interrupts, and 4 x 250 exact, as are 5
        // x 200 and 8 x 125 (and 1000 x 1, far past twice the fewest).
        {12000000, millisecond, 4, 250, 6, "1", "0"},
        // 921.6 counts, 4 to 8 interrupts: none divides 921, 922 or 923,
        // so 920 = 4 x 230, 1.6 short, nearer than 924.
        {11059200, millisecond, 4, 230, 26, ".9982639", "-1736.111"},
        // 2e7 counts in 78125 periods of 256 exactly.
        {24000000, 10'000 * millisecond, 78125, 256, 0, "10000", "0"},
        // 10.5 counts: 1 x 10, 1 x 11 and 2 x 5 are each half a count off;
        // the fewer interrupts, then the fewer counts.
        {12000000, 10'500'000, 1, 10, 246, ".01", "-47619.05"},
        // 256.1 counts need 2 interrupts, though 1 x 256 would be as near
        // as 2 x 128.
        {12000000, 256'100'000, 2, 128, 128, ".256", "-390.4725"},
        // Less than half a count still takes one.
        {100000, millisecond / 100, 1, 1, 255, ".12", "1.1E+7"},
    };
    for (const Case& c : cases) {
        const FrameTimer timer = frameTimer(c.hertz, {c.picoseconds}, FrameTimerMode::autoReload);
        const std::string at = std::to_string(c.hertz) + " Hz, " + std::to_string(c.picoseconds);
        EXPECT_EQ(timer.interruptsPerFrame, c.interrupts) << at;
        EXPECT_EQ(timer.countsPerInterrupt, c.countsPerInterrupt) << at;
        EXPECT_EQ(timer.reload, c.reload) << at;
        EXPECT_EQ(figure(timer.realFrameMilliseconds), c.realFrame) << at;
        EXPECT_EQ(figure(timer.errorPpm), c.errorPpm) << at;
    }
}

// Mode 2 finds its setting count by count; against every pair of
// interrupts and counts in the range, it must come to the same.
TEST(FrameTimer, AutoReloadIsTheNearestOfEveryPair) {
    using Wide = __int128;
    const Wide cycle = Wide{12} * 1'000'000'000'000; // ps of a machine cycle, times hertz
    for (const long hertz : {1843200L, 3579545L, 11059200L, 14318180L, 24000000L}) {
        for (std::int64_t picoseconds = millisecond / 100; picoseconds <= 3 * millisecond;
             picoseconds += 7 * millisecond / 100) {
            const Wide nominal = Wide{hertz} * picoseconds;
            const Wide fewest = (nominal + 256 * cycle - 1) / (256 * cycle);
            Wide bestMiss = -1;
            long bestInterrupts = 0;
            long bestCounts = 0;
            for (Wide k = fewest; k <= 2 * fewest; ++k)
                for (Wide c = 1; c <= 256; ++c) {
                    const Wide made = cycle * k * c;
                    const Wide miss = made > nominal ? made - nominal : nominal - made;
                    if (bestMiss < 0 || miss < bestMiss) {
                        bestMiss = miss;
                        bestInterrupts = static_cast<long>(k);
                        bestCounts = static_cast<long>(c);
                    }
                }
            const FrameTimer timer = frameTimer(hertz, {picoseconds}, FrameTimerMode::autoReload);
            EXPECT_EQ(timer.interruptsPerFrame, bestInterrupts) << hertz << " Hz, " << picoseconds;
            EXPECT_EQ(timer.countsPerInterrupt, bestCounts) << hertz << " Hz, " << picoseconds;
        }
    }
}

// 4.9152 MHz draws least of the crystals that make a 1 s frame within
// 1 ppm only when its frame takes 8 interrupts, not the fewest, 7, which
// fall 4.9 ppm short; 6 MHz, 8 x 62500 exactly, would be chosen instead.
TEST(FrameTimer, TheSettingOfLeastErrorDecidesTheCrystal) {
    const CommandRun run =
        runCommandLine(crystalsCommand, {"50", "5", "--frame", "1000", "--frame-error", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string label = "best crystal";
    const std::size_t head = run.out.find("\n" + label);
    ASSERT_NE(head, std::string::npos) << run.out;
    const std::size_t value = run.out.find_first_not_of(' ', head + 1 + label.size());
    EXPECT_EQ(run.out.substr(value, run.out.find(',', value) - value), "4.9152 MHz") << run.out;
}

TEST(FrameTimer, ErrorIsJudgedExactlyEitherWay) {
    const FrameTimer short25 = frameTimer(16000000, {10 * millisecond});
    const FrameTimer exact = frameTimer(18432000, {10 * millisecond});
    const FrameTimer fifth = frameTimer(2000000, {10'000 * millisecond});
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
        // 1666666.7 counts: 47 x 35461 are a third over, .2 ppm. .2 has no
        // single: the single nearest is above it, the one below under it.
        {fifth, .2f, true, ".2 ppm, the single above"},
        {fifth, std::nextafter(.2f, 0.0f), false, ".2 ppm, the single below"},
        // 302083.33 ppm long, between singles 1/32 apart.
        {long30, 302083.34375f, true, "30 % long, the single above"},
        {long30, 302083.3125f, false, "30 % long, the single below"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withinFrameError(c.timer, c.ppm), c.within) << c.what;
}

} // namespace
