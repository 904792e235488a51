/*
 * Answers a speed that is too high with a message chosen by how many have been refused, then
 * prints the crystal frequency that speed would need. The count lives in the dialogue state, so it
 * carries over from one call to the next.
 */
#include "app/speed_refusal.h"

#include "app/print_statement.h"
#include "frame/real_arithmetic.h"

#include <array>
#include <string_view>

namespace {

namespace at {
constexpr int count = 2390;
constexpr std::array<int, 4> countIs{2412, 2436, 2460, 2484};
constexpr int countAboveFour = 2508;
constexpr int frequencyLine = 2545;
} // namespace at

constexpr std::array<std::string_view, 4> firstMessages{
    "byla zadana prilis velka rychlost, ",
    "prosim jeste mene, ",
    "ATMEL umi pouze 24 MHz,",
    "jeste mene,",
};
constexpr std::string_view laterMessage = "jeste,";

} // namespace

void refuseSpeed(DialogueContext& context) {
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;

    frame.store(s.tooFastCount, add(1, s.tooFastCount), at::count);
    printEmptyLines(context.screen, 3);
    // The loop makes all four decisions even after a match. A count of 2 matches at i = 1 alone
    // and prints the second message; from 5 on none matches and laterMessage is printed.
    for (std::size_t i = 0; i < firstMessages.size(); ++i)
        if (frame.decide(s.tooFastCount == static_cast<SingleReal>(i + 1), at::countIs[i]))
            printLine(context.screen, firstMessages[i]);
    if (frame.decide(s.tooFastCount > 4, at::countAboveFour))
        printLine(context.screen, laterMessage);

    // requiredSpeed must still hold the refused entry: 2500 cycles/ms give 12 x 2500 / 1000 = 30
    // MHz.
    PrintStatement(context.screen, frame, at::frequencyLine)
        .text("kmitocet krystalu by byl")
        .zone()
        .number(divide(multiply(12, s.requiredSpeed), 1000))
        .zone()
        .text("MHz ")
        .end();
}
