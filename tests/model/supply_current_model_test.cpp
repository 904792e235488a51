#include "model/supply_current_model.h"

#include "console/number_format.h"
#include "frame/real_arithmetic.h"
#include "support/dialogue_fixture.h"

namespace {

constexpr SupplyCurrentModel::CheckPoints somewhere{1, 2, 3, 4, 5};

struct SupplyCurrentModelTest : DialogueFixture {
    void evaluate(SingleReal cyclesPerMicrosecond, SingleReal voltage, SingleReal frequency) {
        state.cyclesPerMicrosecond = cyclesPerMicrosecond;
        state.supplyVoltage = voltage;
        SupplyCurrentModel::evaluate(state, frame, frequency, somewhere);
    }
};

TEST_F(SupplyCurrentModelTest, StoredBitsOfTheFirstSearchSteps) {
    struct Case {
        float cycles, voltage, frequency;
        std::uint32_t utilisation, current;
    };
    const Case cases[] = {
        {0.5f, 5, 6, 0x3F800000, 0x410947AE},
        {0.5f, 5, 6.02999973297119140625f, 0x3F7EB9F4, 0x4108F227},
    };
    for (const Case& c : cases) {
        evaluate(c.cycles, c.voltage, c.frequency);
        EXPECT_EQ(singleBits(state.utilisation), c.utilisation) << c.frequency;
        EXPECT_EQ(singleBits(state.averageCurrent), c.current) << c.frequency;
    }
}

TEST_F(SupplyCurrentModelTest, SecondStepAtOneCyclePerMillisecondAndThreeVolts) {
    SingleReal cycles = 0, fullLoad = 0, second = 0;
    storeSingle(cycles, divide(1, 1000));
    storeSingle(fullLoad, multiply(12, cycles));
    storeSingle(second, multiply(1.005f, fullLoad));
    evaluate(cycles, 3, second);
    // Rounding every operation to single would give 0x3FF278E9.
    EXPECT_EQ(singleBits(state.averageCurrent), 0x3FF278E8u);
    EXPECT_EQ(state.averageCurrent, 1.89431476593017578125f);
}

TEST_F(SupplyCurrentModelTest, AtFullLoadTheCurrentIsTheActiveLine) {
    evaluate(2, 5, 24);
    EXPECT_EQ(formatNumber(state.averageCurrent), " 16.32 ");
    evaluate(2, 3, 24);
    EXPECT_EQ(formatNumber(state.averageCurrent), " 6.94 ");
}

TEST_F(SupplyCurrentModelTest, HalfACyclePerMicrosecondNearTheOptimum) {
    evaluate(0.5f, 5, 17.01601f);
    EXPECT_EQ(formatNumber(state.utilisation), " .3526091 ");
    EXPECT_EQ(formatNumber(state.averageCurrent), " 6.574125 ");
}

TEST_F(SupplyCurrentModelTest, ChangesOnlyUtilisationAndCurrent) {
    state.lowestCurrent = 9;
    state.probeFrequency = 8;
    evaluate(0.5f, 5, 12);
    EXPECT_EQ(state.lowestCurrent, 9);
    EXPECT_EQ(state.probeFrequency, 8);
    EXPECT_EQ(state.utilisation, 0.5f);
    EXPECT_EQ(formatNumber(state.averageCurrent), " 6.78 ");
}

} // namespace
