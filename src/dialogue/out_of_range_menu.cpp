/*
 * Shows the three choices, reads one number and turns it into a MenuAnswer for the caller to act
 * on; it asks only once.
 */
#include "dialogue/out_of_range_menu.h"

#include "console/read_number.h"
#include "dialogue/print_statement.h"
#include "runtime/positions.h"

namespace {
namespace at = positions::menu;
} // namespace

MenuAnswer outOfRangeMenu(DialogueContext& context) {
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;

    printLine(context.screen,
              "optimalni kmitocet je vetsi nez 24 MHz, nelze najit minimum spotreby");
    printLine(context.screen, "konec      (0)");
    printLine(context.screen, "pokracovat (1)");
    // The third choice doubles as the prompt, so the answer is typed after it.
    frame.store(s.menuChoice, readNumber(context.screen, context.keyboard, "znovu      (2)"),
                at::choice);
    if (frame.decide(s.menuChoice == 0, at::choiceIsEnd))
        return MenuAnswer::End;
    // Compared without rounding, so 2.5 continues just as 1 does.
    if (frame.decide(s.menuChoice == 2, at::choiceIsAgain))
        return MenuAnswer::Again;
    return MenuAnswer::Continue;
}
