#pragma once

#include <string_view>

// The four yes/no switches read from the environment once at start. None
// of them changes what is shown: there is one display and one arithmetic
// here, so they are read, kept and honoured only in that sense.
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
