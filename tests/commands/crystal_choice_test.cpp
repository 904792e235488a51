#include "commands/crystal_choice.h"

#include "commands/command_design.h"
#include "commands/command_runner.h"
#include "model/design.h"

#include <gtest/gtest.h>

#include <algorithm>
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
TEST(Crystals, EachEntrysTwoSpellingsAgreeAndTheyRise) {
    long previous = 0;
    for (const Crystal& crystal : standardCrystals) {
        EXPECT_EQ(hertzWritten(crystal.megahertz), crystal.hertz) << crystal.megahertz;
        EXPECT_GT(crystal.hertz, previous) << crystal.megahertz;
        previous = crystal.hertz;
    }
}

// A crystal is read as written, to the hertz, in any spelling of the
// number; the part's limit is taken and a hertz above it is not.
TEST(GivenCrystal, IsReadToTheHertzAsWritten) {
    struct Case {
        const char* written;
        long hertz;
    };
    const Case cases[] = {
        {"7.15909", 7159090},     {"715909E-5", 7159090},
        {".000001", 1},           {"1E-6", 1},
        {"24", 24000000},         {"2.4E1", 24000000},
        {"24.0000000", 24000000}, {"23.999999", 23999999},
        {"+6.5", 6500000},
    };
    for (const Case& c : cases) {
        const Crystal crystal = readCrystal(c.written);
        EXPECT_EQ(crystal.hertz, c.hertz) << c.written;
        EXPECT_EQ(crystal.megahertz, c.written);
    }
    const std::string range = "the crystal must be more than 0 MHz and at most 24 MHz: ";
    const std::string fine = "the crystal is held to a hertz, 6 decimals of a MHz: ";
    const std::pair<const char*, std::string> refused[] = {
        {"0", range + "'0'"},
        {"-6", range + "'-6'"},
        {"24.000001", range + "'24.000001'"},
        {"24.0000001", range + "'24.0000001'"},
        {"1E3", range + "'1E3'"},
        {"1E-7", fine + "'1E-7'"},
        {"7.1590901", fine + "'7.1590901'"},
        {"6.5MHz", "the crystal is not a number: '6.5MHz'"},
        {"", "the crystal is not a number: ''"},
    };
    for (const auto& [written, message] : refused) {
        try {
            readCrystal(written);
            ADD_FAILURE() << written << " taken";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.message, message);
        }
    }
}

// The crystals given join the standard ones in rising order, and one
// given that is listed already, or given twice, is one row.
TEST(GivenCrystal, JoinsTheListInOrderOnce) {
    const std::vector<Crystal> listed = crystalsListed({{"6.5", 6500000},
                                                        {"24", 24000000},
                                                        {"0.5", 500000},
                                                        {"6.5", 6500000},
                                                        {"7.159090", 7159090}});
    ASSERT_EQ(listed.size(), standardCrystals.size() + 2);
    EXPECT_EQ(listed.front().megahertz, "0.5");
    EXPECT_EQ(listed.back().megahertz, "24");
    for (std::size_t i = 1; i < listed.size(); ++i)
        EXPECT_LT(listed[i - 1].hertz, listed[i].hertz) << listed[i].megahertz;
    const auto at = [&](long hertz) {
        return std::find_if(listed.begin(), listed.end(),
                            [&](const Crystal& c) { return c.hertz == hertz; })
            ->megahertz;
    };
    EXPECT_EQ(at(6500000), "6.5");
    EXPECT_EQ(at(7159090), "7.15909");
    EXPECT_EQ(crystalsListed({}).size(), standardCrystals.size());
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
