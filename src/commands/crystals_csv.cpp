#include "commands/crystals_command.h"

#include <string>

// The crystals report as CSV: a figure with all the digits the dialogue
// keeps, written as a designer writes it, with a 0 before the point and
// never an exponent; a register as a decimal integer.

namespace {

using Cells = std::vector<std::string>;

// The columns of what was asked come after the others, each only when it
// was asked, so a spreadsheet made for the columns of today keeps them.
std::string csvHeader(const CrystalsReport& report) {
    std::string text = "crystal_mhz,current_ma,ratio,utilisation_percent,uart_baud,uart_smod,"
                       "uart_error_percent,uart_th1,rated,meets,best,best_rated";
    if (report.choice.asked.frame)
        text += ",frame_reload,interrupts_per_frame,frame_error_ppm,drift_s_per_day";
    if (report.choice.asked.battery)
        text += ",battery_hours,battery_days";
    if (report.choice.asked.battery && report.choice.asked.battery->usablePercent)
        text += ",battery_usable_mah";
    if (report.choice.asked.isrCycles)
        text += ",isr_cycles_per_ms";
    return text + '\n';
}

std::string flag(bool value) {
    return value ? "1" : "0";
}

Cells csvCells(const CrystalsReport& report, std::size_t i) {
    const CrystalRow& row = report.choice.rows[i];
    Cells cells{decimal(row.frequency), decimal(row.current), decimal(row.ratio),
                decimal(row.utilisationPercent)};
    if (row.uart)
        cells.insert(cells.end(), {std::to_string(row.uart->baud), std::to_string(row.uart->smod),
                                   decimal(row.uart->errorPercent), std::to_string(row.uart->th1)});
    else
        cells.insert(cells.end(), 4, "");
    cells.insert(cells.end(), {flag(row.rated), flag(row.meets), flag(report.choice.isBest(i)),
                               flag(report.choice.isBestRated(i))});
    if (row.frame)
        cells.insert(cells.end(),
                     {row.reload ? std::to_string(*row.reload) : "",
                      std::to_string(row.frame->interruptsPerFrame), decimal(row.frame->errorPpm),
                      decimal(row.frame->driftSecondsPerDay)});
    if (row.battery)
        cells.insert(cells.end(), {decimal(row.battery->hours), decimal(row.battery->days)});
    if (row.battery && report.choice.asked.battery->usablePercent)
        cells.push_back(decimal(row.battery->usableCapacity));
    if (row.isrCyclesPerMillisecond)
        cells.push_back(decimal(*row.isrCyclesPerMillisecond));
    return cells;
}

} // namespace

std::string crystalsCsv(const CrystalsReport& report) {
    std::string text = csvHeader(report);
    for (std::size_t i = 0; i < report.choice.rows.size(); ++i) {
        const Cells cells = csvCells(report, i);
        for (std::size_t j = 0; j < cells.size(); ++j)
            text += (j == 0 ? "" : ",") + cells[j];
        text += '\n';
    }
    return text;
}
