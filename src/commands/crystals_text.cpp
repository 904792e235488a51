#include "commands/crystals_command.h"

#include "model/design.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The crystals report as a person reads it on a terminal: a head of what
// was searched, asked and chosen, then a table that ranks the crystals and
// one table for each thing asked of them, each with the crystal first and
// each within a terminal's 80 columns, and under each the notes on its
// marks. Laid out wide, it is one line a crystal, for a pager that scrolls
// sideways.

namespace {

constexpr std::size_t terminalColumns = 80;

// ---- Number forms -----------------------------------------------------------

// The decimals of each figure, one number of them down a column: what a
// designer weighs, and no more.
constexpr int currentDecimals = 3;     // mA to the microampere
constexpr int ratioDecimals = 4;       // a hundredth of a per cent of the least current
constexpr int utilisationDecimals = 2; // % of the machine cycles
// The UART's error in %: a hundredth is a tenth of the tightest tolerance
// a UART is given, 0.1 % or so (1 % unless asked); and the mark, judged on
// the exact error, tells one just beyond its tolerance that reads as
// equal to it.
constexpr int uartErrorDecimals = 2;
// The frame's error in ppm: a tenth is 8.64 ms a day, as fine as the
// drift's hundredth of a second, and a tenth of the best crystals' few
// ppm.
constexpr int framePpmDecimals = 1;
constexpr int driftDecimals = 2;       // s/day
constexpr int isrCyclesDecimals = 3;   // machine cycles a ms: a cycle a second
constexpr int batteryDaysDecimals = 2; // about a quarter of an hour
constexpr int baudDecimals = 2;        // a rate made, far finer than a UART tells

// A crystal by its hertz, exact on every row, so that the column has one
// form and a bounded width whatever was typed for --crystal ("6.50" reads
// "6.5"): whole megahertz and up to six decimals, none of them trailing
// zeros, "14.31818", as its marking is.
std::string megahertzOf(long hertz) {
    return exactDecimal(hertz, 6);
}

// A figure whose sign says which way it is off, as its size and a word:
// "0.79" "slow". A figure exactly 0 has no word.
struct SignedFigure {
    std::string size;
    std::string word;
};

SignedFigure signedFigure(ExtendedReal value, int decimals, const char* above, const char* below) {
    return {fixed(absolute(value), decimals), value > 0 ? above : value < 0 ? below : ""};
}

// The rate made above the rate asked is fast.
SignedFigure uartError(ExtendedReal percent) {
    return signedFigure(percent, uartErrorDecimals, "fast", "slow");
}
// A frame longer than asked is long.
SignedFigure frameError(ExtendedReal ppm) {
    return signedFigure(ppm, framePpmDecimals, "long", "short");
}
// Frames longer than asked make a day of them last longer: a clock that
// counts them loses.
SignedFigure drift(ExtendedReal secondsPerDay) {
    return signedFigure(secondsPerDay, driftDecimals, "loses", "gains");
}

// A reload as the C of 8051 compilers writes it, to be pasted as it is.
std::string hex(long value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
    return text;
}

constexpr int th1Digits = 2;    // an 8-bit register
constexpr int reloadDigits = 4; // TH0:TL0
constexpr int th0Digits = 2;    // TH0 alone, in mode 2

bool autoReload(const CrystalQuestions& asked) {
    return asked.timerMode == FrameTimerMode::autoReload;
}

// Where a line too long is broken: after the last clause that ends in its
// second half, or before its last "and" there, else at its last blank.
std::size_t breakOf(const std::string& line) {
    for (const char* clause : {"; ", ": ", ", "}) {
        const std::size_t at = line.rfind(clause, terminalColumns - 1);
        if (at != std::string::npos && at >= terminalColumns / 2)
            return at + 1;
    }
    const std::size_t conjunction = line.rfind(" and ", terminalColumns);
    if (conjunction != std::string::npos && conjunction >= terminalColumns / 2)
        return conjunction;
    return line.rfind(' ', terminalColumns);
}

// A line of words broken at blanks to the terminal's width, each further
// line indented by `indent`. A single word wider than that stays whole.
std::string wrapped(const std::string& line, std::size_t indent) {
    std::string text;
    std::string rest = line;
    while (rest.size() > terminalColumns) {
        std::size_t cut = breakOf(rest);
        if (cut == std::string::npos || cut <= indent)
            cut = rest.find(' ', terminalColumns);
        if (cut == std::string::npos)
            break;
        text += rest.substr(0, cut) + '\n';
        rest = std::string(indent, ' ') + rest.substr(rest.find_first_not_of(' ', cut));
    }
    return text + rest + '\n';
}

// ---- Head -------------------------------------------------------------------

// The width of a head line's label, where a value broken over lines goes on.
constexpr std::size_t headValueColumn = 22;

// "220 mAh, board 1 mA, self-discharge 3 % a year", and a share of the
// capacity where only that is usable: ", 80 % usable".
std::string batteryAsked(const Battery& battery) {
    std::string text = headFigure(battery.capacity.shown) + " mAh, board " +
                       headFigure(battery.boardCurrent.shown) + " mA, self-discharge " +
                       headFigure(battery.selfDischargePercent.shown) + " % a year";
    if (battery.usablePercent)
        text += ", " + headFigure(battery.usablePercent->shown) + " % usable";
    return text;
}

std::string choiceText(const CrystalRow& row) {
    return megahertzOf(row.crystal.hertz) + " MHz, " + fixed(row.current, currentDecimals) +
           " mA, ratio " + fixed(row.ratio, ratioDecimals);
}

std::string ratedMegahertz(const CrystalChoice& choice) {
    return decimal(choice.ratedMegahertz()) + " MHz";
}

// Why no crystal within the rating is named: near full load every listed
// crystal may lie above the rating, whatever was asked.
std::string noRatedChoice(const CrystalsReport& report) {
    const bool anyRated = std::any_of(report.choice.rows.begin(), report.choice.rows.end(),
                                      [](const CrystalRow& row) { return row.rated; });
    if (!anyRated)
        return "none: every crystal listed is above " + ratedMegahertz(report.choice);
    return "none makes " + demandsInWords(report.choice.asked);
}

std::vector<std::string> headLines(const CrystalsReport& report) {
    std::vector<std::string> lines = designHead(report.design);
    const CrystalQuestions& asked = report.choice.asked;
    // Without a rate asked the UART's columns change what they show.
    lines.push_back(headLine("UART", asked.baud ? baudInWords(asked)
                                                : "the fastest standard rate made within " +
                                                      std::to_string(defaultBaudErrorPercent) +
                                                      " % on each row"));
    if (asked.frame)
        lines.push_back(headLine("frame", frameMilliseconds(*asked.frame) + " ms " +
                                              frameToleranceInWords(asked) +
                                              (autoReload(asked) ? ", timer 0 in mode 2" : "")));
    if (asked.isrCycles)
        lines.push_back(headLine("interrupt", std::to_string(*asked.isrCycles) +
                                                  " cycles each, in the utilisation"));
    if (utilisationLimited(asked))
        lines.push_back(headLine("utilisation asked", utilisationInWords(asked)));
    if (asked.battery)
        lines.push_back(headLine("battery", batteryAsked(*asked.battery)));
    if (report.choice.rows.empty())
        return lines;
    if (!report.choice.best) {
        lines.push_back("no standard crystal makes " + demandsInWords(asked));
        return lines;
    }
    lines.push_back(headLine("best crystal", choiceText(report.choice.rows[*report.choice.best])));
    if (report.choice.ratingLimits())
        lines.push_back(headLine("best rated to " + ratedMegahertz(report.choice),
                                 report.choice.bestRated
                                     ? choiceText(report.choice.rows[*report.choice.bestRated])
                                     : noRatedChoice(report)));
    return lines;
}

// ---- Columns ----------------------------------------------------------------

// A column of a table: its header and a cell a crystal, right-aligned as
// figures are or left-aligned as words and marks, with its blanks before.
struct Column {
    std::string header;
    std::vector<std::string> cells;
    bool left = false;
    std::size_t gap = 2;
};

using Columns = std::vector<Column>;

// A word after its figure stands one blank away; a mark touches its
// figure.
constexpr std::size_t wordGap = 1;
constexpr std::size_t markGap = 0;

// A figure beyond the tolerance asked carries this mark, and a crystal
// above the rating that one.
constexpr char beyondMark = '!';
constexpr char ratingMark = '*';

// A row's cell of the mark, or none.
std::string markCell(bool mark, char symbol) {
    return mark ? std::string(1, symbol) : "";
}

// Every table's first column: the crystal's marking, the points one under
// the other, and the rating's mark.
Column crystalColumn(const CrystalsReport& report) {
    Column column{"crystal MHz", {}, true, 0};
    for (const CrystalRow& row : report.choice.rows) {
        std::string text = megahertzOf(row.crystal.hertz);
        const std::size_t whole = std::min(text.find('.'), text.size());
        text.insert(0, whole < 2 ? 2 - whole : 0, ' ');
        column.cells.push_back(text + markCell(!row.rated, ratingMark));
    }
    return column;
}

// A signed figure's size under its header, and its word after it with the
// mark of a figure beyond its tolerance: "3.55 slow!".
void addSigned(Columns& columns, const std::string& header, const std::vector<SignedFigure>& cells,
               const std::vector<bool>& beyond) {
    Column size{header, {}};
    Column word{"", {}, true, wordGap};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        size.cells.push_back(cells[i].size);
        word.cells.push_back(cells[i].word + markCell(beyond[i], beyondMark));
    }
    columns.insert(columns.end(), {size, word});
}

// The current, the ratio to the least current, the utilisation and, where
// something was asked, whether the crystal meets it.
Columns rankingColumns(const CrystalsReport& report) {
    const CrystalQuestions& asked = report.choice.asked;
    Column current{"current mA", {}};
    Column ratio{"ratio", {}};
    Column utilisation{"utilisation %", {}};
    Column utilisationMark{"", {}, true, markGap};
    Column meets{"meets", {}, true};
    for (const CrystalRow& row : report.choice.rows) {
        current.cells.push_back(fixed(row.current, currentDecimals));
        ratio.cells.push_back(fixed(row.ratio, ratioDecimals));
        utilisation.cells.push_back(fixed(row.utilisationPercent, utilisationDecimals));
        utilisationMark.cells.push_back(markCell(utilisationBeyond(asked, row), beyondMark));
        meets.cells.push_back(row.meets ? "yes" : "no");
    }
    Columns columns{current, ratio, utilisation, utilisationMark};
    if (demandsAsked(asked))
        columns.push_back(meets);
    return columns;
}

Column choiceColumn(const CrystalsReport& report) {
    Column column{"", {}, true};
    for (std::size_t i = 0; i < report.choice.rows.size(); ++i)
        column.cells.push_back(report.choice.isBest(i)        ? "best"
                               : report.choice.isBestRated(i) ? "best rated"
                                                              : "");
    return column;
}

// The rate, its setting and its error; the slowest rate a crystal makes
// where the rate asked is below it.
Columns uartColumns(const CrystalsReport& report) {
    const CrystalQuestions& asked = report.choice.asked;
    Column baud{"UART baud", {}};
    Column smod{"SMOD", {}};
    Column th1{"TH1", {}};
    Column slowest{"slowest baud", {}};
    std::vector<SignedFigure> errors;
    std::vector<bool> beyond;
    for (const CrystalRow& row : report.choice.rows) {
        beyond.push_back(uartBeyond(asked, row));
        if (!row.uart) {
            for (Column* column : {&baud, &smod, &th1})
                column->cells.push_back("-");
            errors.push_back({"-", ""});
            slowest.cells.push_back("");
            continue;
        }
        baud.cells.push_back(std::to_string(row.uart->baud));
        smod.cells.push_back(std::to_string(row.uart->smod));
        th1.cells.push_back(hex(row.uart->th1, th1Digits));
        errors.push_back(uartError(row.uart->errorPercent));
        slowest.cells.push_back(
            belowSlowestRate(*row.uart)
                ? fixedQuotient(row.crystal.hertz, slowestRateDivisor, baudDecimals)
                : "");
    }
    Columns columns{baud, smod, th1};
    addSigned(columns, "error %", errors, beyond);
    columns.push_back(slowest);
    return columns;
}

// The frame's reload, its interrupts, its error and a clock's drift.
Columns frameColumns(const CrystalsReport& report) {
    const CrystalQuestions& asked = report.choice.asked;
    const int digits = autoReload(asked) ? th0Digits : reloadDigits;
    Column reload{autoReload(asked) ? "TH0" : "TH0:TL0", {}};
    Column interrupts{"interrupts", {}};
    std::vector<SignedFigure> errors;
    std::vector<SignedFigure> drifts;
    std::vector<bool> beyond;
    for (const CrystalRow& row : report.choice.rows) {
        reload.cells.push_back(row.reload ? hex(*row.reload, digits) : "-");
        interrupts.cells.push_back(std::to_string(row.frame->interruptsPerFrame));
        errors.push_back(frameError(row.frame->errorPpm));
        drifts.push_back(drift(row.frame->driftSecondsPerDay));
        beyond.push_back(frameBeyond(asked, row));
    }
    Columns columns{reload, interrupts};
    addSigned(columns, "error ppm", errors, beyond);
    addSigned(columns, "drift s/day", drifts, std::vector<bool>(drifts.size(), false));
    return columns;
}

Columns isrColumns(const CrystalsReport& report) {
    Column cycles{"ISR cycles/ms", {}};
    for (const CrystalRow& row : report.choice.rows)
        cycles.cells.push_back(fixed(*row.isrCyclesPerMillisecond, isrCyclesDecimals));
    return {cycles};
}

Columns batteryColumns(const CrystalsReport& report) {
    Column days{"battery days", {}};
    for (const CrystalRow& row : report.choice.rows)
        days.cells.push_back(
            batteryDays(*report.choice.asked.battery, row.current, batteryDaysDecimals));
    return {days};
}

// Columns each as wide as its widest cell or its header, without a column
// no row has a cell in (a mark no row carries), and no blank at the end of
// a line.
std::string table(const Columns& all) {
    Columns columns;
    for (const Column& column : all) {
        if (std::any_of(column.cells.begin(), column.cells.end(),
                        [](const std::string& cell) { return !cell.empty(); }))
            columns.push_back(column);
    }
    std::vector<std::size_t> widths;
    for (const Column& column : columns) {
        std::size_t width = column.header.size();
        for (const std::string& cell : column.cells)
            width = std::max(width, cell.size());
        widths.push_back(width);
    }
    const auto line = [&](auto cellOf) {
        std::string text;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string& cell = cellOf(columns[i]);
            const std::string pad(widths[i] - cell.size(), ' ');
            text += std::string(i == 0 ? 0 : columns[i].gap, ' ') +
                    (columns[i].left ? cell + pad : pad + cell);
        }
        text.erase(text.find_last_not_of(' ') + 1);
        return text + '\n';
    };
    std::string text =
        line([](const Column& column) -> const std::string& { return column.header; });
    for (std::size_t row = 0; row < columns.front().cells.size(); ++row)
        text +=
            line([row](const Column& column) -> const std::string& { return column.cells[row]; });
    return text;
}

// ---- Notes ------------------------------------------------------------------

// Which marks some row carries.
struct Marks {
    bool rating;
    bool uart;
    bool frame;
    bool utilisation;
    bool belowSlowest;
};

Marks marksOf(const CrystalsReport& report) {
    const auto any = [&](bool (*beyond)(const CrystalQuestions&, const CrystalRow&)) {
        return std::any_of(report.choice.rows.begin(), report.choice.rows.end(),
                           [&](const CrystalRow& row) { return beyond(report.choice.asked, row); });
    };
    const bool belowSlowest =
        std::any_of(report.choice.rows.begin(), report.choice.rows.end(),
                    [](const CrystalRow& row) { return row.uart && belowSlowestRate(*row.uart); });
    return {report.choice.anyBeyondRating(), any(uartBeyond), any(frameBeyond),
            any(utilisationBeyond), belowSlowest};
}

// A note as a paragraph of its own, broken to the terminal's width.
std::string note(const std::string& text) {
    return wrapped(text, 2);
}

std::string ratingNote(const CrystalChoice& choice) {
    const std::string rated = ratedMegahertz(choice);
    return note(std::string(1, ratingMark) + " above " + rated + ": the parts are rated to " +
                rated + " " + ratingSupplies(choice.supply, design::supplyLines));
}

// "! beyond the 1 % asked of the UART: the crystal does not meet it", of
// the tolerances marked.
std::string beyondNote(const CrystalsReport& report, bool utilisation, bool uart, bool frame) {
    const CrystalQuestions& asked = report.choice.asked;
    std::string what;
    if (utilisation)
        what = headFigure(asked.maxUtilisationPercent.shown) + " % utilisation asked";
    if (uart)
        what += (what.empty() ? "" : ", ") + headFigure(asked.baudErrorPercent.shown) +
                " % asked of the UART";
    if (frame)
        what += (what.empty() ? "" : ", ") + headFigure(asked.frameErrorPpm.shown) +
                " ppm asked of the frame";
    return note(std::string(1, beyondMark) + " beyond the " + what +
                ": the crystal does not meet it");
}

std::string slowestNote(const CrystalsReport& report) {
    return note("slowest baud: the " + std::to_string(*report.choice.asked.baud) +
                " baud asked is below the slowest rate this crystal makes, with TH1 0x00 and "
                "SMOD 0; the error is that rate's");
}

// Notes under a table, after a blank line; none, no blank line.
std::string notes(const std::string& text) {
    return text.empty() ? "" : "\n" + text;
}

} // namespace

std::string crystalsText(const CrystalsReport& report, TextLayout layout) {
    std::string text;
    for (const std::string& line : headLines(report))
        text += wrapped(line, line.rfind("no ", 0) == 0 ? 2 : headValueColumn);
    text += '\n';
    if (report.choice.rows.empty())
        return text + "no standard crystal lies above the full-load frequency and at most " +
               decimal(design::maximumMegahertz) + " MHz\n";
    const CrystalQuestions& asked = report.choice.asked;
    const Marks marks = marksOf(report);
    const Column crystal = crystalColumn(report);
    const auto joined = [&](Columns columns) {
        columns.insert(columns.begin(), crystal);
        return columns;
    };
    Columns ranking = joined(rankingColumns(report));
    ranking.push_back(choiceColumn(report));
    const Columns uart = uartColumns(report);
    const std::string rating = marks.rating ? ratingNote(report.choice) : "";
    const std::string slowest = marks.belowSlowest ? slowestNote(report) : "";

    if (layout == TextLayout::wide) {
        Columns wide = joined(rankingColumns(report));
        wide.insert(wide.end(), uart.begin(), uart.end());
        if (asked.frame) {
            const Columns frame = frameColumns(report);
            wide.insert(wide.end(), frame.begin(), frame.end());
        }
        if (asked.isrCycles) {
            const Columns isr = isrColumns(report);
            wide.insert(wide.end(), isr.begin(), isr.end());
        }
        if (asked.battery) {
            const Columns battery = batteryColumns(report);
            wide.insert(wide.end(), battery.begin(), battery.end());
        }
        wide.push_back(choiceColumn(report));
        const bool beyond = marks.utilisation || marks.uart || marks.frame;
        return text + table(wide) +
               notes(
                   rating +
                   (beyond ? beyondNote(report, marks.utilisation, marks.uart, marks.frame) : "") +
                   slowest);
    }

    text += table(ranking) +
            notes(rating + (marks.utilisation ? beyondNote(report, true, false, false) : ""));
    text += '\n' + table(joined(uart)) +
            notes((marks.uart ? beyondNote(report, false, true, false) : "") + slowest);
    if (asked.frame)
        text += '\n' + table(joined(frameColumns(report))) +
                notes(marks.frame ? beyondNote(report, false, false, true) : "");
    if (asked.isrCycles)
        text += '\n' + table(joined(isrColumns(report)));
    if (asked.battery)
        text += '\n' + table(joined(batteryColumns(report)));
    return text;
}
