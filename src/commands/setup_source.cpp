/*
 * Turns a worked-out timer 0 frame, with an optional UART setting, into the text of a C program
 * for SDCC. A design is made first, and comes out empty when no 16-bit reload can give the
 * interval; the source is then joined from five pieces in a fixed order. The pieces share no state
 * but the design, yet they must agree with each other: the counter's declaration, its first value
 * and the interrupt routine that takes it down each choose between one byte and two by the same
 * test, at 256 interrupts.
 */
#include "commands/setup_source.h"

#include "commands/command_design.h"
#include "commands/figures.h"

#include <cstdint>
#include <cstdio>

// ---- The reload ---------------------------------------------------------------

namespace {

constexpr long timerCounts = 65'536; // mode 1's 16 bits
// DJNZ counts a byte from 256 when it holds 0.
constexpr long byteCounts = 256;

} // namespace

std::optional<long> reloadFor(long countsPerInterrupt, long latency) {
    // The timer has already run `latency` counts past its overflow when the reload is written over
    // them, so they are added back. With 10,000 counts and a latency of 8 the reload is 65,536 -
    // 10,000 + 8 = 55,544, or 0xD8F8.
    const long reload = timerCounts - countsPerInterrupt + latency;
    // An interval no longer than the latency would need a reload of 65,536 or more, which 16 bits
    // cannot hold: 8 counts with a latency of 8 give exactly 65,536. A negative reload means an
    // interval longer than the timer's whole period plus the latency.
    if (countsPerInterrupt <= latency || reload < 0 || reload >= timerCounts)
        return std::nullopt;
    return reload;
}

std::optional<SetupDesign> setupDesign(const FrameTimer& timer,
                                       const std::optional<UartSetting>& uart, long latency) {
    const std::optional<long> reload = reloadFor(timer.countsPerInterrupt, latency);
    if (!reload)
        return std::nullopt;
    // Filled by position, and several of the values are plain longs, so two of them exchanged
    // would still compile.
    return SetupDesign{
        timer.hertz, timer.frame, timer.interruptsPerFrame, timer.countsPerInterrupt, *reload,
        latency,     uart};
}

// ---- The set-up ---------------------------------------------------------------

namespace {

// Only the low byte is kept. Callers rely on it: a count of 256 comes out as 0x00, which DJNZ
// takes as 256, and a 16-bit reload passed whole gives its low half.
std::string hexByte(long value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02lX", value & 0xFF);
    return text;
}

std::string megahertz(long hertz) {
    return exactDecimal(hertz, 6);
}

// The frame's count of interrupts in the two bytes DJNZ takes down, the
// low one first: low + 256 x (high - 1) interrupts, each byte from 1 to
// 256 with 256 written 0.
struct FrameCount {
    long low;
    long high;
};

FrameCount frameCount(long interrupts) {
    // Rounded up, so that the low byte's share is never 0. For 1,000 interrupts high is 1,255 /
    // 256 = 4 and low is 1,000 - 768 = 232; for 512 they are 2 and 256. Two bytes reach 65,536
    // interrupts at most, with both at 256.
    const long high = (interrupts + byteCounts - 1) / byteCounts;
    return {interrupts - byteCounts * (high - 1), high};
}

std::string head(const SetupDesign& design) {
    std::string text = "/* The register set-up of a design, for SDCC: sdcc -mmcs51 setup.c\n"
                       " *\n"
                       " * Crystal " +
                       megahertz(design.hertz) + " MHz; frame " + frameMilliseconds(design.frame) +
                       " ms, " + std::to_string(design.interruptsPerFrame) + " x " +
                       std::to_string(design.countsPerInterrupt) +
                       " machine cycles of timer 0 in mode 1.\n";
    if (design.uart) {
        const UartSetting& uart = *design.uart;
        text += " * UART in mode 1 at " + std::to_string(uart.baud) + " baud: timer 1 in mode 2, " +
                "TH1 " + hexByte(uart.th1) + ", SMOD " + std::to_string(uart.smod) + ", " +
                decimal(uart.rateMade) + " baud made (" + decimal(uart.errorPercent) + " %).\n";
    } else {
        text += " * No UART: timer 1 stays off.\n";
    }
    const std::string latency = std::to_string(design.latency);
    text += " *\n";
    // The routine written further down is the same for every latency; only its reload value
    // changes. For any other latency the heading therefore has to say that the routine must be
    // exchanged.
    if (design.latency == setupReloadLatency)
        text += " * The interrupt routine writes the reload " + latency +
                " machine cycles after timer 0's overflow,\n"
                " * which the timer has counted by then: it writes 65536 - " +
                std::to_string(design.countsPerInterrupt) + " + " + latency + ".\n";
    else
        text += " * The reload is worked for a routine of one's own that writes it " + latency +
                "\n"
                " * machine cycles after timer 0's overflow: 65536 - " +
                std::to_string(design.countsPerInterrupt) + " + " + latency +
                ". The routine below\n"
                " * takes " +
                std::to_string(setupReloadLatency) + ": put that routine in its place.\n";
    text += " * That holds while the interrupt finds the processor idle: the frame's\n"
            " * work must end before the next interrupt is due, and an instruction put\n"
            " * before the reload adds its cycles to every interval.\n"
            " */\n\n"
            "#include <8051.h>\n\n";
    return text;
}

// DJNZ works on a directly addressed byte, hence `__data`. Exactly 256 interrupts still fit one
// byte, held as 0.
std::string counters(const SetupDesign& design) {
    if (design.interruptsPerFrame <= byteCounts)
        return "/* Timer 0 interrupts left in this frame. */\n"
               "__data unsigned char interruptsLeft;\n";
    return "/* Timer 0 interrupts left in this frame: the low byte counts down from\n"
           " * 256 for each count of the high one. */\n"
           "__data unsigned int interruptsLeft;\n";
}

std::string setUp(const SetupDesign& design) {
    // No latency is added here, since TH0 and TL0 are loaded while the timer stands still: 10,000
    // counts start from 55,536, or 0xD8F0, whatever the routine's own reload is.
    const long first = timerCounts - design.countsPerInterrupt;
    const FrameCount count = frameCount(design.interruptsPerFrame);
    std::string text = "/* Set when a frame begins; main's loop clears it. */\n"
                       "volatile __bit frameStarts;\n\n"
                       "void setUp(void)\n"
                       "{\n";
    if (design.uart) {
        const UartSetting& uart = *design.uart;
        text += "    TMOD = T1_M1 | T0_M0;   /* timer 1 in mode 2, timer 0 in mode 1 */\n"
                "    TH1 = " +
                hexByte(uart.th1) +
                ";             /* the UART's divisor, reloaded at each overflow */\n"
                "    TL1 = " +
                hexByte(uart.th1) + ";\n";
        // Either form changes SMOD alone and leaves PCON's other bits as they are.
        text += uart.smod == 1 ? "    PCON |= SMOD;           /* the rate doubled */\n"
                               : "    PCON &= ~SMOD;          /* the rate not doubled */\n";
        text += "    SCON = 0x50;            /* mode 1: 8 data bits, receiver on */\n";
    } else {
        text += "    TMOD = T0_M0;           /* timer 0 in mode 1 */\n";
    }
    text += "    /* The first interval has no routine's cycles before its reload. */\n"
            "    TH0 = " +
            hexByte(first >> 8) +
            ";\n"
            "    TL0 = " +
            hexByte(first) + ";\n";
    // The two-byte value is joined as text, the second "0x" cut off: 1,000 interrupts give 0x04
    // and 0xE8, so 0x04E8. SDCC stores the low byte first, where the routine's first DJNZ expects
    // it.
    if (design.interruptsPerFrame <= byteCounts)
        text += "    interruptsLeft = " + std::to_string(design.interruptsPerFrame % byteCounts) +
                ";\n";
    else
        text +=
            "    interruptsLeft = " + hexByte(count.high) + hexByte(count.low).substr(2) + ";\n";
    text += "    frameStarts = 0;\n"
            "    ET0 = 1;\n"
            "    EA = 1;\n";
    // Timer 1 only clocks the UART; its interrupt is not enabled. Timer 0 starts last, once its
    // counter and flag are set.
    if (design.uart)
        text += "    TR1 = 1;\n";
    text += "    TR0 = 1;\n"
            "}\n\n";
    return text;
}

std::string routine(const SetupDesign& design) {
    const FrameCount count = frameCount(design.interruptsPerFrame);
    std::string text = "/* Timer 0's overflow. The reload comes first, TH0 before TL0 so that no\n"
                       " * carry out of TL0 is lost, and nothing is saved before it: each\n"
                       " * interval is then " +
                       std::to_string(design.countsPerInterrupt) +
                       " machine cycles, whatever the compiler's options. DJNZ\n"
                       " * and SETB leave the flags and registers as they were. */\n"
                       "void timer0Overflow(void) __interrupt(TF0_VECTOR) __naked\n"
                       "{\n"
                       "    __asm\n"
                       "        mov     _TH0,#" +
                       hexByte(design.reload >> 8) +
                       "\n"
                       "        mov     _TL0,#" +
                       hexByte(design.reload) + "\n";
    // A DJNZ that does not reach 0 jumps straight to the RETI. With two bytes, the low one starts
    // at 232 for 1,000 interrupts, then wraps from 0 and takes 256 for each further count of the
    // high one: 232 + 3 x 256. Both are refilled only when the frame ends.
    if (design.interruptsPerFrame <= byteCounts) {
        text += "        djnz    _interruptsLeft,00001$\n"
                "        mov     _interruptsLeft,#" +
                std::to_string(count.low % byteCounts) + "\n";
    } else {
        text += "        djnz    _interruptsLeft,00001$\n"
                "        djnz    (_interruptsLeft + 1),00001$\n"
                "        mov     _interruptsLeft,#" +
                hexByte(count.low) +
                "\n"
                "        mov     (_interruptsLeft + 1),#" +
                hexByte(count.high) + "\n";
    }
    text += "        setb    _frameStarts\n"
            "    00001$:\n"
            "        reti\n"
            "    __endasm;\n"
            "}\n\n";
    return text;
}

// Interrupts within a frame also end the idling, so the flag decides whether there is work. It is
// cleared before the work, so a frame that begins meanwhile is not wiped out.
std::string mainLoop() {
    return "void main(void)\n"
           "{\n"
           "    setUp();\n"
           "    for (;;) {\n"
           "        PCON |= IDL;        /* idle until the next interrupt */\n"
           "        if (frameStarts) {\n"
           "            frameStarts = 0;\n"
           "            /* The frame's work. */\n"
           "        }\n"
           "    }\n"
           "}\n";
}

} // namespace

std::string setupSource(const SetupDesign& design) {
    // The order matters to the compiler: the heading brings in the register names, and the counter
    // and flag are declared before the routine and the loop that use them.
    return head(design) + counters(design) + setUp(design) + routine(design) + mainLoop();
}
