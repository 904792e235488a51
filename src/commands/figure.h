#pragma once

#include "console/number_format.h"
#include "runtime/extended_real.h"

#include <string>

// A number as the dialogue prints it, without the blank that stands for a
// plus sign and the blank after it, to stand in a table or a field.
inline std::string figure(ExtendedReal value) {
    std::string text = formatNumber(value);
    text.pop_back();
    if (text.front() == ' ')
        text.erase(0, 1);
    return text;
}
