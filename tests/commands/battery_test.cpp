#include "commands/battery.h"

#include "commands/command_design.h"
#include "runtime/real_arithmetic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

Battery batteryOf(std::string_view capacity, std::string_view board, std::string_view shelf,
                  std::optional<std::string_view> usable = std::nullopt) {
    Battery battery{typedFigure(capacity), typedFigure(board), typedFigure(shelf)};
    if (usable)
        battery.usablePercent = typedFigure(*usable);
    return battery;
}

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
        {batteryOf("220", "1", "3"), 2.695f, "59.52778", "2.480324"},
        {batteryOf("220", "0", "0"), 2.695f, "81.63266", "3.401361"},
        {batteryOf("220", "0", "100"), 2.695f, "80.87896", "3.369957"},
        // Where the shelf loss outweighs the load: 2000 / (.003 + .02 x
        // 2000 / 8760) = 264333.1 h.
        {batteryOf("2000", ".002", "2"), .001f, "264333.1", "11013.88"},
        // The 18.432 MHz row at 500 cycles/ms and 5 V on a cell of 1000 mAh
        // that loses 65 % a year: 1000 / (6.5857 + .65 x 1000 / 8760).
        {batteryOf("1000", "0", "65"), 6.5857f, "150.1524", "6.256349"},
    };
    for (const Case& c : cases) {
        const BatteryLife life = batteryLife(c.battery, c.processorCurrent);
        EXPECT_EQ(figure(life.hours), c.hours) << c.hours;
        EXPECT_EQ(figure(life.days), c.days) << c.hours;
    }
}

// The figures as typed, not their singles, and the exact life rounded once
// to the printed digits. Each case was worked apart from the program in
// exact fractions, the processor's current at its single's binary value;
// the singles of the typed figures give another last digit in each.
TEST(BatteryLife, TheExactLifeIsRoundedOnceToThePrintedDigits) {
    struct Case {
        Battery battery;
        SingleReal processorCurrent;
        const char* hours;
        const char* days;
    };
    const Case cases[] = {
        // The 14.7456 MHz row at 500 cycles/ms and 5 V draws the single
        // 6.607685089111328125 mA: 2.2 / it = .33294564894...; the single
        // of 2.2 gives .33294571...
        {batteryOf("2.2", "0", "0"), 6.607685089f, ".3329456", "1.387274E-2"},
        // 2.2 / (2.6949999332427978515625 + .1 + .033 x 2.2 / 8760) =
        // 2.2 / 2.79500822091403... = .78711754174...; singles: .78711755838...
        {batteryOf("2.2", ".1", "3.3"), 2.695f, ".7871175", "3.279656E-2"},
        // 2.2 x 85.3 / 100 = 1.8766 mAh over 2.69499993... + 1.1 + .025 x
        // 2.2 / 8760 = 3.79500621178... mA: .49449194422...; singles:
        // .49449196952...
        {batteryOf("2.2", "1.1", "2.5", "85.3"), 2.695f, ".4944919", "2.060383E-2"},
    };
    for (const Case& c : cases) {
        const BatteryLife life = batteryLife(c.battery, c.processorCurrent);
        EXPECT_EQ(figure(life.hours), c.hours) << c.hours;
        EXPECT_EQ(figure(life.days), c.days) << c.hours;
    }
}

// Only the usable share of the capacity runs the load; the shelf takes its
// share of the whole: 220 x 80 / 100 = 176 mAh, 176 / (3.695 + .03 x 220 /
// 8760) = 47.62223 h. A usable 100 % is the whole capacity.
TEST(BatteryLife, OnlyTheUsableCapacityRunsTheLoad) {
    const BatteryLife life = batteryLife(batteryOf("220", "1", "3", "80"), 2.695f);
    EXPECT_EQ(figure(life.usableCapacity), "176");
    EXPECT_EQ(figure(life.hours), "47.62223");
    EXPECT_EQ(figure(life.days), "1.984259");
    // 2.2 x 12.5 / 100 = .275 mAh over 1 mA; the shelf's 50 % a year of
    // 2.2 mAh is 1.1 / 8760 mA: .275 / 1.000125571 = .2749655 h.
    EXPECT_EQ(figure(batteryLife(batteryOf("2.2", "0", "50", "12.5"), 1).hours), ".2749655");
    for (const std::string_view capacity : {"220", "2.2", "1E-4000", "3.402823E38"}) {
        EXPECT_EQ(batteryLife(batteryOf(capacity, "1", "3", "100"), 2.695f).hours.bits(),
                  batteryLife(batteryOf(capacity, "1", "3"), 2.695f).hours.bits())
            << capacity;
        EXPECT_EQ(figure(batteryLife(batteryOf(capacity, "0", "0"), 2.695f).usableCapacity),
                  figure(typedFigure(capacity).shown))
            << capacity;
    }
}

// A life exactly halfway between two printed figures rounds away from
// zero, as the printing does: 1.2345675 mAh over 1 mA, and .0000012345675
// mAh, well below a single's normal range, over the same.
TEST(BatteryLife, AnExactHalfRoundsAwayFromZero) {
    EXPECT_EQ(figure(batteryLife(batteryOf("1.2345675", "0", "0"), 1).hours), "1.234568");
    EXPECT_EQ(figure(batteryLife(batteryOf("1.2345665E-45", "0", "0"), 1).hours), "1.234567E-45");
}

} // namespace
