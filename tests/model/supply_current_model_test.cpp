/*
 * Checks single evaluations of the supply current: from the cycles per microsecond, the voltage
 * and a frequency, the model stores the utilisation, 12 x cycles / frequency, and then the average
 * current for that voltage. The tests set the inputs through the fixture and read back both
 * results, or the positions and the fault that the harness saw.
 */
#include "model/supply_current_model.h"

#include "model/model_harness.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"
#include "support/single_bits.h"

#include <gtest/gtest.h>

namespace {

// Five distinct numbers, so the trail tells which of the model's positions were passed.
constexpr SupplyCurrentModel::Positions somewhere{1, 2, 3, 4, 5};

struct SupplyCurrentModelTest : ::testing::Test {
    ModelHarness model;
    ModelState& state = model.state;

    void SetUp() override { clearPendingFault(); }
    void TearDown() override { clearPendingFault(); }

    // Takes cycles per microsecond directly, so 0.5 here matches a speed of 500 in a search. The
    // old averageCurrent is left in place.
    void evaluate(SingleReal cyclesPerMicrosecond, SingleReal voltage, SingleReal frequency) {
        state.cyclesPerMicrosecond = cyclesPerMicrosecond;
        state.supplyVoltage = voltage;
        SupplyCurrentModel::evaluate(state, model, frequency, somewhere);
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
    // These three are rounded to single as they are stored; the steps inside evaluate are not, and
    // the last bit of the current shows it.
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
    EXPECT_EQ(state.averageCurrent, 16.31999969482421875f); // 24 x 0.43 + 6
    evaluate(2, 3, 24);
    EXPECT_EQ(state.averageCurrent, 6.93999958038330078125f); // 24 x 0.21 + 1.9
}

TEST_F(SupplyCurrentModelTest, HalfACyclePerMicrosecondNearTheOptimum) {
    // The single on which the search of 500 at 5 volts ends: the current is just over that
    // search's lowest, 6.5741215.
    evaluate(0.5f, 5, 17.01601f);
    EXPECT_EQ(state.utilisation, 0.352609097957611083984375f);
    EXPECT_EQ(state.averageCurrent, 6.574124813079833984375f);
}

TEST_F(SupplyCurrentModelTest, ChangesOnlyUtilisationAndCurrent) {
    state.lowestCurrent = 9;
    // Differs from the 12 passed in, so a utilisation of 6 / 12 = 0.5 shows that the argument is
    // used.
    state.probeFrequency = 8;
    evaluate(0.5f, 5, 12);
    EXPECT_EQ(state.lowestCurrent, 9);
    EXPECT_EQ(state.probeFrequency, 8);
    EXPECT_EQ(state.utilisation, 0.5f);
    EXPECT_EQ(state.averageCurrent, 6.780000209808349609375f);
}

TEST_F(SupplyCurrentModelTest, EachVoltageStoresAndDecidesAtItsOwnPositions) {
    struct Case {
        float voltage;
        const char* trail;
        float current;
    };
    const Case cases[] = {
        {3, "1 2 3 4 ", 2.6949999332427978515625f},
        {5, "1 2 4 5 ", 6.780000209808349609375f},
        {4, "1 2 4 ", 99}, // neither line applies, so the current stays
    };
    for (const Case& c : cases) {
        model.trail.clear();
        model.traceEveryCheckPoint();
        // Neither line gives 99 at 12 MHz, so an untouched current can be told from a computed
        // one.
        state.averageCurrent = 99;
        evaluate(0.5f, c.voltage, 12);
        EXPECT_EQ(model.trail, c.trail) << c.voltage;
        EXPECT_EQ(state.averageCurrent, c.current) << c.voltage;
    }
}

TEST_F(SupplyCurrentModelTest, ZeroFrequencyFaultsAtTheUtilisationStore) {
    try {
        evaluate(0.5f, 5, 0);
        FAIL() << "no fault";
    } catch (const CheckPointFault& fault) {
        EXPECT_EQ(fault.error, RunError::DivisionByZero);
        EXPECT_EQ(fault.position, 1);
    }
    // The harness adds a position before it throws, so the faulting one is in the trail and
    // nothing follows it.
    EXPECT_EQ(model.trail, "1 ");
}

} // namespace
