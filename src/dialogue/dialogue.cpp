#include "dialogue/dialogue.h"

#include "console/read_number.h"
#include "dialogue/chosen_frequency_check.h"
#include "dialogue/dialogue_context.h"
#include "dialogue/optimum_report.h"
#include "dialogue/out_of_range_menu.h"
#include "dialogue/print_statement.h"
#include "dialogue/speed_refusal.h"
#include "model/design.h"
#include "model/frequency_search.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

namespace at = positions::dialogue;

constexpr std::array<std::string_view, 7> introduction{
    "Program optimalizuje kmitocet krystalu procesoru ATMEL AT89C2051",
    "tak, aby vzhledm k pozadovane prumerne vypocetni rychlosti byl",
    "prikon procesoru minimalni. Principem usporneho rezimu je",
    "cyklicke stridani aktivniho rezimu a rezimu IDL. Typickou aplikaci",
    "je pevna casova smycka, napr. u hodin, kde procesor na zacatku ",
    "casoveho ramce vykona potrebne funkce a zbytek casu ceka v IDL",
    "rezimu na preruseni od casovace.",
};

void showIntroduction(DialogueContext& context) {
    context.screen.clearScreen();
    context.frame.store(context.state.tooFastCount, 0, at::countReset);
    for (const std::string_view line : introduction)
        printLine(context.screen, line);
}

// True once the speed is one the processor can deliver.
bool enterSpeed(DialogueContext& context) {
    DialogueState& s = context.state;
    printEmptyLines(context.screen, 5);
    printLine(context.screen,
              "zadej pozadovanou prumernou vypocetni rychlost procesoru v strojovych");
    context.frame.store(s.requiredSpeed,
                        readNumber(context.screen, context.keyboard,
                                   "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    "),
                        at::speed);
    return context.frame.decide(s.requiredSpeed <= design::speedLimit, at::speedAccepted);
}

// Asks until the voltage is one of a supply line, clearing the screen each
// time. Every line decides whether the entry is not its voltage.
void enterVoltage(DialogueContext& context) {
    static_assert(at::voltageIsNot.size() == design::supplyLines.size());
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;
    for (;;) {
        context.screen.clearScreen();
        printEmptyLines(context.screen, 1);
        // The 60-character text ends past the last zone, so the number
        // starts a line of its own.
        PrintStatement(context.screen, frame, at::fullUseLine)
            .text("Pro 100% vyuziti vypocetni rychlosti by mel krystal kmitocet")
            .zone()
            .number(design::fullLoadMegahertzOfEntry(s.requiredSpeed))
            .zone()
            .text("MHz")
            .end();
        frame.store(s.supplyVoltage,
                    readNumber(context.screen, context.keyboard,
                               "zadej napajeci napeti (3 nebo 5V)                    "),
                    at::voltage);
        bool accepted = false;
        for (std::size_t i = 0; i < design::supplyLines.size(); ++i)
            if (!frame.decide(s.supplyVoltage != design::supplyLines[i].volts, at::voltageIsNot[i]))
                accepted = true;
        if (accepted)
            return;
    }
}

// One line a probe, so the user can watch the search go.
class SearchTrace final : public ProbeObserver {
public:
    SearchTrace(Screen& screen, ProgramFrame& frame) : screen_(screen), frame_(frame) {}

    void probed(SingleReal frequency, SingleReal current) override {
        PrintStatement(screen_, frame_, at::traceLine)
            .text(" f ")
            .zone()
            .number(frequency)
            .zone()
            .text(" I ")
            .zone()
            .number(current)
            .end();
    }

private:
    Screen& screen_;
    ProgramFrame& frame_;
};

SearchOutcome searchFrequency(DialogueContext& context) {
    SearchTrace trace(context.screen, context.frame);
    return FrequencySearch::run(context.state, context.frame, trace);
}

// True when the user asks to start again from the introduction.
bool askToRepeat(DialogueContext& context) {
    DialogueState& s = context.state;
    printEmptyLines(context.screen, 2);
    context.frame.store(s.repeatChoice,
                        readNumber(context.screen, context.keyboard, "0 = opakuj,  1 = konec   "),
                        at::repeat);
    return context.frame.decide(s.repeatChoice == 0, at::repeatChosen);
}

} // namespace

void runDialogue(Screen& screen, Keyboard& keyboard, ProgramFrame& frame) {
    DialogueState state;
    DialogueContext context{screen, keyboard, frame, state};
    for (;;) {
        showIntroduction(context);
        for (;;) {
            if (!enterSpeed(context)) {
                refuseSpeed(context);
                continue;
            }
            enterVoltage(context);
            frame.store(state.cyclesPerMicrosecond,
                        design::cyclesPerMicrosecondOf(state.requiredSpeed),
                        at::cyclesPerMicrosecond);
            // A search that could not move found no minimum either.
            if (searchFrequency(context) != SearchOutcome::MinimumFound) {
                const MenuAnswer answer = outOfRangeMenu(context);
                if (answer == MenuAnswer::End)
                    frame.endProgram();
                // A new speed below the text already shown; the refusal
                // count goes on from where it was.
                if (answer == MenuAnswer::Again)
                    continue;
            }
            printOptimumReport(context);
            checkChosenFrequency(context);
            if (!askToRepeat(context))
                frame.endProgram();
            break;
        }
    }
}
