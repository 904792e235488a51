/*
 * Checks the path from a crystal frequency and a frame length to the text of an 8051 set-up
 * program. A timer from frameTimer and an optional UART setting go into setupDesign, whose result
 * setupSource turns into source text. The reload arithmetic and the design's figures are compared
 * as numbers, the text by searching it for fragments. Nothing here is compiled for the 8051 or run
 * on it.
 */
#include "commands/setup_source.h"

#include "commands/timers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Whether the set-up's cycles hold on the 8051 is the bench's to judge
// (tests/bench/setup_bench.cpp); these check what the source writes.

namespace {

constexpr std::int64_t millisecond = picosecondsPerMillisecond;

// The reload is 65536 - counts + latency: 65536 - 15360 = 0xC400, and a latency of 8 makes it
// 0xC408. It must fit 16 bits, so with latency 8 the counts may run from 9 (0xFFFF) to 65544 (0);
// one step beyond either end gives no value.
TEST(ReloadFor, StandsTheLatencyNearerTheOverflow) {
    struct Case {
        long counts;
        long latency;
        std::optional<long> reload;
    };
    const Case cases[] = {
        {15360, 8, 0xC408},           {15360, 0, 0xC400}, {65536, 8, 8},        {65536 + 8, 8, 0},
        {65536 + 9, 8, std::nullopt}, {9, 8, 0xFFFF},     {8, 8, std::nullopt}, {1, 0, 0xFFFF},
        {0, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reloadFor(c.counts, c.latency), c.reload) << c.counts << " " << c.latency;
}

TEST(SetupDesign, TakesTheTimersFiguresAndTheRoutinesLatency) {
    const FrameTimer timer = frameTimer(18'432'000, {10 * millisecond});
    const std::optional<SetupDesign> design = setupDesign(timer, uartSettingFor(18'432'000, 19200));
    ASSERT_TRUE(design);
    // 18.432 MHz over 12 clocks a machine cycle is 1,536,000 counts a second, so 10 ms takes 15360
    // and fits one interrupt.
    EXPECT_EQ(design->countsPerInterrupt, 15360);
    EXPECT_EQ(design->interruptsPerFrame, 1);
    EXPECT_EQ(design->reload, 0xC400 + setupReloadLatency);
    // 0.01 ms at 1.8432 MHz is 2 counts, fewer than the routine takes to
    // reload.
    EXPECT_FALSE(setupDesign(frameTimer(1'843'200, {millisecond / 100}), std::nullopt));
}

// An exact substring search: spaces and line breaks in the part count too.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SetupSource, WritesEachRegisterOfTheDesign) {
    const std::string source = setupSource(*setupDesign(frameTimer(18'432'000, {10 * millisecond}),
                                                        uartSettingFor(18'432'000, 19200)));
    // Fragments are sought separately, so only those spanning several lines fix an order, such as
    // interrupts being enabled before the timers run. The set-up loads 0xC400, the interrupt
    // routine 0xC408.
    for (const char* line : {
             "#include <8051.h>",
             "Crystal 18.432 MHz; frame 10 ms, 1 x 15360 machine cycles",
             "at 19200 baud: timer 1 in mode 2, TH1 0xFB, SMOD 1, 19200 baud made (0 %)",
             "TMOD = T1_M1 | T0_M0;",
             "TH1 = 0xFB;",
             "TL1 = 0xFB;",
             "PCON |= SMOD;",
             "SCON = 0x50;",
             // The first interval from the set-up, with no routine before it.
             "TH0 = 0xC4;\n    TL0 = 0x00;",
             "interruptsLeft = 1;",
             "ET0 = 1;\n    EA = 1;\n    TR1 = 1;\n    TR0 = 1;",
             "__interrupt(TF0_VECTOR) __naked\n{\n    __asm\n"
             "        mov     _TH0,#0xC4\n        mov     _TL0,#0x08\n",
             "mov     _interruptsLeft,#1\n        setb    _frameStarts",
             "PCON |= IDL;",
         })
        EXPECT_TRUE(has(source, line)) << line << "\n" << source;
}

TEST(SetupSource, WithoutAUartLeavesTimerOneOff) {
    const std::string source =
        setupSource(*setupDesign(frameTimer(12'000'000, {millisecond}), std::nullopt));
    EXPECT_TRUE(has(source, "TMOD = T0_M0;")) << source;
    EXPECT_TRUE(has(source, "No UART")) << source;
    // The whole text is searched, so even a remark naming one of these would fail.
    for (const char* absent : {"TH1", "SCON", "SMOD", "TR1"})
        EXPECT_FALSE(has(source, absent)) << absent << "\n" << source;
    // SMOD 0 clears the bit a reset leaves clear, for a set-up run again.
    const std::string slow = setupSource(
        *setupDesign(frameTimer(12'000'000, {millisecond}), uartSettingFor(12'000'000, 300)));
    EXPECT_TRUE(has(slow, "PCON &= ~SMOD;")) << slow;
}

// A two-byte count is stepped down low byte first, so the high byte holds one more than the full
// 256s: 320 is 64 + 256, giving low 0x40 and high 0x02.
TEST(SetupSource, CountsTheFrameInOneByteOrTwo) {
    struct Case {
        long hertz;
        std::int64_t frame;
        long interrupts;
        // What the set-up assigns, then what the interrupt routine loads again for the next frame.
        const char* start;
        const char* reload;
    };
    const Case cases[] = {
        // 24 MHz, 1 s: 2,000,000 counts in 32 interrupts of 62,500.
        {24'000'000, 1000 * millisecond, 32, "interruptsLeft = 32;",
         "mov     _interruptsLeft,#32\n"},
        // 10 s: 320 interrupts, 64 and then 256 more.
        {24'000'000, 10'000 * millisecond, 320, "interruptsLeft = 0x0240;",
         "djnz    (_interruptsLeft + 1),00001$\n"
         "        mov     _interruptsLeft,#0x40\n"
         "        mov     (_interruptsLeft + 1),#0x02\n"},
    };
    for (const Case& c : cases) {
        const FrameTimer timer = frameTimer(c.hertz, {c.frame});
        ASSERT_EQ(timer.interruptsPerFrame, c.interrupts);
        const std::string source = setupSource(*setupDesign(timer, std::nullopt));
        EXPECT_TRUE(has(source, c.start)) << source;
        EXPECT_TRUE(has(source, c.reload)) << source;
    }
}

} // namespace
