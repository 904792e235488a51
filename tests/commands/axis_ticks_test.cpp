/*
 * Checks the ticks an axis gets for a range of values. Each case builds an AxisTicks from the
 * least value, the greatest value and a limit, walks its ticks by whole number to collect the
 * labels, and compares them as text; the end ticks must then enclose the range.
 */
#include "commands/axis_ticks.h"
#include "support/extended_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> labels(const AxisTicks& ticks) {
    std::vector<std::string> all;
    for (long tick = ticks.first(); tick <= ticks.last(); ++tick)
        all.push_back(ticks.label(tick));
    return all;
}

TEST(AxisTicks, RoundStepsCoverTheRangeAndLabelsAreExact) {
    struct Case {
        ExtendedReal least, greatest;
        // In these cases the limit holds for steps, not labels: 0 to 26 by 2 is 13 steps and 14
        // labels.
        long most;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {0,
         24.00577_x,
         13,
         {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "22", "24", "26"}},
        {6.07_x, 8.58_x, 8, {"6", "6.5", "7", "7.5", "8", "8.5", "9"}},
        {6.9386_x,
         6.94_x,
         8,
         {"6.9386", "6.9388", "6.939", "6.9392", "6.9394", "6.9396", "6.9398", "6.94"}},
        {0.012_x, 0.047_x, 4, {"0.01", "0.02", "0.03", "0.04", "0.05"}},
        // As many digits as places: the zero before the point stays.
        {0.2_x, 1.9_x, 4, {"0", "0.5", "1", "1.5", "2"}},
        {-3, 1200, 4, {"-500", "0", "500", "1000", "1500"}},
        // One value alone still gets an axis around it.
        {6, 6, 8, {"5", "5.5", "6", "6.5", "7"}},
    };
    for (const Case& c : cases) {
        const AxisTicks ticks(c.least, c.greatest, c.most);
        EXPECT_EQ(labels(ticks), c.labels) << c.least << " to " << c.greatest;
        // Equality is allowed: 6.9386 is its own first tick.
        EXPECT_LE(ticks.value(ticks.first()), c.least);
        EXPECT_GE(ticks.value(ticks.last()), c.greatest);
    }
}

} // namespace
