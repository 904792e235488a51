#pragma once

#include <string_view>

// The four yes/no switches read from the environment once at start. None
// of them changes what is shown: "87" chooses the unit's own arithmetic or
// the software one, which give the same bits; there is one display here, so
// the other three are read and kept only.
enum class SwitchValue { NotSet, Yes, No };

struct Switches {
    SwitchValue coprocessor = SwitchValue::NotSet; // "87"
    SwitchValue cgaSnowCheck = SwitchValue::NotSet;
    SwitchValue hercules = SwitchValue::NotSet;
    SwitchValue vga = SwitchValue::NotSet;
};

// An entry counts when its name is exactly `name` followed by "="; the
// first character of its value decides: T or Y yes, F or N no, in either
// case; anything else, an empty value included, is not set. The first such
// entry wins.
SwitchValue readSwitch(const char* const* environment, std::string_view name);
Switches readSwitches(const char* const* environment);

// Chooses the arithmetic that "87" asks for, before any figure is computed.
void applySwitches(const Switches& switches);
