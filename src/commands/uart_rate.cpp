#include "commands/uart_rate.h"

#include "runtime/real_arithmetic.h"

#include <array>

namespace {

constexpr std::array<long, 10> fastestFirst{115200, 57600, 38400, 19200, 9600,
                                            4800,   2400,  1200,  600,   300};

ExtendedReal rateMade(long hertz, int smod, int th1) {
    const ExtendedReal divisor = multiply(multiply(12, 32), subtract(256, th1));
    return multiply(divide(hertz, divisor), smod == 1 ? 2 : 1);
}

UartSetting settingFor(long hertz, long baud, int smod, int th1) {
    const ExtendedReal error = divide(subtract(rateMade(hertz, smod, th1), baud), baud);
    return {baud, smod, th1, multiply(error, 100)};
}

// The rate made falls as the divisor 256 - TH1 grows, so the nearest
// setting has one of the two divisors either side of the exact one.
std::optional<UartSetting> nearestSetting(long hertz, long baud) {
    std::optional<UartSetting> nearest;
    for (int smod = 0; smod <= 1; ++smod) {
        const ExtendedReal exact =
            divide(multiply(hertz, smod == 1 ? 2 : 1), multiply(multiply(12, 32), baud));
        const ExtendedReal below = floorOf(exact);
        for (const ExtendedReal divisor : {below, add(below, 1)}) {
            if (divisor < 1 || divisor > 256)
                continue;
            const UartSetting setting =
                settingFor(hertz, baud, smod, 256 - static_cast<int>(truncatedToInteger(divisor)));
            if (!nearest || absolute(setting.errorPercent) < absolute(nearest->errorPercent))
                nearest = setting;
        }
    }
    return nearest;
}

} // namespace

std::optional<UartSetting> fastestUartRate(long hertz) {
    for (const long baud : fastestFirst) {
        const std::optional<UartSetting> setting = nearestSetting(hertz, baud);
        if (setting && absolute(setting->errorPercent) <= 1)
            return setting;
    }
    return std::nullopt;
}
