#include "commands/uart_rate.h"

#include "model/design.h"
#include "runtime/real_arithmetic.h"

#include <array>

namespace {

constexpr std::array<long, 10> fastestFirst{115200, 57600, 38400, 19200, 9600,
                                            4800,   2400,  1200,  600,   300};
// Timer 1 overflows in one bit time of the UART's variable-rate modes, and
// counts one a machine cycle: crystal periods a bit, for each count of the
// divisor 256 - TH1 (halved by SMOD).
constexpr int overflowsPerBit = 32;
constexpr int periodsPerBitAndCount = design::periodsPerMachineCycle * overflowsPerBit;

constexpr long smallestDivisor = 1;  // TH1 = 255
constexpr long largestDivisor = 256; // TH1 = 0, the 8-bit timer's whole period

ExtendedReal rateMade(long hertz, int smod, int th1) {
    const ExtendedReal divisor = multiply(periodsPerBitAndCount, subtract(largestDivisor, th1));
    return multiply(divide(hertz, divisor), smod == 1 ? 2 : 1);
}

UartSetting settingFor(long hertz, long baud, int smod, int th1) {
    const ExtendedReal made = rateMade(hertz, smod, th1);
    const ExtendedReal error = divide(subtract(made, baud), baud);
    return {baud, smod, th1, multiply(error, 100), made};
}

// The rate made falls as the divisor 256 - TH1 grows, so the nearest
// setting has one of the two divisors either side of the exact one, or the
// end of the divisors' range that the exact one lies beyond.
UartSetting nearestSetting(long hertz, long baud) {
    std::optional<UartSetting> nearest;
    for (int smod = 0; smod <= 1; ++smod) {
        const ExtendedReal exact =
            divide(multiply(hertz, smod == 1 ? 2 : 1), multiply(periodsPerBitAndCount, baud));
        const ExtendedReal below = floorOf(exact);
        for (const ExtendedReal candidate : {below, add(below, 1)}) {
            const ExtendedReal divisor =
                candidate < smallestDivisor
                    ? ExtendedReal(smallestDivisor)
                    : (candidate > largestDivisor ? ExtendedReal(largestDivisor) : candidate);
            const UartSetting setting = settingFor(
                hertz, baud, smod, static_cast<int>(largestDivisor - truncatedToInteger(divisor)));
            if (!nearest || absolute(setting.errorPercent) < absolute(nearest->errorPercent))
                nearest = setting;
        }
    }
    return *nearest;
}

} // namespace

std::optional<UartSetting> fastestUartRate(long hertz) {
    for (const long baud : fastestFirst) {
        const UartSetting setting = nearestSetting(hertz, baud);
        if (withinBaudError(setting, defaultBaudErrorPercent))
            return setting;
    }
    return std::nullopt;
}

UartSetting uartSettingFor(long hertz, long baud) {
    return nearestSetting(hertz, baud);
}

bool withinBaudError(const UartSetting& setting, ExtendedReal percent) {
    return absolute(setting.errorPercent) <= percent;
}
