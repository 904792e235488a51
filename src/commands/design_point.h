#pragma once

#include "runtime/extended_real.h"

#include <string_view>

// The speed and supply voltage a command works for, stored as the dialogue
// stores its entries, and the speed per microsecond that the model reads.
struct DesignPoint {
    SingleReal speed;                // machine cycles per millisecond
    SingleReal voltage;              // one of a supply line
    SingleReal cyclesPerMicrosecond; // the speed / 1000
};

// Throws UsageError for what the dialogue would not search: a speed of 0 or
// less (or so small that a microsecond's share is 0) or above 2000, a
// voltage the part has no supply line for.
DesignPoint readDesignPoint(std::string_view speed, std::string_view voltage);
