#pragma once

#include "commands/timers.h"

#include <optional>
#include <string>

// The register set-up of a design as one C source for SDCC's 8051 port, for
// the designer to paste and start from: timer 1 as the UART's clock, timer 0
// as the frame's, its interrupt routine, and a main loop that idles between
// interrupts.

// ---- The reload ---------------------------------------------------------------

// Machine cycles the printed routine's timer 0 counts from its overflow to
// the reload's effect: the processor, idle, answers the interrupt in 3
// (the flag is polled in the cycle after the overflow, then the hardware's
// call to the vector takes 2), the vector's LJMP takes 2, the MOV to TH0 2,
// and the MOV to TL0 writes in the first of its 2, so that the timer reads
// the reload 8 counts after it read 0. The routine is written in the
// assembler, with no register saved before the reload, so that no choice
// of the compiler's (its optimiser, a register pushed) moves it.
inline constexpr long setupReloadLatency = 8;

// The reload TH0:TL0 of a routine that writes it `latency` machine cycles
// after the overflow, for interrupts `countsPerInterrupt` machine cycles
// apart. The timer has counted those cycles already when the reload takes
// effect, so the reload stands that many counts nearer the overflow:
// 65,536 - counts + latency. None where no 16-bit value gives the interval
// (counts at most the latency, or beyond 65,536 + latency).
std::optional<long> reloadFor(long countsPerInterrupt, long latency);

// ---- The set-up ---------------------------------------------------------------

// The registers a design sets, and what they stand for in the comments.
struct SetupDesign {
    long hertz;
    FrameLength frame;
    long interruptsPerFrame; // timer 0 overflows a frame, 1 to 65,535
    long countsPerInterrupt; // machine cycles between overflows, for the first one
    long reload;             // TH0:TL0 as the routine writes it
    // The machine cycles from the overflow to the reload's effect that the
    // reload was worked for: the printed routine's, or those of a routine
    // of the designer's own.
    long latency;
    std::optional<UartSetting> uart;
};

// The set-up for a frame timer in mode 1 and a UART setting (none leaves
// timer 1 and the UART off), its reload worked for `latency` cycles; none
// where no reload makes the timer's interval (reloadFor).
std::optional<SetupDesign> setupDesign(const FrameTimer& timer,
                                       const std::optional<UartSetting>& uart,
                                       long latency = setupReloadLatency);

// The C source: `#include <8051.h>`, a set-up function, the timer 0
// interrupt routine, and a main that calls the set-up and then idles in a
// loop, marking where the frame's work goes.
std::string setupSource(const SetupDesign& design);
