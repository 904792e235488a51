// The battery's life in days as the crystals table gives it: rounded once,
// from the exact fraction, to the decimals asked.
#include "commands/battery.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

Battery batteryOf(std::string_view capacity, std::string_view board = "0",
                  std::string_view shelf = "0") {
    return {typedFigure(capacity), typedFigure(board), typedFigure(shelf)};
}

TEST(BatteryDays, RoundedOnceFromTheExactLifeTiesToEven) {
    struct Case {
        Battery battery;
        SingleReal processorCurrent;
        int decimals;
        const char* days;
    };
    const Case cases[] = {
        // 220 / (2.695 + 1 + .03 x 220 / 8760) h = 2.480324 days.
        {batteryOf("220", "1", "3"), 2.695f, 2, "2.48"},
        {batteryOf("220", "1", "3"), 2.695f, 0, "2"},
        // 51 mAh over 1 mA are 2.125 days exactly, 51.24 mAh 2.135, which
        // has no binary value: each a tie, to the even hundredth.
        {batteryOf("51"), 1, 2, "2.12"},
        {batteryOf("51.24"), 1, 2, "2.14"},
        // 2.0149999958 days, whose seven digits 2.015000 would round again
        // to 2.02.
        {batteryOf("48.3599999"), 1, 2, "2.01"},
        // At either end of what the command takes.
        {batteryOf("3.402823E38"), 1, 2, "14178429166666666666666666666666666666.67"},
        {batteryOf("1E-4000"), 1, 2, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batteryDays(c.battery, c.processorCurrent, c.decimals), c.days) << c.days;
}

} // namespace
