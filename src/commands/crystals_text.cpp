#include "commands/crystals_command.h"

#include "model/design.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The crystals report as a person reads it: a head of what was searched,
// asked and chosen, then a table of a row a crystal and the notes on its
// marks.

namespace {

using Cells = std::vector<std::string>;

// "above 12 MHz: the parts are rated to 12 MHz at 2.7 to 6 V; ...".
std::string ratingNote(const CrystalChoice& choice) {
    const std::string rated = figure(choice.ratedMegahertz()) + " MHz";
    return "above " + rated + ": the parts are rated to " + rated + " " +
           ratingSupplies(choice.supply, design::supplyLines);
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
    return std::to_string(*asked.baud) + " baud within " + figure(asked.baudErrorPercent.shown) +
           " %";
}

// The frame's tolerance, "within 50 ppm".
std::string frameToleranceAsked(const CrystalQuestions& asked) {
    return "within " + figure(asked.frameErrorPpm.shown) + " ppm";
}

// The headroom asked, "at most 80 % busy".
std::string utilisationAsked(const CrystalQuestions& asked) {
    return "at most " + figure(asked.maxUtilisationPercent.shown) + " % busy";
}

bool utilisationLimited(const CrystalQuestions& asked) {
    return asked.maxUtilisationPercent.shown < 100;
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
    if (asked.isrCycles || utilisationLimited(asked))
        text += (text.empty() ? "" : ", ") + utilisationAsked(asked);
    return text;
}

// "220 mAh, board 1 mA, self-discharge 3 % a year", and a share of the
// capacity where only that is usable: ", 80 % usable".
std::string batteryAsked(const Battery& battery) {
    std::string text = figure(battery.capacity.shown) + " mAh, board " +
                       figure(battery.boardCurrent.shown) + " mA, self-discharge " +
                       figure(battery.selfDischargePercent.shown) + " % a year";
    if (battery.usablePercent)
        text += ", " + figure(battery.usablePercent->shown) + " % usable";
    return text;
}

std::string choiceText(const CrystalRow& row) {
    return figure(row.frequency) + " MHz, " + figure(row.current) + " mA, ratio " +
           figure(row.ratio);
}

// Why no crystal within the rating is named: near full load every listed
// crystal may lie above the rating, whatever was asked.
std::string noRatedChoice(const CrystalsReport& report) {
    const bool anyRated = std::any_of(report.choice.rows.begin(), report.choice.rows.end(),
                                      [](const CrystalRow& row) { return row.rated; });
    if (!anyRated)
        return "none: every crystal listed is above " + figure(report.choice.ratedMegahertz()) +
               " MHz";
    return "none makes " + askedText(report.choice.asked);
}

std::vector<std::string> headLines(const CrystalsReport& report) {
    std::vector<std::string> lines = designHead(report.design);
    const CrystalQuestions& asked = report.choice.asked;
    if (asked.baud)
        lines.push_back(headLine("UART", baudAsked(asked)));
    if (asked.frame)
        lines.push_back(headLine("frame", milliseconds(*asked.frame) + " ms " +
                                              frameToleranceAsked(asked) +
                                              (autoReload(asked) ? ", timer 0 in mode 2" : "")));
    if (asked.isrCycles)
        lines.push_back(headLine("interrupt", std::to_string(*asked.isrCycles) +
                                                  " cycles each, in the utilisation"));
    if (utilisationLimited(asked))
        lines.push_back(headLine("utilisation asked", utilisationAsked(asked)));
    if (asked.battery)
        lines.push_back(headLine("battery", batteryAsked(*asked.battery)));
    if (report.choice.rows.empty())
        return lines;
    if (!report.choice.best) {
        lines.push_back("no standard crystal makes " + askedText(asked));
        return lines;
    }
    lines.push_back(headLine("best crystal", choiceText(report.choice.rows[*report.choice.best])));
    if (report.choice.ratingLimits()) {
        const std::string label =
            "best rated to " + figure(report.choice.ratedMegahertz()) + " MHz";
        lines.push_back(
            headLine(label, report.choice.bestRated
                                ? choiceText(report.choice.rows[*report.choice.bestRated])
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
    if (report.choice.isBest(i))
        return "best";
    return report.choice.isBestRated(i) ? "best rated" : "";
}

Cells textHeader(const CrystalsReport& report) {
    Cells cells{"crystal MHz", "current mA", "ratio", "utilisation %",
                "UART baud",   "SMOD",       "TH1",   "error %"};
    if (report.choice.asked.frame)
        cells.insert(cells.end(), {autoReload(report.choice.asked) ? "TH0" : "TH0:TL0",
                                   "interrupts", "frame ppm", "drift s/day"});
    if (report.choice.asked.isrCycles)
        cells.push_back("ISR cycles/ms");
    if (report.choice.asked.battery)
        cells.push_back("battery");
    if (report.choice.best)
        cells.push_back("");
    return cells;
}

// Which columns carry a mark on some row.
struct Marks {
    bool rating;
    bool uart;
    bool frame;
    bool utilisation;
};

Cells textCells(const CrystalsReport& report, std::size_t i, const Marks& marks) {
    const CrystalRow& row = report.choice.rows[i];
    const CrystalQuestions& asked = report.choice.asked;
    Cells cells{marked(figure(row.frequency), !row.rated, marks.rating, '*'), figure(row.current),
                figure(row.ratio),
                marked(figure(row.utilisationPercent), utilisationBeyond(asked, row),
                       marks.utilisation, beyondMark)};
    if (row.uart) {
        cells.push_back(std::to_string(row.uart->baud));
        cells.push_back(std::to_string(row.uart->smod));
        cells.push_back(hex(row.uart->th1, th1Digits));
        cells.push_back(
            marked(figure(row.uart->errorPercent), uartBeyond(asked, row), marks.uart, beyondMark));
    } else {
        cells.insert(cells.end(), 4, "-");
    }
    if (row.frame) {
        const int digits = autoReload(asked) ? th0Digits : reloadDigits;
        cells.push_back(row.reload ? hex(*row.reload, digits) : "-");
        cells.push_back(std::to_string(row.frame->interruptsPerFrame));
        cells.push_back(
            marked(figure(row.frame->errorPpm), frameBeyond(asked, row), marks.frame, beyondMark));
        cells.push_back(figure(row.frame->driftSecondsPerDay));
    }
    if (row.isrCyclesPerMillisecond)
        cells.push_back(figure(*row.isrCyclesPerMillisecond));
    if (row.battery)
        cells.push_back(batteryCell(*row.battery));
    if (report.choice.best)
        cells.push_back(choiceCell(report, i));
    return cells;
}

std::string beyondNote(const CrystalsReport& report, const Marks& marks) {
    std::string what;
    if (marks.utilisation)
        what = figure(report.choice.asked.maxUtilisationPercent.shown) + " % utilisation asked";
    if (marks.uart)
        what += (what.empty() ? "" : ", ") + figure(report.choice.asked.baudErrorPercent.shown) +
                " % asked of the UART";
    if (marks.frame)
        what += (what.empty() ? "" : ", ") + figure(report.choice.asked.frameErrorPpm.shown) +
                " ppm asked of the frame";
    return std::string(1, beyondMark) + " beyond the " + what + ": the crystal does not meet it\n";
}

} // namespace

std::string crystalsText(const CrystalsReport& report) {
    std::string text;
    for (const std::string& line : headLines(report))
        text += line + '\n';
    text += '\n';
    if (report.choice.rows.empty())
        return text + "no standard crystal lies above the full-load frequency and at most " +
               figure(design::maximumMegahertz) + " MHz\n";
    const auto any = [&](bool (*beyond)(const CrystalQuestions&, const CrystalRow&)) {
        return std::any_of(report.choice.rows.begin(), report.choice.rows.end(),
                           [&](const CrystalRow& row) { return beyond(report.choice.asked, row); });
    };
    const Marks marks{report.choice.anyBeyondRating(), any(uartBeyond), any(frameBeyond),
                      any(utilisationBeyond)};
    std::vector<Cells> rows{textHeader(report)};
    for (std::size_t i = 0; i < report.choice.rows.size(); ++i)
        rows.push_back(textCells(report, i, marks));
    text += table(rows);
    const bool beyond = marks.uart || marks.frame || marks.utilisation;
    if (marks.rating || beyond)
        text += '\n';
    if (marks.rating)
        text += "* " + ratingNote(report.choice) + '\n';
    if (beyond)
        text += beyondNote(report, marks);
    return text;
}
