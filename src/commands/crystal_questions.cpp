#include "commands/crystal_choice.h"

#include "commands/command_runner.h"
#include "runtime/real_arithmetic.h"

#include <optional>
#include <string>
#include <string_view>

// What a designer asks of the crystals, read off a command's options. A
// command whose table lacks an option never has it here, so the crystals
// report and the curve's picture read their questions alike.

namespace {

// The largest rate taken: far above the fastest any crystal of the part
// makes (125,000 baud at 24 MHz), and whole in every figure.
constexpr long fastestBaudTaken = 1'000'000'000;
// A cell cannot lose more than all of its charge in a year.
constexpr int mostSelfDischargePercent = 100;
constexpr int mostUsablePercent = 100;

// The argument's whole number from `least` to `most`; none where it is a
// number but not one of those. Throws `notANumber` where it is no number.
std::optional<long> wholeNumberIn(std::string_view argument, long least, long most,
                                  const std::string& notANumber) {
    const std::optional<ExtendedReal> value = readCommandLineNumber(argument);
    if (!value)
        throw UsageError{notANumber + quoted(argument)};
    if (!(*value >= least && *value <= most && floorOf(*value) == *value))
        return std::nullopt;
    return static_cast<long>(truncatedToInteger(*value));
}

long readBaud(std::string_view argument) {
    if (const auto baud =
            wholeNumberIn(argument, 1, fastestBaudTaken, "the UART rate is not a number: "))
        return *baud;
    throw UsageError{"the UART rate must be a whole number from 1 to " +
                     std::to_string(fastestBaudTaken) + " baud: " + quoted(argument)};
}

// A figure exactly as typed, at least 0: 2.2 mAh and 22.88 % have no
// binary value, and a figure exactly at a tolerance meets it. Refused as a
// stored entry is where it is not a number or too large for one; digits
// past those the reader keeps would be lost, so a figure with more is
// refused rather than moved.
TypedFigure readTypedAtLeastZero(std::string_view argument, std::string_view what,
                                 std::string_view unit) {
    readStoredArgument(argument, what);
    const TypedFigure typed = typedFigure(argument);
    if (typed.exact.sign() < 0)
        throw UsageError{std::string(what) + " must be 0 " + std::string(unit) +
                         " or more: " + quoted(argument)};
    if (!typed.exact.restZero)
        throw UsageError{std::string(what) + " is taken to " +
                         std::to_string(WrittenDecimal::keptDigits) +
                         " significant digits: " + quoted(argument)};
    return typed;
}

// A figure the battery's life or the utilisation is worked from: a
// magnitude the reader takes as 0 could need a power of 10 too large to
// work with, so it is refused too.
TypedFigure readTyped(std::string_view argument, std::string_view what, std::string_view unit) {
    const TypedFigure typed = readTypedAtLeastZero(argument, what, unit);
    if (typed.exact.sign() > 0 && typed.shown == 0)
        throw UsageError{std::string(what) + " is too small: " + quoted(argument) + " " +
                         std::string(unit) + " is below the least number the program reads"};
    return typed;
}

TypedFigure readBatteryCapacity(std::string_view argument) {
    readStoredArgument(argument, "the battery capacity");
    if (writtenSign(argument) <= 0)
        throw UsageError{"the battery capacity must be more than 0 mAh: " + quoted(argument)};
    return readTyped(argument, "the battery capacity", "mAh");
}

// Far more than any interrupt routine takes, and whole in every figure.
constexpr long mostIsrCycles = 1'000'000;
constexpr int mostUtilisationPercent = 100;

// Far more than any routine takes before its reload, and below the timer's
// period.
constexpr long mostReloadLatency = 60'000;

long readReloadLatency(std::string_view argument) {
    if (const auto cycles =
            wholeNumberIn(argument, 0, mostReloadLatency, "the reload's latency is not a number: "))
        return *cycles;
    throw UsageError{"the reload's latency must be a whole number of machine cycles from 0 "
                     "to " +
                     std::to_string(mostReloadLatency) + ": " + quoted(argument)};
}

FrameTimerMode readTimerMode(std::string_view argument) {
    if (argument == "1")
        return FrameTimerMode::reloadedInInterrupt;
    if (argument == "2")
        return FrameTimerMode::autoReload;
    throw UsageError{"the timer mode must be 1 or 2: " + quoted(argument)};
}

long readIsrCycles(std::string_view argument) {
    if (const auto cycles =
            wholeNumberIn(argument, 0, mostIsrCycles, "the interrupt's cycles are not a number: "))
        return *cycles;
    throw UsageError{"the interrupt's cycles must be a whole number from 0 to " +
                     std::to_string(mostIsrCycles) + ": " + quoted(argument)};
}

// As typed, so that a crystal exactly at it meets it.
TypedFigure readMaxUtilisation(std::string_view argument) {
    const std::string refusal = "the utilisation must be more than 0 % and at most " +
                                std::to_string(mostUtilisationPercent) + " %: " + quoted(argument);
    readStoredArgument(argument, "the utilisation");
    if (writtenSign(argument) <= 0)
        throw UsageError{refusal};
    const TypedFigure percent = readTyped(argument, "the utilisation", "%");
    if (percent.shown > mostUtilisationPercent)
        throw UsageError{refusal};
    return percent;
}

// A cell gives some of its charge, or all of it, never none.
TypedFigure readUsable(std::string_view argument) {
    const std::string refusal = "the usable capacity must be more than 0 % and at most " +
                                std::to_string(mostUsablePercent) + " %: " + quoted(argument);
    readStoredArgument(argument, "the usable capacity");
    if (writtenSign(argument) <= 0)
        throw UsageError{refusal};
    const TypedFigure percent = readTyped(argument, "the usable capacity", "%");
    if (percent.exact.sign() == 0 || percent.shown > mostUsablePercent)
        throw UsageError{refusal};
    return percent;
}

TypedFigure readSelfDischarge(std::string_view argument) {
    const TypedFigure percent = readTyped(argument, "the self-discharge", "%");
    if (percent.shown > mostSelfDischargePercent)
        throw UsageError{"the self-discharge must be at most " +
                         std::to_string(mostSelfDischargePercent) +
                         " % a year: " + quoted(argument)};
    return percent;
}

// An option that only refines another is refused without it, since it
// would change nothing.
void requireWith(const CommandArguments& read, std::string_view option, std::string_view needed) {
    if (read.has(option) && !read.has(needed))
        refuse(std::string(option) + " needs " + std::string(needed));
}

} // namespace

CrystalQuestions readCrystalQuestions(const CommandArguments& read) {
    requireWith(read, "--baud-error", "--baud");
    requireWith(read, "--frame-error", "--frame");
    requireWith(read, "--board-ma", "--battery");
    requireWith(read, "--self-discharge", "--battery");
    requireWith(read, "--usable", "--battery");
    requireWith(read, "--isr-cycles", "--frame");
    requireWith(read, "--reload-latency", "--frame");
    requireWith(read, "--setup", "--frame");
    requireWith(read, "--timer-mode", "--frame");
    if (read.has("--setup") && read.has("--csv"))
        refuse("--setup and --csv each print the whole output: give one");
    if (read.has("--setup") && read.values("--crystal").size() > 1)
        refuse("--setup prints one crystal's set-up: give --crystal once");
    CrystalQuestions asked;
    for (const std::string_view crystal : read.values("--crystal"))
        asked.crystals.push_back(readCrystal(crystal));
    if (const auto baud = read.value("--baud"))
        asked.baud = readBaud(*baud);
    if (const auto percent = read.value("--baud-error"))
        asked.baudErrorPercent = readTypedAtLeastZero(*percent, "the UART error", "%");
    if (const auto frame = read.value("--frame"))
        asked.frame = readFrameLength(*frame);
    if (const auto ppm = read.value("--frame-error"))
        asked.frameErrorPpm = readTypedAtLeastZero(*ppm, "the frame error", "ppm");
    if (const auto mode = read.value("--timer-mode"))
        asked.timerMode = readTimerMode(*mode);
    // Mode 2 reloads by itself, with no routine's cycles to count, and the
    // printed routine is mode 1's.
    if (asked.timerMode == FrameTimerMode::autoReload) {
        if (read.has("--reload-latency"))
            refuse("--reload-latency counts a mode 1 routine's cycles: mode 2 reloads by itself");
        if (read.has("--setup"))
            refuse("the set-up is printed for mode 1: --setup takes no --timer-mode 2");
    }
    if (const auto cycles = read.value("--reload-latency"))
        asked.reloadLatency = readReloadLatency(*cycles);
    if (const auto cycles = read.value("--isr-cycles"))
        asked.isrCycles = readIsrCycles(*cycles);
    if (const auto percent = read.value("--max-utilisation"))
        asked.maxUtilisationPercent = readMaxUtilisation(*percent);
    if (const auto capacity = read.value("--battery")) {
        Battery battery{readBatteryCapacity(*capacity)};
        if (const auto board = read.value("--board-ma"))
            battery.boardCurrent = readTyped(*board, "the board current", "mA");
        if (const auto percent = read.value("--self-discharge"))
            battery.selfDischargePercent = readSelfDischarge(*percent);
        if (const auto percent = read.value("--usable"))
            battery.usablePercent = readUsable(*percent);
        asked.battery = battery;
    }
    return asked;
}
