/*
 * Shows the menu for an optimum above 24 MHz, stores the answer and turns it into a MenuAnswer for
 * the caller to act on.
 */
#include "app/out_of_range_menu.h"

#include "app/print_statement.h"
#include "console/read_number.h"

namespace {
namespace at {
constexpr int choice = 1442;
constexpr int choiceIsEnd = 1466;
constexpr int choiceIsAgain = 1490;
} // namespace at
} // namespace

MenuAnswer outOfRangeMenu(DialogueContext& context) {
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;

    printLine(context.screen,
              "optimalni kmitocet je vetsi nez 24 MHz, nelze najit minimum spotreby");
    printLine(context.screen, "konec      (0)");
    printLine(context.screen, "pokracovat (1)");
    frame.store(s.menuChoice, readNumber(context.screen, context.keyboard, "znovu      (2)"),
                at::choice);
    if (frame.decide(s.menuChoice == 0, at::choiceIsEnd))
        return MenuAnswer::End;
    if (frame.decide(s.menuChoice == 2, at::choiceIsAgain))
        return MenuAnswer::Again;
    // Reached by every answer but exactly 0 or 2, so 7 or 1.5 continues just as 1 does, and
    // nothing is asked again.
    return MenuAnswer::Continue;
}
