#include "commands/crystals_command.h"

#include "commands/command_runner.h"
#include "commands/figure.h"
#include "console/number_reader.h"
#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <string>
#include <string_view>

// ---- Rows -------------------------------------------------------------------

std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    std::optional<SingleReal> batteryCapacity) {
    namespace at = positions::check;
    std::vector<CrystalRow> rows;
    for (const StandardCrystal& crystal : standardCrystals) {
        CrystalRow row{crystal, 0, 0, 0, 0, std::nullopt, std::nullopt};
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
        row.uart = fastestUartRate(crystal.hertz);
        if (batteryCapacity)
            row.batteryHours = divide(*batteryCapacity, figures.current);
        rows.push_back(row);
    }
    return rows;
}

namespace {

// ---- The report and its cells -----------------------------------------------

// The crystals report: the search's result, then a row a crystal. Every
// figure is printed as the dialogue prints it.
struct CrystalsReport {
    SearchedDesign design;
    std::vector<CrystalRow> rows;
    std::optional<SingleReal> batteryCapacity; // mAh, when asked
};

using Cells = std::vector<std::string>;

constexpr std::string_view ratingNote = "above 12 MHz: the parts are rated to 12 MHz at 2.7 to "
                                        "6 V; 24 MHz needs 4.0 to 6.0 V";

// A crystal above the supply line's rating (at 3 V, 12 MHz) runs the part
// beyond it. The design point's voltage was accepted, so it has a line.
bool beyondRating(const CrystalsReport& report, const CrystalRow& row) {
    return row.frequency > design::supplyLineAt(report.design.point.voltage)->ratedMegahertz;
}

bool anyBeyondRating(const CrystalsReport& report) {
    return std::any_of(report.rows.begin(), report.rows.end(),
                       [&](const CrystalRow& row) { return beyondRating(report, row); });
}

// The cells of a row; `none` stands where no UART rate comes within 1 %.
Cells cellsOf(const CrystalRow& row, bool battery, std::string_view none) {
    Cells cells{figure(row.frequency), figure(row.current), figure(row.ratio),
                figure(row.utilisationPercent)};
    if (row.uart) {
        cells.push_back(std::to_string(row.uart->baud));
        cells.push_back(std::to_string(row.uart->smod));
        cells.push_back(figure(row.uart->errorPercent));
    } else {
        cells.insert(cells.end(), 3, std::string(none));
    }
    if (battery)
        cells.push_back(figure(*row.batteryHours));
    return cells;
}

// ---- Head -------------------------------------------------------------------

std::string batteryLine(const CrystalsReport& report) {
    std::string label = "battery";
    label.resize(22, ' ');
    return label + figure(*report.batteryCapacity) + " mAh";
}

std::vector<std::string> headLines(const CrystalsReport& report) {
    std::vector<std::string> lines = designHead(report.design);
    if (report.batteryCapacity)
        lines.push_back(batteryLine(report));
    return lines;
}

// ---- Text table -------------------------------------------------------------

// Columns right-aligned to their widest cell, two blanks between.
std::string table(const std::vector<Cells>& rows) {
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const Cells& cells : rows)
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    std::string text;
    for (const Cells& cells : rows) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i)
            line += std::string(widths[i] - cells[i].size() + (i == 0 ? 0 : 2), ' ') + cells[i];
        text += line + '\n';
    }
    return text;
}

// A plain-text table, for a person to read.
std::string crystalsText(const CrystalsReport& report) {
    std::string text;
    for (const std::string& line : headLines(report))
        text += line + '\n';
    text += '\n';
    if (report.rows.empty())
        return text + "no standard crystal lies above the full-load frequency and at most 24 MHz\n";
    const bool battery = report.batteryCapacity.has_value();
    std::vector<Cells> rows{
        {"crystal MHz", "current mA", "ratio", "utilisation %", "UART baud", "SMOD", "error %"}};
    if (battery)
        rows.front().push_back("battery h");
    // The mark stands beside the figure, so the figures stay aligned.
    const bool marked = anyBeyondRating(report);
    for (const CrystalRow& row : report.rows) {
        rows.push_back(cellsOf(row, battery, "-"));
        if (marked)
            rows.back().front() += beyondRating(report, row) ? '*' : ' ';
    }
    text += table(rows);
    if (marked)
        text += "\n* " + std::string(ratingNote) + '\n';
    return text;
}

// ---- CSV --------------------------------------------------------------------

// The same rows as CSV with a header line; the head as "#" comment lines.
std::string crystalsCsv(const CrystalsReport& report) {
    std::string text;
    for (const std::string& line : headLines(report))
        text += "# " + line + '\n';
    if (anyBeyondRating(report))
        text += "# at 3 V, crystals " + std::string(ratingNote) + '\n';
    const bool battery = report.batteryCapacity.has_value();
    text += "crystal_mhz,current_ma,ratio,utilisation_percent,uart_baud,uart_smod,"
            "uart_error_percent";
    text += battery ? ",battery_hours\n" : "\n";
    for (const CrystalRow& row : report.rows) {
        const Cells cells = cellsOf(row, battery, "");
        for (std::size_t i = 0; i < cells.size(); ++i)
            text += (i == 0 ? "" : ",") + cells[i];
        text += '\n';
    }
    return text;
}

// ---- The command ------------------------------------------------------------

// The command line and the help of the command: an option is one entry.
constexpr std::string_view crystalsOperands[] = {"SPEED", "VOLTAGE"};
constexpr KnownOption crystalsOptions[] = {
    {"--battery", "MAH", "add the hours a battery of MAH mAh lasts on the processor's current"},
    {"--csv", "", "print the rows as CSV, the head as # lines"},
};
constexpr CommandSyntax crystalsSyntax{
    "crystals",
    crystalsOperands,
    "Runs the dialogue's search for SPEED machine cycles per ms (at most 2000) at\n"
    "VOLTAGE (3 or 5 V) and prints what the dialogue reports, then a row for each\n"
    "standard crystal above full load up to 24 MHz: the current, its ratio to the\n"
    "least current, the utilisation and the fastest standard UART rate.\n",
    crystalsOptions,
};

SingleReal readBatteryCapacity(std::string_view argument) {
    const SingleReal capacity = readStoredArgument(argument, "the battery capacity");
    if (!(capacity > 0))
        throw UsageError{"the battery capacity must be more than 0 mAh: " + quoted(argument)};
    return capacity;
}

std::string crystals(const std::vector<std::string_view>& arguments) {
    const CommandArguments read = readArguments(arguments, crystalsSyntax);
    const DesignPoint point = readDesignPoint(read.operands[0], read.operands[1]);
    std::optional<SingleReal> battery;
    if (const auto capacity = read.value("--battery"))
        battery = readBatteryCapacity(*capacity);

    CommandCheckPoints checks;
    CrystalsReport report{searchDesign(point, checks), {}, battery};
    report.rows = crystalRows(report.design, checks, battery);
    return read.has("--csv") ? crystalsCsv(report) : crystalsText(report);
}

} // namespace

std::string_view crystalsUsage() {
    static const std::string line = usageLine(crystalsSyntax);
    return line;
}

int runCrystals(const std::vector<std::string_view>& arguments, std::ostream& out,
                std::ostream& err) {
    return runCommand("crystals", out, err, [&] { return crystals(arguments); });
}
