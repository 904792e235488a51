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
    {"--csv", "", "print one header line and one CSV line a crystal, nothing else"},
    {"--setup", "", "print only the C set-up for SDCC of the crystal to build with"},
};
std::string crystalsDescription() {
    return "Runs the dialogue's search for SPEED machine cycles per ms (at most " +
           figure(design::speedLimit) + ") at\nVOLTAGE (" + supplyVoltages(design::supplyLines) +
           " V), prints what the dialogue reports and the crystal to buy\n"
           "(the one of least current that meets what the options ask), then a row for\n"
           "each standard crystal and each --crystal above full load up to " +
           figure(design::maximumMegahertz) +
           " MHz: the\ncurrent, its ratio to the least current, the utilisation and the UART's\n"
           "setting.\n";
}

// A crystal named but at or below the full-load frequency cannot do the
// work: the model's figures there mean nothing, and leaving its row out
// without a word would hide that.
void requireRows(const CrystalsReport& report) {
    for (const Crystal& crystal : report.choice.asked.crystals) {
        const auto& rows = report.choice.rows;
        if (std::none_of(rows.begin(), rows.end(),
                         [&](const CrystalRow& row) { return row.crystal.hertz == crystal.hertz; }))
            throw UsageError{"the crystal " + quoted(crystal.megahertz) +
                             " MHz is not above the full-load frequency, " +
                             figure(report.design.state.fullLoadFrequency) + " MHz"};
    }
}

// The row to build with: the one crystal named, or else the best, and where
// the rating limits the choice the best within it, since a board runs
// within its rating.
const CrystalRow& buildRow(const CrystalsReport& report) {
    const CrystalChoice& choice = report.choice;
    if (choice.asked.crystals.size() == 1) {
        for (const CrystalRow& row : choice.rows)
            if (row.crystal.hertz == choice.asked.crystals.front().hertz)
                return row;
    }
    const std::optional<std::size_t> chosen =
        choice.ratingLimits() ? choice.bestRated : choice.best;
    if (!chosen)
        throw UsageError{"no set-up: no crystal listed" +
                         std::string(choice.ratingLimits() ? " within its rating" : "") +
                         " meets what is asked"};
    return choice.rows[*chosen];
}

std::string setupOf(const CrystalsReport& report) {
    const CrystalRow& row = buildRow(report);
    const CrystalQuestions& asked = report.choice.asked;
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
    const DesignPoint point = readDesignPoint(read.operands[0], read.operands[1]);
    const CrystalQuestions asked = readCrystalQuestions(read);

    CommandCheckPoints checks;
    const SearchedDesign design = searchDesign(point, checks);
    const CrystalsReport report{design, chooseCrystals(design, checks, asked)};
    requireRows(report);
    if (read.has("--setup"))
        return setupOf(report);
    return read.has("--csv") ? crystalsCsv(report) : crystalsText(report);
}

} // namespace

const Command crystalsCommand{
    "crystals",          "standard crystals above full load: current, ratio, UART rate",
    crystalsOperands,    crystalsOptions,
    crystalsDescription, crystals,
};
