#pragma once

#include "runtime/extended_real.h"

#include <optional>

// Timer 1 in mode 2 as the UART's clock: baud = f / (12 x 32 x (256 - TH1))
// x 2^SMOD, with TH1 an integer from 0 to 255 and SMOD 0 or 1.
struct UartSetting {
    long baud; // the rate asked for, or the standard rate it stands for
    int smod;
    int th1;
    ExtendedReal errorPercent; // (rate made - baud) / baud x 100
    ExtendedReal rateMade;     // baud
};

// The error a designer accepts unless told otherwise, and the one within
// which a standard rate counts as made.
inline constexpr int defaultBaudErrorPercent = 1;

// The fastest of the standard rates 300, 600, 1200, 2400, 4800, 9600, 19200,
// 38400, 57600 and 115200 baud that a crystal of `hertz` makes within 1 %,
// with the setting nearest to it; SMOD 0 where both serve as well. None when
// no rate comes within 1 %.
std::optional<UartSetting> fastestUartRate(long hertz);

// Of all 512 settings, the one whose rate comes nearest to `baud` (at least
// 1), however far that is: TH1 = 0 for a rate below what the crystal can
// divide down to, TH1 = 255 with SMOD 1 for one above its fastest; SMOD 0
// where both serve as well.
UartSetting uartSettingFor(long hertz, long baud);

// Whether the setting's rate is within `percent` of the rate asked, either
// way; judged on the error as it is shown.
bool withinBaudError(const UartSetting& setting, ExtendedReal percent);
