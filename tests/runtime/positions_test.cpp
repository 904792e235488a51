#include "runtime/positions.h"

#include "model/design.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The report names the place a run stopped by its position alone, so two
// places with one position would make it ambiguous.
TEST(Positions, NoTwoCheckPointsShareAPosition) {
    std::map<int, int> seen;
    for (const int position : positions::all<design::supplyLineCount>()) {
        EXPECT_GT(position, 0);
        EXPECT_EQ(++seen[position], 1) << "position " << position << " is used twice";
    }
}

// The positions a user can meet in a report stay what they are.
TEST(Positions, TheReportedOnesAreFixed) {
    EXPECT_EQ(positions::dialogue::speed, 291);
    EXPECT_EQ(positions::dialogue::voltage, 807);
    EXPECT_EQ(positions::search::model<design::supplyLineCount>.utilisation, 991);
    EXPECT_EQ(positions::search::nextProbe, 1372);
    EXPECT_EQ(positions::menu::choice, 1442);
    EXPECT_EQ(positions::check::chosen, 1796);
    EXPECT_EQ(positions::check::model<design::supplyLineCount>.utilisation, 1880);
    EXPECT_EQ(positions::dialogue::repeat, 2329);
}

// A supply line's positions come from its index; the part's two lines keep
// the numbers they have always had.
TEST(Positions, EachSupplyLineHasThoseOfItsIndex) {
    using Line = positions::SupplyLinePositions;
    const auto expectLines = [](const auto& model, std::array<Line, 2> expected) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(model.lines[i].isThisVoltage, expected[i].isThisVoltage) << i;
            EXPECT_EQ(model.lines[i].current, expected[i].current) << i;
        }
    };
    expectLines(positions::search::model<2>, {{{1003, 1051}, {1097, 1148}}});
    expectLines(positions::check::model<2>, {{{1892, 1940}, {1986, 2037}}});
    EXPECT_EQ(positions::dialogue::voltageIsNot(0), 833);
    EXPECT_EQ(positions::dialogue::voltageIsNot(1), 858);
}

} // namespace
