#include "runtime/positions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The report names the place a run stopped by its position alone, so two
// places with one position would make it ambiguous.
TEST(Positions, NoTwoCheckPointsShareAPosition) {
    std::map<int, int> seen;
    for (const int position : positions::all) {
        EXPECT_GT(position, 0);
        EXPECT_EQ(++seen[position], 1) << "position " << position << " is used twice";
    }
}

// The positions a user can meet in a report stay what they are.
TEST(Positions, TheReportedOnesAreFixed) {
    EXPECT_EQ(positions::dialogue::speed, 291);
    EXPECT_EQ(positions::dialogue::voltage, 807);
    EXPECT_EQ(positions::search::model.utilisation, 991);
    EXPECT_EQ(positions::search::nextProbe, 1372);
    EXPECT_EQ(positions::menu::choice, 1442);
    EXPECT_EQ(positions::check::chosen, 1796);
    EXPECT_EQ(positions::check::model.utilisation, 1880);
    EXPECT_EQ(positions::dialogue::repeat, 2329);
}

} // namespace
