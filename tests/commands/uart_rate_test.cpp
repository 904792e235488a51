#include "commands/uart_rate.h"

#include "commands/figure.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
