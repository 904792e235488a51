/*
 * Defines the `crystals` command: its option table, its help and the function that runs it. The
 * arguments become a design point and a set of questions, the search works on the point, and the
 * crystals are then chosen from the searched design through the same check points. Design and
 * choice travel together in one report, from which a single output is made: C source, CSV or text.
 * Refusals are thrown as UsageError or go through refuse.
 */
#include "commands/crystals_command.h"

#include "commands/command_runner.h"
#include "commands/setup_source.h"
#include "model/design.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The command line and the help of the command (its row is below): an
// option is one entry.
constexpr std::string_view crystalsOperands[] = {"SPEED", "VOLTAGE"};
// Options are looked up by these names, here and in readCrystalQuestions, so a renamed entry must
// be renamed there too. The last three pick the form of the output.
constexpr Option crystalsOptions[] = {
    crystalOption,
    baudOption,
    baudErrorOption,
    frameOption,
    frameErrorOption,
    timerModeOption,
    reloadLatencyOption,
    isrCyclesOption,
    maxUtilisationOption,
    batteryOption,
    boardCurrentOption,
    selfDischargeOption,
    usableOption,
    {"--wide", "", "one line a crystal, however wide, for less -S"},
    {"--csv", "", "print one header line and one CSV line a crystal, nothing else"},
    {"--setup", "", "print only the C set-up for SDCC of the crystal to build with"},
};
std::string crystalsDescription() {
    // The limits come from the model's constants, so the help follows them; the line breaks are
    // set by hand around those figures.
    return "Runs the dialogue's search for SPEED machine cycles per ms (at most " +
           figure(design::speedLimit) + ") at\nVOLTAGE (" + supplyVoltages(design::supplyLines) +
           " V), prints what the dialogue reports and the crystal to buy\n"
           "(the one of least current that meets what the options ask), then for each\n"
           "standard crystal (kmitocet(1) lists them) and each --crystal above full load\n"
           "up to " +
           figure(design::maximumMegahertz) +
           " MHz the current, its ratio to the least current, the utilisation\n"
           "and the UART's setting: for --baud, or else the fastest standard rate made\n"
           "within 1 %. Each thing asked has a table of its own, the battery's life in\n"
           "days; a crystal above the rating is marked *, a figure beyond its tolerance !.\n";
}

// The row to build with: the one crystal named, or else the best, and where
// the rating limits the choice the best within it, since a board runs
// within its rating.
const CrystalRow& buildRow(const CrystalsReport& report) {
    const CrystalChoice& choice = report.choice;
    // A crystal named alone is returned whatever its `meets` and `rated` flags say. With none or
    // several named, or no row of the same hertz, the choice below decides.
    if (choice.asked.crystals.size() == 1) {
        for (const CrystalRow& row : choice.rows)
            if (row.crystal.hertz == choice.asked.crystals.front().hertz)
                return row;
    }
    // With ratingLimits() true, best 3 and bestRated 1, row 1 is returned; with bestRated empty
    // the command is refused, although best has a value.
    const std::optional<std::size_t> chosen =
        choice.ratingLimits() ? choice.bestRated : choice.best;
    if (!chosen)
        throw UsageError{"no set-up: no crystal listed" +
                         std::string(choice.ratingLimits() ? " within its rating" : "") +
                         " meets what is asked"};
    // The reference points into the report's own rows, so the report must outlive it.
    return choice.rows[*chosen];
}

std::string setupOf(const CrystalsReport& report) {
    const CrystalRow& row = buildRow(report);
    const CrystalQuestions& asked = report.choice.asked;
    // `row.frame` can be dereferenced because --setup is refused without --frame. Without --baud
    // the row's UART setting is merely the fastest standard rate, not one asked for, so none is
    // passed on.
    const std::optional<SetupDesign> setup =
        setupDesign(*row.frame, asked.baud ? row.uart : std::nullopt, asked.reloadLatency);
    if (!setup)
        throw UsageError{"no set-up for " + std::string(row.crystal.megahertz) +
                         " MHz: timer 0's interval, " +
                         std::to_string(row.frame->countsPerInterrupt) +
                         " machine cycles, is not longer than the " +
                         std::to_string(asked.reloadLatency) + " its reload takes"};
    return setupSource(*setup);
}

std::string crystals(const CommandArguments& read) {
    // The layout is the text's alone.
    for (const char* whole : {"--csv", "--setup"})
        if (read.has("--wide") && read.has(whole))
            refuse(std::string("--wide lays out the text: ") + whole + " takes no --wide");
    const DesignPoint point = readDesignPoint(read.operands[0], read.operands[1]);
    // Read before the search, so a bad option is refused before that work starts.
    const CrystalQuestions asked = readCrystalQuestions(read);

    CommandCheckPoints checks;
    const SearchedDesign design = searchDesign(point, checks);
    const CrystalsReport report{design, chooseCrystals(design, checks, asked)};
    requireNamedRows(report.choice, report.design);
    // --setup and --csv cannot both be present here, as readCrystalQuestions refuses the pair, so
    // the order of these tests does not matter.
    if (read.has("--setup"))
        return setupOf(report);
    if (read.has("--csv"))
        return crystalsCsv(report);
    return crystalsText(report, read.has("--wide") ? TextLayout::wide : TextLayout::tables);
}

} // namespace

const Command crystalsCommand{
    "crystals",          "standard crystals above full load: current, ratio, UART rate",
    crystalsOperands,    crystalsOptions,
    crystalsDescription, crystals,
};
