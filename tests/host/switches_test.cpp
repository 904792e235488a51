/*
 * Checks how yes/no switches are read from a null-terminated array of NAME=value strings, and how
 * applying them selects the real arithmetic. The arrays are built here, so the process's own
 * environment plays no part.
 */
#include "host/switches.h"

#include "runtime/extended_real.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SwitchValue read(std::vector<const char*> environment, std::string_view name) {
    // readSwitch gets no length, so the null pushed here is what ends the array.
    environment.push_back(nullptr);
    return readSwitch(environment.data(), name);
}

TEST(Switches, FirstCharacterOfTheValueDecides) {
    struct Case {
        const char* entry;
        SwitchValue value;
    };
    // The name must match exactly up to the equals sign, so "870=Y" and "87 =Y" miss. In "87= Y"
    // the first character of the value is the space, which decides nothing.
    const Case cases[] = {
        {"87=T", SwitchValue::Yes},          {"87=y", SwitchValue::Yes},
        {"87=Yes please", SwitchValue::Yes}, {"87=true", SwitchValue::Yes},
        {"87=F", SwitchValue::No},           {"87=n", SwitchValue::No},
        {"87=no", SwitchValue::No},          {"87=", SwitchValue::NotSet},
        {"87=1", SwitchValue::NotSet},       {"87= Y", SwitchValue::NotSet},
        {"87", SwitchValue::NotSet},         {"870=Y", SwitchValue::NotSet},
        {"X87=Y", SwitchValue::NotSet},      {"87 =Y", SwitchValue::NotSet},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read({"PATH=/bin", c.entry}, "87"), c.value) << c.entry;
}

TEST(Switches, NamesAreExactAndUpperCase) {
    EXPECT_EQ(read({"vga=Y"}, "VGA"), SwitchValue::NotSet);
    EXPECT_EQ(read({"VGA=Y"}, "VGA"), SwitchValue::Yes);
    EXPECT_EQ(read({}, "HERC"), SwitchValue::NotSet);

    const char* environment[] = {"HERC=n", "CGASNOWCHK=t", "87=F", "VGA=x", nullptr};
    const Switches all = readSwitches(environment);
    EXPECT_EQ(all.coprocessor, SwitchValue::No);
    EXPECT_EQ(all.cgaSnowCheck, SwitchValue::Yes);
    EXPECT_EQ(all.hercules, SwitchValue::No);
    EXPECT_EQ(all.vga, SwitchValue::NotSet);
}

TEST(Switches, EightySevenNoChoosesTheSoftwareArithmetic) {
    // The choice of arithmetic outlives applySwitches, so it is saved here and restored at the
    // end. The checks between are EXPECTs, which do not return early and skip the restoring.
    const bool before = real_arithmetic::software();
    const char* no[] = {"87=N", nullptr};
    applySwitches(readSwitches(no));
    EXPECT_TRUE(real_arithmetic::software());
    // Where there is a native arithmetic, "87=Y" and no "87" choose it.
    for (const char* entry : {"87=Y", "VGA=N"}) {
        const char* environment[] = {entry, nullptr};
        applySwitches(readSwitches(environment));
        EXPECT_EQ(real_arithmetic::software(), !real_arithmetic::nativeAvailable) << entry;
    }
    real_arithmetic::chooseSoftware(before);
}

} // namespace
