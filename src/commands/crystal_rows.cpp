/*
 * Takes each entry of the standard crystal table through the same steps: store its frequency, drop
 * it if out of range, run the model on it, and keep the figures as a row.
 */
#include "commands/crystal_rows.h"

#include "console/number_reader.h"
#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

namespace {

namespace at = positions::check;

} // namespace

std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    std::optional<SingleReal> batteryCapacity) {
    std::vector<CrystalRow> rows;
    for (const StandardCrystal& crystal : standardCrystals) {
        CrystalRow row{crystal, 0, 0, 0, 0, std::nullopt, std::nullopt};
        // Stored before the range test, so the limits are compared with the single-precision value
        // the row shows.
        checks.store(row.frequency, parseNumber(crystal.megahertz), at::chosen);
        // A crystal exactly at the full-load frequency gets no row; one exactly at the maximum
        // does.
        if (!(row.frequency > design.state.fullLoadFrequency &&
              row.frequency <= design::maximumMegahertz))
            continue;
        // A fresh copy for each crystal, so nothing the model changes in it reaches the next row.
        ModelState state = design.state;
        const ChosenFrequencyFigures figures =
            SupplyCurrentModel::atChosenFrequency(state, checks, row.frequency);
        row.current = figures.current;
        row.utilisationPercent = figures.utilisationPercent;
        row.ratio = figures.ratio;
        row.uart = fastestUartRate(crystal.hertz);
        // mAh over mA gives hours: 100 mAh at 20 mA is 5. Without a capacity the field stays
        // empty.
        if (batteryCapacity)
            row.batteryHours = divide(*batteryCapacity, figures.current);
        rows.push_back(row);
    }
    return rows;
}
