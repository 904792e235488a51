#include "commands/design_point.h"

#include "commands/command_runner.h"
#include "model/design.h"
#include "runtime/real_arithmetic.h"

DesignPoint readDesignPoint(std::string_view speed, std::string_view voltage) {
    DesignPoint point{};
    point.speed = readStoredArgument(speed, "the speed");
    // Compared as stored, as the dialogue compares: "2000.00006" is 2000.
    if (point.speed <= 0)
        throw UsageError{"the speed must be more than 0 cycles/ms: " + quoted(speed)};
    if (point.speed > design::speedLimit)
        throw UsageError{"the speed must be at most 2000 cycles/ms (24 MHz): " + quoted(speed)};
    storeSingle(point.cyclesPerMicrosecond, design::cyclesPerMicrosecondOf(point.speed));
    // The dialogue would stop at its first probe with a division by zero.
    if (point.cyclesPerMicrosecond == 0)
        throw UsageError{"the speed is too small: " + quoted(speed) +
                         " cycles/ms is 0 cycles/us in single precision"};
    point.voltage = readStoredArgument(voltage, "the voltage");
    if (!design::supplyLineAt(point.voltage))
        throw UsageError{"the voltage must be 3 or 5 (V): " + quoted(voltage)};
    return point;
}
