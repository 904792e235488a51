#include "commands/crystals_command.h"

#include "commands/command_runner.h"
#include "commands/figure.h"
#include "console/number_reader.h"
#include "model/design.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

// ---- Rows -------------------------------------------------------------------

namespace {

// A figure beyond the tolerance asked of it; nothing is beyond what was not
// asked.
bool uartBeyond(const CrystalQuestions& asked, const CrystalRow& row) {
    return asked.baud && !withinBaudError(*row.uart, asked.baudErrorPercent);
}

bool frameBeyond(const CrystalQuestions& asked, const CrystalRow& row) {
    return asked.frame && !withinFrameError(*row.frame, asked.frameErrorPpm);
}

bool meetsAsked(const CrystalRow& row, const CrystalQuestions& asked) {
    return !uartBeyond(asked, row) && !frameBeyond(asked, row);
}

} // namespace

std::vector<CrystalRow> crystalRows(const SearchedDesign& design, CheckPoints& checks,
                                    const CrystalQuestions& asked) {
    namespace at = positions::check;
    // The design point's voltage was accepted, so it has a line.
    const SingleReal rating = design::supplyLineAt(design.point.voltage)->ratedMegahertz;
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
        row.rated = row.frequency <= rating;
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

namespace {

// ---- The report and its cells -----------------------------------------------

// The crystals report: the search's result, what was asked, then a row a
// crystal and the two chosen. Every figure of the model is printed as the
// dialogue prints it.
struct CrystalsReport {
    SearchedDesign design;
    CrystalQuestions asked;
    std::vector<CrystalRow> rows;
    std::optional<std::size_t> best;
    std::optional<std::size_t> bestRated;
};

using Cells = std::vector<std::string>;

constexpr std::string_view ratingNote = "above 12 MHz: the parts are rated to 12 MHz at 2.7 to "
                                        "6 V; 24 MHz needs 4.0 to 6.0 V";

// A supply line rated below the part's limit (3 V, 12 MHz) makes the best
// crystal within the rating a choice of its own.
SingleReal rating(const CrystalsReport& report) {
    return design::supplyLineAt(report.design.point.voltage)->ratedMegahertz;
}

bool ratingLimits(const CrystalsReport& report) {
    return rating(report) < design::maximumMegahertz;
}

bool anyBeyondRating(const CrystalsReport& report) {
    return std::any_of(report.rows.begin(), report.rows.end(),
                       [](const CrystalRow& row) { return !row.rated; });
}

bool isBest(const CrystalsReport& report, std::size_t i) {
    return report.best == i;
}

bool isBestRated(const CrystalsReport& report, std::size_t i) {
    return report.bestRated == i;
}

// A reload as the C of 8051 compilers writes it, to be pasted as it is.
std::string hex(long value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
    return text;
}

constexpr int th1Digits = 2;    // an 8-bit register
constexpr int reloadDigits = 4; // TH0:TL0

// Below this many hours a battery's life reads better in hours than as a
// fraction of a day or two.
constexpr int hoursShownUpTo = 48;

std::string batteryCell(const BatteryLife& life) {
    if (life.hours < hoursShownUpTo)
        return figure(life.hours) + " h";
    return figure(life.days) + " d";
}

// The frame as written, exactly: whole milliseconds and the picoseconds'
// digits after the point.
std::string milliseconds(FrameLength frame) {
    std::string text = std::to_string(frame.picoseconds / picosecondsPerMillisecond);
    std::string fraction = std::to_string(frame.picoseconds % picosecondsPerMillisecond);
    if (fraction == "0")
        return text;
    const std::size_t fractionDigits = std::to_string(picosecondsPerMillisecond).size() - 1;
    fraction.insert(0, fractionDigits - fraction.size(), '0');
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return text + "." + fraction;
}

// ---- Head -------------------------------------------------------------------

// The rate asked of the UART, "9600 baud within 1 %".
std::string baudAsked(const CrystalQuestions& asked) {
    return std::to_string(*asked.baud) + " baud within " + figure(asked.baudErrorPercent) + " %";
}

// The frame's tolerance, "within 50 ppm".
std::string frameToleranceAsked(const CrystalQuestions& asked) {
    return "within " + figure(asked.frameErrorPpm) + " ppm";
}

// What was asked, in words: "9600 baud within 1 % and a 10 ms frame within
// 50 ppm".
std::string askedText(const CrystalQuestions& asked) {
    std::string text;
    if (asked.baud)
        text = baudAsked(asked);
    if (asked.frame)
        text += (text.empty() ? "a " : " and a ") + milliseconds(*asked.frame) + " ms frame " +
                frameToleranceAsked(asked);
    return text;
}

std::string choiceText(const CrystalRow& row) {
    return figure(row.frequency) + " MHz, " + figure(row.current) + " mA, ratio " +
           figure(row.ratio);
}

// Why no crystal within the rating is named: near full load every listed
// crystal may lie above the rating, whatever was asked.
std::string noRatedChoice(const CrystalsReport& report) {
    const bool anyRated = std::any_of(report.rows.begin(), report.rows.end(),
                                      [](const CrystalRow& row) { return row.rated; });
    if (!anyRated)
        return "none: every crystal listed is above " + figure(rating(report)) + " MHz";
    return "none makes " + askedText(report.asked);
}

std::vector<std::string> headLines(const CrystalsReport& report) {
    std::vector<std::string> lines = designHead(report.design);
    const CrystalQuestions& asked = report.asked;
    if (asked.baud)
        lines.push_back(headLine("UART", baudAsked(asked)));
    if (asked.frame)
        lines.push_back(
            headLine("frame", milliseconds(*asked.frame) + " ms " + frameToleranceAsked(asked)));
    if (asked.battery)
        lines.push_back(
            headLine("battery", figure(asked.battery->capacity) + " mAh, board " +
                                    figure(asked.battery->boardCurrent) + " mA, self-discharge " +
                                    figure(asked.battery->selfDischargePercent) + " % a year"));
    if (report.rows.empty())
        return lines;
    if (!report.best) {
        lines.push_back("no standard crystal makes " + askedText(asked));
        return lines;
    }
    lines.push_back(headLine("best crystal", choiceText(report.rows[*report.best])));
    if (ratingLimits(report)) {
        const std::string label = "best rated to " + figure(rating(report)) + " MHz";
        lines.push_back(headLine(label, report.bestRated
                                            ? choiceText(report.rows[*report.bestRated])
                                            : noRatedChoice(report)));
    }
    return lines;
}

// ---- Text table -------------------------------------------------------------

// Columns right-aligned to their widest cell, two blanks between, and no
// blank at the end of a line.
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
        // A column of marks or choices is blank on most rows.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

// A figure beyond the tolerance asked carries this mark.
constexpr char beyondMark = '!';

// A mark stands beside its figure, with a blank where a row has none, so
// the figures stay aligned; a column no row marks has no blanks either.
std::string marked(std::string figureText, bool mark, bool column, char symbol) {
    if (column)
        figureText += mark ? symbol : ' ';
    return figureText;
}

std::string choiceCell(const CrystalsReport& report, std::size_t i) {
    if (isBest(report, i))
        return "best";
    return isBestRated(report, i) ? "best rated" : "";
}

Cells textHeader(const CrystalsReport& report) {
    Cells cells{"crystal MHz", "current mA", "ratio", "utilisation %",
                "UART baud",   "SMOD",       "TH1",   "error %"};
    if (report.asked.frame)
        cells.insert(cells.end(), {"TH0:TL0", "interrupts", "frame ppm", "drift s/day"});
    if (report.asked.battery)
        cells.push_back("battery");
    if (report.best)
        cells.push_back("");
    return cells;
}

Cells textCells(const CrystalsReport& report, std::size_t i, bool ratingMarks, bool uartMarks,
                bool frameMarks) {
    const CrystalRow& row = report.rows[i];
    Cells cells{marked(figure(row.frequency), !row.rated, ratingMarks, '*'), figure(row.current),
                figure(row.ratio), figure(row.utilisationPercent)};
    if (row.uart) {
        cells.push_back(std::to_string(row.uart->baud));
        cells.push_back(std::to_string(row.uart->smod));
        cells.push_back(hex(row.uart->th1, th1Digits));
        cells.push_back(marked(figure(row.uart->errorPercent), uartBeyond(report.asked, row),
                               uartMarks, beyondMark));
    } else {
        cells.insert(cells.end(), 4, "-");
    }
    if (row.frame) {
        cells.push_back(hex(row.frame->reload, reloadDigits));
        cells.push_back(std::to_string(row.frame->interruptsPerFrame));
        cells.push_back(marked(figure(row.frame->errorPpm), frameBeyond(report.asked, row),
                               frameMarks, beyondMark));
        cells.push_back(figure(row.frame->driftSecondsPerDay));
    }
    if (row.battery)
        cells.push_back(batteryCell(*row.battery));
    if (report.best)
        cells.push_back(choiceCell(report, i));
    return cells;
}

std::string beyondNote(const CrystalsReport& report, bool uartMarks, bool frameMarks) {
    std::string what;
    if (uartMarks)
        what = figure(report.asked.baudErrorPercent) + " % asked of the UART";
    if (frameMarks)
        what += (what.empty() ? "" : ", ") + figure(report.asked.frameErrorPpm) +
                " ppm asked of the frame";
    return std::string(1, beyondMark) + " beyond the " + what + ": the crystal does not meet it\n";
}

// A plain-text table, for a person to read.
std::string crystalsText(const CrystalsReport& report) {
    std::string text;
    for (const std::string& line : headLines(report))
        text += line + '\n';
    text += '\n';
    if (report.rows.empty())
        return text + "no standard crystal lies above the full-load frequency and at most 24 MHz\n";
    const auto any = [&](bool (*beyond)(const CrystalQuestions&, const CrystalRow&)) {
        return std::any_of(report.rows.begin(), report.rows.end(),
                           [&](const CrystalRow& row) { return beyond(report.asked, row); });
    };
    const bool ratingMarks = anyBeyondRating(report);
    const bool uartMarks = any(uartBeyond);
    const bool frameMarks = any(frameBeyond);
    std::vector<Cells> rows{textHeader(report)};
    for (std::size_t i = 0; i < report.rows.size(); ++i)
        rows.push_back(textCells(report, i, ratingMarks, uartMarks, frameMarks));
    text += table(rows);
    if (ratingMarks || uartMarks || frameMarks)
        text += '\n';
    if (ratingMarks)
        text += "* " + std::string(ratingNote) + '\n';
    if (uartMarks || frameMarks)
        text += beyondNote(report, uartMarks, frameMarks);
    return text;
}

// ---- CSV --------------------------------------------------------------------

// The rows as CSV: one header line, then one line a crystal, and nothing
// else, so a spreadsheet takes every line as a record. A figure stands as
// the dialogue prints it; a register as a decimal integer.
std::string csvHeader(const CrystalsReport& report) {
    std::string text = "crystal_mhz,current_ma,ratio,utilisation_percent,uart_baud,uart_smod,"
                       "uart_error_percent,uart_th1,rated,meets,best,best_rated";
    if (report.asked.frame)
        text += ",frame_reload,interrupts_per_frame,frame_error_ppm,drift_s_per_day";
    if (report.asked.battery)
        text += ",battery_hours,battery_days";
    return text + '\n';
}

std::string flag(bool value) {
    return value ? "1" : "0";
}

Cells csvCells(const CrystalsReport& report, std::size_t i) {
    const CrystalRow& row = report.rows[i];
    Cells cells{figure(row.frequency), figure(row.current), figure(row.ratio),
                figure(row.utilisationPercent)};
    if (row.uart)
        cells.insert(cells.end(), {std::to_string(row.uart->baud), std::to_string(row.uart->smod),
                                   figure(row.uart->errorPercent), std::to_string(row.uart->th1)});
    else
        cells.insert(cells.end(), 4, "");
    cells.insert(cells.end(), {flag(row.rated), flag(row.meets), flag(isBest(report, i)),
                               flag(isBestRated(report, i))});
    if (row.frame)
        cells.insert(cells.end(),
                     {std::to_string(row.frame->reload),
                      std::to_string(row.frame->interruptsPerFrame), figure(row.frame->errorPpm),
                      figure(row.frame->driftSecondsPerDay)});
    if (row.battery)
        cells.insert(cells.end(), {figure(row.battery->hours), figure(row.battery->days)});
    return cells;
}

std::string crystalsCsv(const CrystalsReport& report) {
    std::string text = csvHeader(report);
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const Cells cells = csvCells(report, i);
        for (std::size_t j = 0; j < cells.size(); ++j)
            text += (j == 0 ? "" : ",") + cells[j];
        text += '\n';
    }
    return text;
}

// ---- The command ------------------------------------------------------------

// The command line and the help of the command: an option is one entry.
constexpr std::string_view crystalsOperands[] = {"SPEED", "VOLTAGE"};
constexpr KnownOption crystalsOptions[] = {
    {"--baud", "RATE", "describe the UART at RATE baud on every row; the best crystal makes it"},
    {"--baud-error", "PCT", "the UART error a crystal may have at the --baud rate (default 1 %)"},
    {"--frame", "MS", "the timer 0 reload for a frame of MS ms (0.01 to 10000) on every row"},
    {"--frame-error", "PPM", "the frame error a crystal may have (default 50 ppm)"},
    {"--battery", "MAH", "the days a battery of MAH mAh lasts on every row"},
    {"--board-ma", "MA", "the current of the rest of the board, for the battery's life"},
    {"--self-discharge", "PCT", "the battery's loss a year, in % of its capacity (default 0)"},
    {"--csv", "", "print one header line and one CSV line a crystal, nothing else"},
};
constexpr CommandSyntax crystalsSyntax{
    "crystals",
    crystalsOperands,
    "Runs the dialogue's search for SPEED machine cycles per ms (at most 2000) at\n"
    "VOLTAGE (3 or 5 V), prints what the dialogue reports and the crystal to buy\n"
    "(the standard one of least current that meets what the options ask), then a\n"
    "row for each standard crystal above full load up to 24 MHz: the current, its\n"
    "ratio to the least current, the utilisation and the UART's setting.\n",
    crystalsOptions,
};

// The largest rate taken: far above the fastest any crystal of the part
// makes (125,000 baud at 24 MHz), and whole in every figure.
constexpr long fastestBaudTaken = 1'000'000'000;
// A cell cannot lose more than all of its charge in a year.
constexpr int mostSelfDischargePercent = 100;

long readBaud(std::string_view argument) {
    const std::optional<ExtendedReal> value = readCommandLineNumber(argument);
    if (!value)
        throw UsageError{"the UART rate is not a number: " + quoted(argument)};
    if (!(*value >= 1 && *value <= fastestBaudTaken && floorOf(*value) == *value))
        throw UsageError{"the UART rate must be a whole number from 1 to " +
                         std::to_string(fastestBaudTaken) + " baud: " + quoted(argument)};
    return static_cast<long>(truncatedToInteger(*value));
}

// A tolerance, a current or a loss, as the dialogue stores an entry, and at
// least 0. A negative number too small for single precision is refused as
// negative all the same; a positive one is stored as the 0 it takes.
SingleReal readAtLeastZero(std::string_view argument, std::string_view what,
                           std::string_view unit) {
    const SingleReal value = readStoredArgument(argument, what);
    if (writtenSign(argument) < 0)
        throw UsageError{std::string(what) + " must be 0 " + std::string(unit) +
                         " or more: " + quoted(argument)};
    return value;
}

SingleReal readBatteryCapacity(std::string_view argument) {
    const SingleReal capacity = readStoredArgument(argument, "the battery capacity");
    if (writtenSign(argument) <= 0)
        throw UsageError{"the battery capacity must be more than 0 mAh: " + quoted(argument)};
    if (capacity == 0)
        throw UsageError{"the battery capacity is too small: " + quoted(argument) +
                         " mAh is below " + figure(std::numeric_limits<SingleReal>::denorm_min()) +
                         ", the least that is not 0 in single precision"};
    return capacity;
}

SingleReal readSelfDischarge(std::string_view argument) {
    const SingleReal percent = readAtLeastZero(argument, "the self-discharge", "%");
    if (percent > mostSelfDischargePercent)
        throw UsageError{"the self-discharge must be at most " +
                         std::to_string(mostSelfDischargePercent) +
                         " % a year: " + quoted(argument)};
    return percent;
}

// An option that only refines another is refused without it, since it
// would change nothing.
void requireWith(const CommandArguments& read, std::string_view option, std::string_view needed) {
    if (read.has(option) && !read.has(needed))
        refuse(crystalsSyntax, std::string(option) + " needs " + std::string(needed));
}

CrystalQuestions readQuestions(const CommandArguments& read) {
    requireWith(read, "--baud-error", "--baud");
    requireWith(read, "--frame-error", "--frame");
    requireWith(read, "--board-ma", "--battery");
    requireWith(read, "--self-discharge", "--battery");
    CrystalQuestions asked;
    if (const auto baud = read.value("--baud"))
        asked.baud = readBaud(*baud);
    if (const auto percent = read.value("--baud-error"))
        asked.baudErrorPercent = readAtLeastZero(*percent, "the UART error", "%");
    if (const auto frame = read.value("--frame"))
        asked.frame = readFrameLength(*frame);
    if (const auto ppm = read.value("--frame-error"))
        asked.frameErrorPpm = readAtLeastZero(*ppm, "the frame error", "ppm");
    if (const auto capacity = read.value("--battery")) {
        Battery battery{readBatteryCapacity(*capacity), 0, 0};
        if (const auto board = read.value("--board-ma"))
            battery.boardCurrent = readAtLeastZero(*board, "the board current", "mA");
        if (const auto percent = read.value("--self-discharge"))
            battery.selfDischargePercent = readSelfDischarge(*percent);
        asked.battery = battery;
    }
    return asked;
}

std::string crystals(const std::vector<std::string_view>& arguments) {
    const CommandArguments read = readArguments(arguments, crystalsSyntax);
    const DesignPoint point = readDesignPoint(read.operands[0], read.operands[1]);
    const CrystalQuestions asked = readQuestions(read);

    CommandCheckPoints checks;
    CrystalsReport report{searchDesign(point, checks), asked, {}, std::nullopt, std::nullopt};
    report.rows = crystalRows(report.design, checks, asked);
    report.best = bestCrystal(report.rows, false);
    report.bestRated = bestCrystal(report.rows, true);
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
