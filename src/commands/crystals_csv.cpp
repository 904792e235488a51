#include "commands/crystals_command.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The crystals report as CSV, for a spreadsheet: every figure with all the
// digits the dialogue keeps, written as a designer writes it, with a 0
// before the point and never an exponent; a register as a decimal integer
// to compute with, and beside it as C for the 8051 writes it.
//
// The columns come in two runs, each of those always given and then of
// each option's, only when it is given, in a fixed order: first the rows'
// figures, then what tells apart the demands a row fails, the registers in
// hex and what the rows were worked for. The first run's places never
// depend on the second's, so a spreadsheet laid out for the figures finds
// them where they always stand, and the rest by their names.

namespace {

using Cells = std::vector<std::string>;

// ---- Cells ------------------------------------------------------------------

std::string flag(bool value) {
    return value ? "1" : "0";
}

std::string hex(long value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02lX", value);
    return text;
}

constexpr long byteValues = 256;

// A figure as it was typed, every digit the reader kept: a tolerance of
// 30.7200000000000001 % is compared as that, and so written. One below
// 1E-5000 is written as 0: no figure the program works out comes nearer
// to it than to 0 (the least number of its arithmetic is about 1E-4951),
// and its zeros after the point would be as many as its exponent says,
// which may have 17 digits.
std::string typed(const TypedFigure& figure) {
    const WrittenDecimal& written = figure.exact;
    // 0.d1 ... dn x 10^exponent is below 10^exponent.
    constexpr std::int64_t writtenAsZeroFrom = -5000;
    if (written.sign() == 0 || written.exponent <= writtenAsZeroFrom)
        return "0";
    std::string digits = std::to_string(written.leading);
    // 0.d1 ... dn x 10^exponent: the point stands `exponent` digits in.
    const std::int64_t at = written.exponent;
    if (at <= 0)
        digits = "0." + std::string(static_cast<std::size_t>(-at), '0') + digits;
    else if (at >= static_cast<std::int64_t>(digits.size()))
        digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
    else
        digits.insert(static_cast<std::size_t>(at), ".");
    return (written.negative ? "-" : "") + digits;
}

bool autoReload(const CrystalQuestions& asked) {
    return asked.timerMode == FrameTimerMode::autoReload;
}

// ---- The figures ------------------------------------------------------------

// Without --baud the UART columns give the fastest standard rate made
// within 1 %, a rate of the crystal's and not one asked: its column has a
// name of its own, so uart_baud is only ever the rate asked.
std::string header(const CrystalsReport& report) {
    const CrystalQuestions& asked = report.choice.asked;
    std::string text = std::string("crystal_mhz,current_ma,ratio,utilisation_percent,") +
                       (asked.baud ? "uart_baud" : "uart_fastest_baud") +
                       ",uart_smod,uart_error_percent,uart_th1,rated,meets,best,best_rated";
    if (asked.frame)
        text += ",frame_reload,interrupts_per_frame,frame_error_ppm,drift_s_per_day";
    if (asked.battery)
        text += ",battery_hours,battery_days";
    if (asked.battery && asked.battery->usablePercent)
        text += ",battery_usable_mah";
    if (asked.isrCycles)
        text += ",isr_cycles_per_ms";
    return text;
}

void addCells(Cells& cells, const CrystalsReport& report, std::size_t i) {
    const CrystalRow& row = report.choice.rows[i];
    const CrystalQuestions& asked = report.choice.asked;
    cells.insert(cells.end(), {decimal(row.frequency), decimal(row.current), decimal(row.ratio),
                               decimal(row.utilisationPercent)});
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
    if (row.battery && asked.battery->usablePercent)
        cells.push_back(decimal(row.battery->usableCapacity));
    if (row.isrCyclesPerMillisecond)
        cells.push_back(decimal(*row.isrCyclesPerMillisecond));
}

// ---- What the rows were worked for ------------------------------------------

// Which demand a row fails, each a flag on every row whatever is asked, so
// a formula over them holds for any options: a demand not asked is met, as
// `meets`, their whole, counts it. The registers as the table writes them,
// TH0 and TL0 apart, since each is a MOV of its own; in mode 2 TH0 alone
// is the reload and TL0 is empty. Then what the rows were worked for: the
// speed and supply, the least current the ratio divides by, and each limit
// in force, typed or the default, with the demand it bounds.
std::string addedHeader(const CrystalsReport& report) {
    const CrystalQuestions& asked = report.choice.asked;
    std::string text = ",meets_uart,meets_frame,meets_utilisation,uart_th1_hex,"
                       "speed_cycles_per_ms,voltage_v,least_current_ma,utilisation_limit_percent";
    if (asked.baud)
        text += ",uart_error_limit_percent";
    if (asked.frame)
        text += ",frame_th0_hex,frame_tl0_hex,frame_ms,frame_error_limit_ppm,timer_mode,"
                "reload_latency_cycles";
    if (asked.isrCycles)
        text += ",isr_cycles_each";
    if (asked.battery)
        text += ",battery_mah,board_ma,self_discharge_percent,usable_percent";
    return text;
}

void addAddedCells(Cells& cells, const CrystalsReport& report, std::size_t i) {
    const CrystalRow& row = report.choice.rows[i];
    const CrystalQuestions& asked = report.choice.asked;
    cells.insert(cells.end(),
                 {flag(!uartBeyond(asked, row)), flag(!frameBeyond(asked, row)),
                  flag(!utilisationBeyond(asked, row)), row.uart ? hex(row.uart->th1) : "",
                  decimal(report.design.point.speed), decimal(report.design.point.voltage),
                  decimal(report.design.state.lowestCurrent), typed(asked.maxUtilisationPercent)});
    if (asked.baud)
        cells.push_back(typed(asked.baudErrorPercent));
    if (asked.frame) {
        if (!row.reload)
            cells.insert(cells.end(), 2, "");
        else if (autoReload(asked))
            cells.insert(cells.end(), {hex(*row.reload), ""});
        else
            cells.insert(cells.end(),
                         {hex(*row.reload / byteValues), hex(*row.reload % byteValues)});
        cells.insert(cells.end(), {frameMilliseconds(*asked.frame), typed(asked.frameErrorPpm),
                                   autoReload(asked) ? "2" : "1"});
        // Mode 2 reloads by itself: no routine's cycles delay it.
        cells.push_back(autoReload(asked) ? "" : std::to_string(asked.reloadLatency));
    }
    if (asked.isrCycles)
        cells.push_back(std::to_string(*asked.isrCycles));
    if (asked.battery) {
        const Battery& battery = *asked.battery;
        cells.insert(cells.end(), {typed(battery.capacity), typed(battery.boardCurrent),
                                   typed(battery.selfDischargePercent),
                                   battery.usablePercent ? typed(*battery.usablePercent) : "100"});
    }
}

} // namespace

std::string crystalsCsv(const CrystalsReport& report) {
    std::string text = header(report) + addedHeader(report) + '\n';
    for (std::size_t i = 0; i < report.choice.rows.size(); ++i) {
        Cells cells;
        addCells(cells, report, i);
        addAddedCells(cells, report, i);
        for (std::size_t j = 0; j < cells.size(); ++j)
            text += (j == 0 ? "" : ",") + cells[j];
        text += '\n';
    }
    return text;
}
