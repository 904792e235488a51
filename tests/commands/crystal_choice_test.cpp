#include "commands/crystal_choice.h"

#include "commands/command_design.h"
#include "model/design.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The hertz a written frequency in MHz stands for, worked digit by digit:
// "3.579545" is 3,579,545 Hz. None (-1) for a text finer than a hertz.
long hertzWritten(std::string_view megahertz) {
    long hertz = 0;
    int decimals = -1;
    for (const char c : megahertz) {
        if (c == '.') {
            decimals = 0;
            continue;
        }
        hertz = 10 * hertz + (c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    for (int i = decimals < 0 ? 0 : decimals; i < 6; ++i)
        hertz *= 10;
    return decimals > 6 ? -1 : hertz;
}

// Each crystal is written twice, as a designer writes it for the model and
// in hertz for the UART's and the timer's divisions; a slip in either
// would give a row whose figures belong to two crystals. The rows rise in
// frequency, which the choice of the lower of equal currents relies on.
TEST(StandardCrystals, EachEntrysTwoSpellingsAgreeAndTheyRise) {
    long previous = 0;
    for (const StandardCrystal& crystal : standardCrystals) {
        EXPECT_EQ(hertzWritten(crystal.megahertz), crystal.hertz) << crystal.megahertz;
        EXPECT_GT(crystal.hertz, previous) << crystal.megahertz;
        previous = crystal.hertz;
    }
}

// A supply line that only this test has, between the part's two: its row
// alone gives the commands' texts that name the supplies and its rating.
constexpr design::SupplyLine atThreePointThree{3.3f, {0.5f, 2, 0.25f, 1}, 16, {"3.0", "3.6"}};
constexpr std::array threeLines{design::supplyLines[0], atThreePointThree, design::supplyLines[1]};

TEST(TestOnlySupplyLine, GetsItsTextsAndItsRatingFromItsRow) {
    EXPECT_EQ(supplyVoltages(threeLines), "3, 3.3 or 5");
    EXPECT_EQ(supplyVoltages(design::supplyLines), "3 or 5");
    EXPECT_EQ(ratingSupplies(atThreePointThree, threeLines),
              "at 3.0 to 3.6 V; 24 MHz needs 4.0 to 6.0 V");
    EXPECT_EQ(ratingSupplies(design::supplyLines[0], design::supplyLines),
              "at 2.7 to 6 V; 24 MHz needs 4.0 to 6.0 V");
    EXPECT_TRUE(ratingLimits(atThreePointThree));
    EXPECT_TRUE(ratedAt(atThreePointThree, 16));
    EXPECT_FALSE(ratedAt(atThreePointThree, 16.000002f));
    EXPECT_FALSE(ratingLimits(design::supplyLines[1]));
    EXPECT_EQ(design::supplyLineAt(3.3f, threeLines), &threeLines[1]);
    EXPECT_EQ(design::supplyLineAt(3.3f), nullptr);
}

// A table of which no line is rated to the part's limit names no supply
// for it.
TEST(TestOnlySupplyLine, ATableWithoutTheLimitsSupplyNamesNone) {
    constexpr std::array lowOnly{design::supplyLines[0], atThreePointThree};
    EXPECT_EQ(ratingSupplies(atThreePointThree, lowOnly), "at 3.0 to 3.6 V");
}

} // namespace
