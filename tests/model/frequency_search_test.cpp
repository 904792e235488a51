#include "model/frequency_search.h"

#include "console/number_format.h"
#include "frame/outcome.h"
#include "frame/real_arithmetic.h"
#include "support/dialogue_fixture.h"

#include <cstdio>

namespace {

struct FrequencySearchTest : DialogueFixture {
    SearchOutcome search(SingleReal speed, SingleReal voltage) {
        state.requiredSpeed = speed;
        state.supplyVoltage = voltage;
        storeSingle(state.cyclesPerMicrosecond, divide(speed, 1000));
        return FrequencySearch::run(context);
    }
};

std::string printed(SingleReal value) {
    return formatNumber(value);
}

TEST_F(FrequencySearchTest, StopsWhereTheCurrentRisesOrAbove24MHz) {
    struct Case {
        float speed;
        float voltage;
        SearchOutcome outcome;
        long steps;
        const char* frequency;
        const char* lowestCurrent;
        const char* utilisation;
    };
    constexpr auto minimum = SearchOutcome::MinimumFound;
    constexpr auto above = SearchOutcome::AboveMaximumFrequency;
    const Case cases[] = {
        {500, 5, minimum, 210, " 17.01601 ", " 6.574121 ", " .3526091 "},
        {500, 3, minimum, 155, " 12.93375 ", " 2.691431 ", " .4639024 "},
        {100, 5, minimum, 372, " 7.634652 ", " 3.113894 ", nullptr},
        {1000, 5, above, 140, " 24.0029 ", " 9.960056 ", " .4999397 "},
        {1000, 3, minimum, 85, " 18.24443 ", " 4.229909 ", nullptr},
        {2000, 5, above, 2, " 24.12 ", " 16.32 ", nullptr},
        {2000, 3, above, 2, " 24.12 ", " 6.94 ", nullptr},
        {1, 5, minimum, 834, " .7647305 ", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        sink.text.clear();
        const SearchOutcome outcome = search(c.speed, c.voltage);
        const std::string name = std::to_string(c.speed) + " at " + std::to_string(c.voltage);
        EXPECT_EQ(outcome, c.outcome) << name;
        EXPECT_EQ(lines(), c.steps) << name;
        EXPECT_EQ(printed(state.probeFrequency), c.frequency) << name;
        if (c.lowestCurrent) {
            EXPECT_EQ(printed(state.lowestCurrent), c.lowestCurrent) << name;
        }
        if (c.utilisation) {
            EXPECT_EQ(printed(state.utilisation), c.utilisation) << name;
        }
    }
}

TEST_F(FrequencySearchTest, TraceLinesShowFrequencyAndCurrentInTheirZones) {
    search(500, 5);
    const std::string text = shown();
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              placed({{1, " f "}, {15, " 6 "}, {29, " I "}, {43, " 8.58 "}}) + "\n" +
                  placed({{1, " f "}, {15, " 6.03 "}, {29, " I "}, {43, " 8.559119 "}}) + "\n");
}

TEST_F(FrequencySearchTest, OneMachineCyclePerMillisecondAtFiveVoltsStopsAtStep834) {
    search(1, 5);
    EXPECT_EQ(state.probeFrequency, 0.7647304534912109375f);
    EXPECT_EQ(state.lowestCurrent, 1.3557498455047607421875f);
    EXPECT_EQ(state.utilisation, 0.01569180376827716827392578125f);
    EXPECT_EQ(state.fullLoadFrequency, 0.012f);
}

TEST_F(FrequencySearchTest, ASubnormalSpeedSearchesToAMinimumWithoutAFault) {
    struct Case {
        float voltage;
        long steps;
    };
    for (const Case c : {Case{3, 16307}, Case{5, 16483}}) {
        sink.text.clear();
        const SingleReal speed = singleFromBits(0x000116C2);
        EXPECT_EQ(search(speed, c.voltage), SearchOutcome::MinimumFound);
        EXPECT_EQ(singleBits(state.cyclesPerMicrosecond), 0x00000047u);
        EXPECT_EQ(singleBits(state.fullLoadFrequency), 0x00000354u);
        EXPECT_EQ(lines(), c.steps) << c.voltage;
        EXPECT_EQ(pendingFault(), RunError::None);
    }
}

TEST_F(FrequencySearchTest, ZeroSpeedFaultsAtTheFirstUtilisationBeforeAnyTraceLine) {
    try {
        search(0, 5);
        FAIL() << "the search ended on its own";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.outcome.kind, Outcome::Kind::RunError);
        EXPECT_EQ(end.outcome.status, 11);
    }
    EXPECT_EQ(shown(), "\nError 11 at pgm-ctr: 991");
}

TEST_F(FrequencySearchTest, NegativeSpeedRunsUntilTheProbeNoLongerFitsASingle) {
    try {
        search(-1, 3);
        FAIL() << "the search ended on its own";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.outcome.status, 6);
    }
    const std::string text = shown();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18676 + 1);
    const auto lastLine = text.rfind(" f ");
    EXPECT_EQ(text.substr(lastLine, 22), placed({{1, " f "}, {15, "-3.39114"}}));
    EXPECT_EQ(text.substr(text.rfind('\n')), "\nError 6 at pgm-ctr: 1372");
}

} // namespace
