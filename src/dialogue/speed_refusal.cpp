/*
 * Counts one more refusal in the dialogue's state, prints the message that count selects, then the
 * crystal frequency for the speed entered. The count is stored first because the comparisons below
 * read it.
 */
#include "dialogue/speed_refusal.h"

#include "dialogue/print_statement.h"
#include "model/design.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <array>
#include <string_view>

namespace {

namespace at = positions::refusal;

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
    // Index i stands for count i + 1, so the second refusal prints "prosim jeste mene, ". A fifth
    // matches nothing here and falls to laterMessage.
    for (std::size_t i = 0; i < firstMessages.size(); ++i)
        if (frame.decide(s.tooFastCount == static_cast<SingleReal>(i + 1), at::countIs[i]))
            printLine(context.screen, firstMessages[i]);
    if (frame.decide(s.tooFastCount > 4, at::countAboveFour))
        printLine(context.screen, laterMessage);

    PrintStatement(context.screen, frame, at::frequencyLine)
        .text("kmitocet krystalu by byl")
        .zone()
        .number(design::fullLoadMegahertzOfEntry(s.requiredSpeed))
        .zone()
        .text("MHz ")
        .end();
}
