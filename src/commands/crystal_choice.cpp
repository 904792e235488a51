#include "commands/crystal_choice.h"

#include "console/number_reader.h"
#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"

#include <algorithm>

// ---- Rows -------------------------------------------------------------------

bool uartBeyond(const CrystalQuestions& asked, const CrystalRow& row) {
    return asked.baud && !withinBaudError(*row.uart, asked.baudErrorPercent);
}

bool frameBeyond(const CrystalQuestions& asked, const CrystalRow& row) {
    return asked.frame && !withinFrameError(*row.frame, asked.frameErrorPpm);
}

namespace {

bool meetsAsked(const CrystalRow& row, const CrystalQuestions& asked) {
    return !uartBeyond(asked, row) && !frameBeyond(asked, row);
}

// The design point's voltage was accepted, so it has a line.
const design::SupplyLine& supplyOf(const SearchedDesign& design) {
    return *design::supplyLineAt(design.point.voltage);
}

} // namespace

std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    const CrystalQuestions& asked) {
    namespace at = positions::check;
    const design::SupplyLine& supply = supplyOf(design);
    std::vector<CrystalRow> rows;
    for (const StandardCrystal& crystal : standardCrystals) {
        CrystalRow row{crystal, 0, 0, 0, 0, false, std::nullopt, std::nullopt, std::nullopt, false};
        checks.store(row.frequency, parseNumber(crystal.megahertz), at::chosen);
        if (!(row.frequency > design.state.fullLoadFrequency &&
              row.frequency <= design::maximumMegahertz))
            continue;
        ModelState state = design.state;
        const ChosenFrequencyFigures figures =
            SupplyCurrentModel::atChosenFrequency(state, checks, row.frequency);
        row.current = figures.current;
        row.utilisationPercent = figures.utilisationPercent;
        row.ratio = figures.ratio;
        row.rated = ratedAt(supply, row.frequency);
        row.uart = asked.baud ? uartSettingFor(crystal.hertz, *asked.baud)
                              : fastestUartRate(crystal.hertz);
        if (asked.frame)
            row.frame = frameTimer(crystal.hertz, *asked.frame);
        if (asked.battery)
            row.battery = batteryLife(*asked.battery, figures.current);
        row.meets = meetsAsked(row, asked);
        rows.push_back(row);
    }
    return rows;
}

// ---- The choice -------------------------------------------------------------

std::optional<std::size_t> bestCrystal(const std::vector<CrystalRow>& rows, bool ratedOnly) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CrystalRow& row = rows[i];
        if (!row.meets || (ratedOnly && !row.rated))
            continue;
        // Rows rise in frequency: only a lower current displaces the best.
        if (!best || row.current < rows[*best].current)
            best = i;
    }
    return best;
}

bool CrystalChoice::anyBeyondRating() const {
    return std::any_of(rows.begin(), rows.end(), [](const CrystalRow& row) { return !row.rated; });
}

CrystalChoice chooseCrystals(const SearchedDesign& design, CheckPoints& checks,
                             const CrystalQuestions& asked) {
    CrystalChoice choice{asked, crystalRows(design, checks, asked), std::nullopt, std::nullopt,
                         supplyOf(design)};
    choice.best = bestCrystal(choice.rows, false);
    choice.bestRated = bestCrystal(choice.rows, true);
    return choice;
}
