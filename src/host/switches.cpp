/*
 * Reads three-way switches from the environment by the first letter of each value, then chooses
 * the arithmetic from the coprocessor one.
 */
#include "host/switches.h"

#include "runtime/extended_real.h"

SwitchValue readSwitch(const char* const* environment, std::string_view name) {
    if (environment == nullptr)
        return SwitchValue::NotSet;
    for (; *environment != nullptr; ++environment) {
        const std::string_view entry(*environment);
        // The size test comes first so that indexing the '=' stays in range; "VGAX=n" fails here
        // for VGA.
        if (entry.size() <= name.size() || entry.substr(0, name.size()) != name ||
            entry[name.size()] != '=')
            continue;
        // The first matching entry decides, even when "VGA=" yields NotSet.
        switch (entry.size() > name.size() + 1 ? entry[name.size() + 1] : '\0') {
        case 'T':
        case 't':
        case 'Y':
        case 'y': return SwitchValue::Yes;
        case 'F':
        case 'f':
        case 'N':
        case 'n': return SwitchValue::No;
        default: return SwitchValue::NotSet;
        }
    }
    return SwitchValue::NotSet;
}

Switches readSwitches(const char* const* environment) {
    return {readSwitch(environment, "87"), readSwitch(environment, "CGASNOWCHK"),
            readSwitch(environment, "HERC"), readSwitch(environment, "VGA")};
}

void applySwitches(const Switches& switches) {
    // NotSet counts as Yes here: both pass false.
    real_arithmetic::chooseSoftware(switches.coprocessor == SwitchValue::No);
}
