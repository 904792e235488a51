#include "model/design.h"

#include "model/model_harness.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// A supply between the two the part has, with figures of our own that keep
// every operation exact; its positions come from its place in the table.
constexpr design::SupplyLine atThreePointThree{3.3f, {0.5f, 2, 0.25f, 1}, 16, {"3.0", "3.6"}};
constexpr std::array threeLines{design::supplyLines[0], atThreePointThree, design::supplyLines[1]};
constexpr positions::ModelPositions<3> threeLinesAt = positions::search::model<3>;

struct ThreeSupplyLinesTest : ::testing::Test {
    ModelHarness model;
    ModelState& state = model.state;

    void SetUp() override { clearPendingFault(); }
    void TearDown() override { clearPendingFault(); }

    void evaluate(SingleReal voltage) {
        state.cyclesPerMicrosecond = 0.5f;
        state.supplyVoltage = voltage;
        state.averageCurrent = 99;
        model.trail.clear();
        model.traceEveryCheckPoint();
        SupplyCurrentModel::evaluate(state, model, 12, threeLines, threeLinesAt);
    }
};

// A new voltage needs its row alone: its positions follow the line before
// it, and the model's code is the same for every table.
TEST_F(ThreeSupplyLinesTest, TheNewLineIsEvaluatedAtItsOwnPositions) {
    evaluate(3.3f);
    // Half the time active: (12 x 0.5 + 2) / 2 + (12 x 0.25 + 1) / 2.
    EXPECT_EQ(state.utilisation, 0.5f);
    EXPECT_EQ(state.averageCurrent, 6);
    EXPECT_EQ(model.trail, "991 1003 1097 1148 1191 ");
}

TEST_F(ThreeSupplyLinesTest, TheOtherLinesGiveWhatThePartsTableGives) {
    for (const SingleReal voltage : {3.0f, 5.0f}) {
        evaluate(voltage);
        const SingleReal withThree = state.averageCurrent;
        state.averageCurrent = 99;
        SupplyCurrentModel::evaluate(state, model, 12,
                                     positions::search::model<design::supplyLineCount>);
        EXPECT_EQ(withThree, state.averageCurrent) << voltage;
        EXPECT_NE(withThree, 99) << voltage;
    }
    evaluate(4);
    EXPECT_EQ(state.averageCurrent, 99);
    EXPECT_EQ(model.trail, "991 1003 1097 1191 ");
}

// A line's rating holds at its own supply: a range typed wrongly, or one
// that leaves out the line's voltage, would put a false text in the reports.
TEST(SupplyLines, EachIsRatedAtARangeThatHoldsItsVoltage) {
    for (const design::SupplyLine& line : design::supplyLines) {
        const float lowest = std::stof(std::string(line.ratedVolts.lowest));
        const float highest = std::stof(std::string(line.ratedVolts.highest));
        EXPECT_LE(lowest, line.volts) << line.volts;
        EXPECT_LE(line.volts, highest) << line.volts;
        EXPECT_LE(line.ratedMegahertz, design::maximumMegahertz) << line.volts;
    }
}

// The dialogue shows the full load from the speed as entered before the
// search, the reports from the speed per microsecond the search stored:
// at 0.058 cycles/ms these are two numbers, so neither may stand for the
// other.
TEST(FullLoadFrequency, OfTheEntryAndOfTheStoredSpeedAreTwoNumbers) {
    SingleReal perMicrosecond = 0;
    storeSingle(perMicrosecond, design::cyclesPerMicrosecondOf(0.058f));
    EXPECT_FALSE(design::fullLoadMegahertzOfEntry(0.058f) ==
                 design::fullLoadMegahertz(perMicrosecond));
    EXPECT_TRUE(design::fullLoadMegahertzOfEntry(500) == design::fullLoadMegahertz(0.5f));
}

} // namespace
