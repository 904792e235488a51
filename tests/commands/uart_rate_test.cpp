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

} // namespace
