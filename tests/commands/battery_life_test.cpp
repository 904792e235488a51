#include "commands/battery_life.h"

#include "commands/figure.h"
#include "runtime/real_arithmetic.h"

#include <gtest/gtest.h>

namespace {

TEST(BatteryLife, BoardAndShelfLossShortenTheLife) {
    struct Case {
        Battery battery;
        SingleReal processorCurrent;
        const char* hours;
        const char* days;
    };
    const Case cases[] = {
        // The processor at 12 MHz for 500 cycles/ms at 3 V stores 2.695 mA:
        // 220 / (3.695 + .03 x 220 / 8760) = 59.52778 h, 2.480324 days.
        {{220, 1, 3}, 2.695f, "59.52778", "2.480324"},
        {{220, 0, 0}, 2.695f, "81.63266", "3.401361"},
        {{220, 0, 100}, 2.695f, "80.87896", "3.369957"},
        // Where the shelf loss outweighs the load: 2000 / (.003 + .02 x
        // 2000 / 8760) = 264333.1 h.
        {{2000, .002f, 2}, .001f, "264333.1", "11013.88"},
    };
    for (const Case& c : cases) {
        const BatteryLife life = batteryLife(c.battery, c.processorCurrent);
        EXPECT_EQ(figure(life.hours), c.hours) << c.hours;
        EXPECT_EQ(figure(life.days), c.days) << c.hours;
    }
}

TEST(BatteryLife, WithNothingBesideTheProcessorItIsCapacityOverCurrent) {
    // Adding the zero board and zero shelf loss rounds nothing, so the
    // hours are the one division the battery column has always made.
    for (const SingleReal current : {2.695f, 6.5857f, .001f, 17.01601f})
        EXPECT_EQ(batteryLife({220, 0, 0}, current).hours.bits(), divide(220, current).bits())
            << current;
}

} // namespace
