/*
 * Runs whole searches for the frequency of least supply current and pins how each ends, how many
 * probes it makes and what it leaves in the state. A search starts at the full-load frequency, 12
 * times the cycles per microsecond, and multiplies the probe by 1.005 until the current rises, the
 * probe passes 24 MHz, a step leaves it unmoved, or a check point throws a fault. The harness
 * keeps the probes and the trail of positions for the tests to read afterwards. Expected reals are
 * exact singles, so even a last-bit difference fails.
 */
#include "model/frequency_search.h"

#include "model/model_harness.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_error.h"
#include "support/single_bits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pending fault lives outside the harness, so a new harness does not clear it; a tracing mark
// left by one test would otherwise reach the next.
struct FrequencySearchTest : ::testing::Test {
    ModelHarness model;

    void SetUp() override { clearPendingFault(); }
    void TearDown() override { clearPendingFault(); }

    // The fault that ended the search; a search that ends on its own fails.
    CheckPointFault searchUntilFault(SingleReal speed, SingleReal voltage) {
        try {
            model.search(speed, voltage);
        } catch (const CheckPointFault& fault) {
            return fault;
        }
        // ADD_FAILURE lets the function go on and return a value, which a fatal assertion cannot
        // do outside a void function.
        ADD_FAILURE() << "the search ended on its own";
        return {RunError::None, 0};
    }
};

constexpr auto minimum = SearchOutcome::MinimumFound;
constexpr auto above = SearchOutcome::AboveMaximumFrequency;
constexpr auto unmoved = SearchOutcome::ProbeCannotMove;

TEST_F(FrequencySearchTest, FiveHundredAtFiveVoltsWithNoScreen) {
    EXPECT_EQ(model.search(500, 5), minimum);
    // 210 probes are 209 steps from 6 MHz: 6 x 1.005^209 is about 17.016.
    ASSERT_EQ(model.probes.size(), 210u);
    EXPECT_EQ(model.probes.front().frequency, 6);
    EXPECT_EQ(model.probes.front().current, 8.5799999237060546875f);
    EXPECT_EQ(model.probes.back().frequency, 17.016010284423828125f);
    EXPECT_EQ(model.state.fullLoadFrequency, 6);
    EXPECT_EQ(model.state.probeFrequency, 17.016010284423828125f);
    EXPECT_EQ(model.state.lowestCurrent, 6.5741214752197265625f);
    EXPECT_EQ(singleBits(model.state.utilisation), singleBits(0.352609097957611083984375f));
    // The least current is the one met just before the rise that ended it.
    EXPECT_EQ(model.probes[208].current, model.state.lowestCurrent);
    // Each evaluation overwrites averageCurrent, so it and probeFrequency describe the probe that
    // rose, one step past the frequency of lowestCurrent.
    EXPECT_EQ(model.probes.back().current, model.state.averageCurrent);
    EXPECT_GT(model.state.averageCurrent, model.state.lowestCurrent);
}

TEST_F(FrequencySearchTest, StopsWhereTheCurrentRisesOrAbove24MHz) {
    struct Case {
        float speed;
        float voltage;
        SearchOutcome outcome;
        std::size_t probes;
        float frequency;
        float lowestCurrent;
        float utilisation;
    };
    // At 2000 the full load is exactly 24 MHz, which is not yet above the limit; the next probe,
    // 24 x 1.005 = 24.12, is. That probe ends the search before its current can be kept, so
    // lowestCurrent stays at the first probe's 16.32 or 6.94.
    const Case cases[] = {
        {500, 3, minimum, 155, 12.93375492095947265625f, 2.691430568695068359375f,
         0.463902413845062255859375f},
        {100, 5, minimum, 372, 7.634651660919189453125f, 3.113893985748291015625f,
         0.157178103923797607421875f},
        {1000, 5, above, 140, 24.0028972625732421875f, 9.960056304931640625f,
         0.4999396502971649169921875f},
        {1000, 3, minimum, 85, 18.2444324493408203125f, 4.22990894317626953125f,
         0.657734930515289306640625f},
        {2000, 5, above, 2, 24.119998931884765625f, 16.31999969482421875f,
         0.9950249195098876953125f},
        {2000, 3, above, 2, 24.119998931884765625f, 6.93999958038330078125f,
         0.9950249195098876953125f},
        {1, 5, minimum, 834, 0.7647304534912109375f, 1.3557498455047607421875f,
         0.01569180376827716827392578125f},
        // The least speed whose first step moves the probe (nine units of
        // 2^-149 a microsecond): a long walk up through the subnormals.
        {1.2E-41f, 5, minimum, 16880, 5.9636914784277905710041522979736328125e-07f,
         1.2000000476837158203125f, 2.537693897499390678964917891577573232397e-37f},
    };
    for (const Case& c : cases) {
        model = ModelHarness{};
        const std::string name = std::to_string(c.speed) + " at " + std::to_string(c.voltage);
        EXPECT_EQ(model.search(c.speed, c.voltage), c.outcome) << name;
        EXPECT_EQ(model.probes.size(), c.probes) << name;
        EXPECT_EQ(model.state.probeFrequency, c.frequency) << name;
        EXPECT_EQ(model.state.lowestCurrent, c.lowestCurrent) << name;
        EXPECT_EQ(model.state.utilisation, c.utilisation) << name;
    }
}

TEST_F(FrequencySearchTest, StoresDecisionsAndProbesInTheirOrder) {
    struct Case {
        float speed;
        float voltage;
        const char* start; // the stores before the loop and the first step
        const char* end;
    };
    // 991 to 1148 are the current model's positions, which differ by voltage. A rise ends the
    // search at 1236, a probe above 24 MHz at 1262 and an unmoved probe at 1398; a search that
    // goes on passes all three and returns to 991.
    const Case cases[] = {
        {500, 5,
         "905 912 918 991 1003 1097 1148 probe 1236 1262 1315 1372 1398 991 1003 1097 1148 probe ",
         "1398 991 1003 1097 1148 probe 1236 "},
        {500, 3,
         "905 912 918 991 1003 1051 1097 probe 1236 1262 1315 1372 1398 991 1003 1051 1097 probe ",
         "1398 991 1003 1051 1097 probe 1236 "},
        {1000, 5, "905 912 918 991 1003 1097 1148 probe 1236 1262 1315 1372 1398 ",
         "1398 991 1003 1097 1148 probe 1236 1262 "},
        {1E-42f, 5, "905 912 918 991 1003 1097 1148 probe 1236 1262 1315 1372 1398 ",
         "probe 1236 1262 1315 1372 1398 "},
    };
    for (const Case& c : cases) {
        model = ModelHarness{};
        // The longest run here takes 210 probes, so the limit cuts off only a search that fails to
        // end.
        model.probeLimit = 1000;
        model.traceEveryCheckPoint();
        try {
            model.search(c.speed, c.voltage);
        } catch (const ProbeLimitReached&) {
            ADD_FAILURE() << c.speed << " does not end";
        }
        const std::string start = c.start;
        const std::string end = c.end;
        EXPECT_EQ(model.trail.substr(0, start.size()), start) << c.speed;
        // The sizes are unsigned, so a trail shorter than the ending would wrap the subtraction
        // below.
        ASSERT_GE(model.trail.size(), end.size());
        EXPECT_EQ(model.trail.substr(model.trail.size() - end.size()), end) << c.speed;
    }
}

TEST_F(FrequencySearchTest, OneMachineCyclePerMillisecondAtFiveVoltsStopsAtStep834) {
    model.search(1, 5);
    EXPECT_EQ(model.probes.size(), 834u);
    EXPECT_EQ(model.state.probeFrequency, 0.7647304534912109375f);
    EXPECT_EQ(model.state.lowestCurrent, 1.3557498455047607421875f);
    EXPECT_EQ(model.state.utilisation, 0.01569180376827716827392578125f);
    EXPECT_EQ(model.state.fullLoadFrequency, 0.012f);
}

TEST_F(FrequencySearchTest, ASubnormalSpeedSearchesToAMinimumWithoutAFault) {
    struct Case {
        float voltage;
        std::size_t probes;
    };
    for (const Case c : {Case{3, 16307}, Case{5, 16483}}) {
        model = ModelHarness{};
        // This is 71362 units of 2^-149. A thousandth rounds to 71 (0x47), and 12 x 71 is 852
        // (0x354), large enough to move: 852 x 1.005 = 856.26 rounds to 856.
        const SingleReal speed = singleFromBits(0x000116C2);
        EXPECT_EQ(model.search(speed, c.voltage), minimum);
        EXPECT_EQ(singleBits(model.state.cyclesPerMicrosecond), 0x00000047u);
        EXPECT_EQ(singleBits(model.state.fullLoadFrequency), 0x00000354u);
        EXPECT_EQ(model.probes.size(), c.probes) << c.voltage;
        // Check points throw the faults they find, so this looks for one recorded after the last
        // of them.
        EXPECT_EQ(pendingFault(), RunError::None);
    }
}

// From 12 to 96 units of 2^-149 MHz, 1.005 times the probe rounds back to
// it; positive or negative, the search must end instead of repeating it.
TEST_F(FrequencySearchTest, AProbeThatAStepCannotMoveEndsTheSearchAfterItsOneProbe) {
    struct Case {
        float speed;
        float voltage;
        std::uint32_t frequency;
        float current;
    };
    // 1E-42 is about 714 units of 2^-149; a thousandth rounds to 1, so full load is 12 units, and
    // 12.06 rounds back to 12. 1.19E-41 gives 8 units and so 96 (0x60), where 96.48 rounds back
    // too.
    const Case cases[] = {
        {1E-42f, 5, 0x0000000C, 6},
        {-1E-42f, 5, 0x8000000C, 6},
        {7.1E-43f, 3, 0x0000000C, 1.89999997615814208984375f},
        {1.19E-41f, 5, 0x00000060, 6},
        {-1.19E-41f, 3, 0x80000060, 1.89999997615814208984375f},
    };
    for (const Case& c : cases) {
        model = ModelHarness{};
        model.probeLimit = 5;
        try {
            EXPECT_EQ(model.search(c.speed, c.voltage), unmoved) << c.speed;
        } catch (const ProbeLimitReached&) {
            ADD_FAILURE() << c.speed << " repeats its probe";
        }
        ASSERT_EQ(model.probes.size(), 1u) << c.speed;
        EXPECT_EQ(singleBits(model.probes[0].frequency), c.frequency) << c.speed;
        EXPECT_EQ(model.probes[0].current, c.current) << c.speed;
        // Left as the last step stored it, for a report of the state.
        EXPECT_EQ(singleBits(model.state.probeFrequency), c.frequency) << c.speed;
        EXPECT_EQ(singleBits(model.state.fullLoadFrequency), c.frequency) << c.speed;
        EXPECT_EQ(model.state.lowestCurrent, c.current) << c.speed;
        EXPECT_EQ(model.state.utilisation, 1) << c.speed;
    }
}

TEST_F(FrequencySearchTest, ZeroSpeedFaultsAtTheFirstUtilisationBeforeAnyProbe) {
    const CheckPointFault fault = searchUntilFault(0, 5);
    EXPECT_EQ(fault.error, RunError::DivisionByZero);
    // Zero speed makes the full-load frequency 0 as well, so the utilisation store at 991 meets 0
    // divided by 0.
    EXPECT_EQ(fault.position, 991);
    EXPECT_TRUE(model.probes.empty());
}

TEST_F(FrequencySearchTest, NegativeSpeedRunsUntilTheProbeNoLongerFitsASingle) {
    const CheckPointFault fault = searchUntilFault(-1, 3);
    EXPECT_EQ(fault.error, RunError::Overflow);
    // A negative probe is not above 24 MHz and its current keeps falling, so neither ending
    // applies. The steps go on until -3.39114E+38 x 1.005, about -3.408E+38, is beyond the largest
    // single, 3.40282E+38; 1372 is where the next probe is stored.
    EXPECT_EQ(fault.position, 1372);
    ASSERT_EQ(model.probes.size(), 18676u);
    EXPECT_EQ(singleBits(model.probes.back().frequency), 0xFF7F1EFBu); // -3.39114E+38
    // The step that overflowed stored nothing.
    EXPECT_EQ(model.state.probeFrequency, model.probes.back().frequency);
}

} // namespace
