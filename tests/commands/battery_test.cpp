#include "commands/battery.h"

#include "commands/command_design.h"
#include "runtime/real_arithmetic.h"
#include "support/extended_values.h"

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

// The shelf loss is (s x C) / 8760, each operation rounded once in turn;
// s x (C / 8760) is another number in the last bits. The hours and days
// here were worked apart from the program, in MPFR at 64 bits, rounding to
// nearest after each operation of the formula as written.
TEST(BatteryLife, EachOperationIsRoundedInTheOrderWritten) {
    struct Case {
        Battery battery;
        SingleReal processorCurrent;
        ExtendedReal hours;
        ExtendedReal days;
    };
    const Case cases[] = {
        {{2000, .002f, 2},
         .001f,
         264333.127188452961405573660159_x,
         11013.8802995188733921949619798_x},
        // The 18.432 MHz row at 500 cycles/ms and 5 V on a cell of 1000 mAh
        // that loses 65 % a year.
        {{1000, 0, 65},
         6.5857f,
         150.152383309795287996690760224_x,
         6.25634930457480366652878167599_x},
    };
    for (const Case& c : cases) {
        const BatteryLife life = batteryLife(c.battery, c.processorCurrent);
        EXPECT_EQ(life.hours.bits(), c.hours.bits()) << life.hours << " for " << c.hours;
        EXPECT_EQ(life.days.bits(), c.days.bits()) << life.days << " for " << c.days;
    }
}

// Only the usable share of the capacity runs the load; the shelf takes its
// share of the whole: 220 x 80 / 100 = 176 mAh, 176 / (3.695 + .03 x 220 /
// 8760) = 47.62223 h. A usable 100 % is the whole capacity to the last bit.
TEST(BatteryLife, OnlyTheUsableCapacityRunsTheLoad) {
    const BatteryLife life = batteryLife({220, 1, 3, 80}, 2.695f);
    EXPECT_EQ(figure(life.usableCapacity), "176");
    EXPECT_EQ(figure(life.hours), "47.62223");
    EXPECT_EQ(figure(life.days), "1.984259");
    // 2.2 x 12.5 / 100 = .275 mAh over 1 mA; the shelf's 50 % a year of
    // 2.2 mAh is 1.1 / 8760 mA: .275 / 1.000125571 = .2749655 h.
    EXPECT_EQ(figure(batteryLife({2.2f, 0, 50, 12.5f}, 1).hours), ".2749655");
    for (const SingleReal capacity : {220.f, 2.2f, 1.401298E-45f, 3.402823E38f}) {
        EXPECT_EQ(batteryLife({capacity, 1, 3, 100}, 2.695f).hours.bits(),
                  batteryLife({capacity, 1, 3}, 2.695f).hours.bits())
            << capacity;
        EXPECT_EQ(batteryLife({capacity, 0, 0}, 2.695f).usableCapacity.bits(),
                  ExtendedReal(capacity).bits());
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
