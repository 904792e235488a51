#include "dialogue/dialogue.h"

#include "console/print_statement.h"
#include "console/read_number.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/program_frame.h"
#include "model/design.h"
#include "model/frequency_search.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

// What every phase of the dialogue works with.
struct DialogueContext {
    Screen& screen;
    Keyboard& keyboard;
    ProgramFrame& frame;
    DialogueState& state;
};

// The flow's own check-point positions; each phase below with positions of
// its own names them `at` inside it.
namespace at = positions::dialogue;

// A figure on a line of its own: its label, the value in the next zone and
// its unit in the one after.
void printReportRow(DialogueContext& context, int position, std::string_view label,
                    ExtendedReal value, std::string_view unit) {
    PrintStatement(context.screen, context.frame, position)
        .text(label)
        .zone()
        .number(value)
        .zone()
        .text(unit)
        .end();
}

// ---- Introduction -----------------------------------------------------------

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

// ---- Speed ------------------------------------------------------------------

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

// ---- Speed refusal ----------------------------------------------------------

constexpr std::array<std::string_view, 4> refusalMessages{
    "byla zadana prilis velka rychlost, ",
    "prosim jeste mene, ",
    "ATMEL umi pouze 24 MHz,",
    "jeste mene,",
};
constexpr std::string_view laterRefusalMessage = "jeste,";

// Answers a speed above what 24 MHz allows, more insistently each time,
// with the crystal frequency the speed would need.
void refuseSpeed(DialogueContext& context) {
    namespace at = positions::refusal;
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;

    frame.store(s.tooFastCount, add(1, s.tooFastCount), at::count);
    printEmptyLines(context.screen, 3);
    for (std::size_t i = 0; i < refusalMessages.size(); ++i)
        if (frame.decide(s.tooFastCount == static_cast<SingleReal>(i + 1), at::countIs[i]))
            printLine(context.screen, refusalMessages[i]);
    if (frame.decide(s.tooFastCount > 4, at::countAboveFour))
        printLine(context.screen, laterRefusalMessage);

    printReportRow(context, at::frequencyLine, "kmitocet krystalu by byl",
                   design::fullLoadMegahertzOfEntry(s.requiredSpeed), "MHz ");
}

// ---- Voltage ----------------------------------------------------------------

// Asks until the voltage is one of a supply line, clearing the screen each
// time. Every line decides whether the entry is not its voltage.
void enterVoltage(DialogueContext& context) {
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;
    for (;;) {
        context.screen.clearScreen();
        printEmptyLines(context.screen, 1);
        // The 60-character text ends past the last zone, so the number
        // starts a line of its own.
        printReportRow(context, at::fullUseLine,
                       "Pro 100% vyuziti vypocetni rychlosti by mel krystal kmitocet",
                       design::fullLoadMegahertzOfEntry(s.requiredSpeed), "MHz");
        frame.store(s.supplyVoltage,
                    readNumber(context.screen, context.keyboard,
                               "zadej napajeci napeti (3 nebo 5V)                    "),
                    at::voltage);
        bool accepted = false;
        for (std::size_t i = 0; i < design::supplyLines.size(); ++i)
            if (!frame.decide(s.supplyVoltage != design::supplyLines[i].volts, at::voltageIsNot(i)))
                accepted = true;
        if (accepted)
            return;
    }
}

// ---- Search -----------------------------------------------------------------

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

// ---- Out-of-range menu ------------------------------------------------------

enum class MenuAnswer { End, Continue, Again };

// When no minimum lies at or below 24 MHz: end, report anyway, or enter a
// new speed. Any answer but 0 and 2 continues.
MenuAnswer outOfRangeMenu(DialogueContext& context) {
    namespace at = positions::menu;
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
    return MenuAnswer::Continue;
}

// ---- Optimum report ---------------------------------------------------------

// The search's result as the search left it: the frequency for full use,
// the probe it stopped at, the least current and the last utilisation. The
// first label is 40 characters and the others 30, so every value starts in
// the fourth zone and every unit in the fifth.
void printOptimumReport(DialogueContext& context) {
    namespace at = positions::report;
    const DialogueState& s = context.state;

    printEmptyLines(context.screen, 3);
    printReportRow(context, at::fullLoadLine, "kmitocet odpovidajici zadane rychlosti  ",
                   design::fullLoadMegahertz(s.cyclesPerMicrosecond), " [ MHz ]");
    printReportRow(context, at::optimumLine, "optimalni kmitocet krystalu   ", s.probeFrequency,
                   " [ MHz ]");
    printReportRow(context, at::currentLine, "spotreba                      ", s.lowestCurrent,
                   " [ mA ]");
    printReportRow(context, at::utilisationLine, "vyuziti vypocetni rychlosti   ",
                   multiply(100, s.utilisation), "  [ % ]");
    printEmptyLines(context.screen, 2);
    printLine(context.screen, "Vypocitany optimalni kmitocet krystalu nemusi v dane aplikaci ");
    printLine(context.screen,
              "vyhovovat. Proto je mozne zkontrolovat spotrebu pri jinem kmitoctu.");
}

// ---- Chosen-frequency check -------------------------------------------------

// Lets the user try another crystal frequency and shows the current there,
// the utilisation and how many times the least current it is. Asks again
// until the frequency lies above full load.
void checkChosenFrequency(DialogueContext& context) {
    namespace at = positions::check;
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;
    Screen& screen = context.screen;

    for (;;) {
        printEmptyLines(screen, 1);
        frame.store(s.chosenFrequency,
                    readNumber(screen, context.keyboard, "zadej zvoleny kmitocet [MHz]   "),
                    at::chosen);
        // Above the processor's limit it is only a warning: still evaluated.
        if (frame.decide(s.chosenFrequency > design::maximumMegahertz, at::aboveMaximum))
            printLine(screen,
                      "Varovani, zvoleny kmitocet je vetsi, nez max. kmitocet procesoru 24 MHz");
        if (frame.decide(s.chosenFrequency > s.fullLoadFrequency, at::aboveFullLoad))
            break;
        printEmptyLines(screen, 2);
        printLine(screen, " Zvoleny kmitocet je prilis nizky.");
    }

    const ChosenFrequencyFigures figures =
        SupplyCurrentModel::atChosenFrequency(s, frame, s.chosenFrequency);
    printReportRow(context, at::currentLine, "spotreba je", figures.current, " [ mA ]");
    printReportRow(context, at::utilisationLine, "vyuziti vypocetni rychlosti  ",
                   figures.utilisationPercent, "  [ % ] ");
    printReportRow(context, at::ratioLine, "spotreba vzrostla  ", figures.ratio, "krat ");
}

// ---- Repeat or end ----------------------------------------------------------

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

// ---- The flow ---------------------------------------------------------------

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
