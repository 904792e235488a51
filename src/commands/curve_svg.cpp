#include "commands/curve_svg.h"

#include "commands/axis_ticks.h"
#include "commands/figures.h"
#include "commands/svg_layout.h"
#include "model/design.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

using svg::Anchor;
using svg::ascent;
using svg::attribute;
using svg::Box;
using svg::descent;
using svg::Drawn;
using svg::fittedSize;
using svg::grown;
using svg::line;
using svg::pixels;
using svg::Segment;
using svg::smallestSize;
using svg::text;
using svg::TextLine;
using svg::textWidth;

// ---- Where things stand -----------------------------------------------------

// The plot's frame; above it stand the title, the rating's note and the
// crystals' labels, below it the frequency axis, its name and the legend.
constexpr int plotLeft = 70;
constexpr int plotRight = curveSvgWidth - 30;
constexpr int plotTop = 120;
constexpr int plotBottom = curveSvgHeight - 100;
// What is plotted keeps this far inside the frame: near full load the
// curve may rise almost straight up, and drawn on the frame it would pass
// for the current axis; a ring on the frame would stand half outside it.
constexpr int plotInset = 10;

constexpr int titleBaseline = 24;
constexpr int noteBaseline = 46;
constexpr int tickLabelDrop = 18; // below the plot
constexpr int axisNameBaseline = plotBottom + 40;
// The legend's lines: the crystals chosen, then what the dots mean. Each
// entry's dot stands level with its text's lowercase letters, its text
// after it.
constexpr int choiceBaseline = curveSvgHeight - 36;
constexpr int meaningBaseline = curveSvgHeight - 14;
constexpr int legendMargin = 14;
constexpr int legendDotRise = 4;
constexpr int legendTextOffset = 9;
// Between one legend entry's text and the next entry's dot.
constexpr int legendGap = 24;

constexpr int titleSize = 16;
constexpr int noteSize = 12;
constexpr int tickSize = 11;
constexpr int axisNameSize = 13;
constexpr int crystalLabelSize = 10;
constexpr int resultSize = 12;
constexpr int legendSize = 11;

// Crystal labels closer than this would overlap.
constexpr ExtendedReal labelSpacing = 11;
// A crystal's label stands this far above the plot, so that its guide can
// lean to where a crowd of labels moved it; it is written upwards, its
// baseline this far right of its place, to centre its digits there.
constexpr int labelRise = 10;
constexpr float labelBaseline = 3.5f;
// Between the guide's end and the label's first digit.
constexpr int labelGap = 3;
// The result's label keeps this far inside the frame and this far from
// every line and dot; its first line stands this far below its mark when
// it may.
constexpr int labelClearance = 6;
constexpr int labelPadding = 3;
constexpr int resultLabelDrop = 20;
// From the baseline of the result's first line to its second's.
constexpr int resultLineHeight = 15;
// The places tried for the result's label lie on a grid of this many
// pixels.
constexpr int placeStep = 4;
constexpr int resultRingRadius = 5;
// Room below the least current for the result's label, as a share of the
// currents' span.
constexpr float labelRoom = 0.25f;
// The current axis spans at least this share of the greatest current shown.
// A designer weighs currents as ratios to the least, and a change of a few
// per cent, drawn over the whole height, would look like a steep rise: with
// a tenth, a change of 3 % fills at most three tenths of the height.
constexpr float shortestCurrentSpan = 0.1f;

// ---- The plot ---------------------------------------------------------------

class Plot {
public:
    Plot(const AxisTicks& x, const AxisTicks& y) : x_(x), y_(y) {}

    ExtendedReal x(ExtendedReal frequency) const {
        return scaled(frequency, x_, plotLeft + plotInset, plotRight - plotInset);
    }
    ExtendedReal y(ExtendedReal current) const {
        return scaled(current, y_, plotBottom - plotInset, plotTop + plotInset);
    }
    const AxisTicks& xTicks() const { return x_; }
    const AxisTicks& yTicks() const { return y_; }

private:
    static ExtendedReal scaled(ExtendedReal value, const AxisTicks& ticks, int from, int to) {
        const ExtendedReal low = ticks.value(ticks.first());
        const ExtendedReal span = subtract(ticks.value(ticks.last()), low);
        return add(from, divide(multiply(subtract(value, low), to - from), span));
    }

    const AxisTicks& x_;
    const AxisTicks& y_;
};

std::string axes(const Plot& plot) {
    std::string svg = "<g font-size=\"" + std::to_string(tickSize) + "\">\n";
    const AxisTicks& x = plot.xTicks();
    for (long tick = x.first(); tick <= x.last(); ++tick) {
        const ExtendedReal at = plot.x(x.value(tick));
        svg += line(at, plotTop, at, plotBottom, "stroke=\"#e0e0e0\"");
        svg += line(at, plotBottom, at, plotBottom + 5, "stroke=\"black\"");
        svg += text(at, plotBottom + tickLabelDrop, x.label(tick), "text-anchor=\"middle\"");
    }
    const AxisTicks& y = plot.yTicks();
    for (long tick = y.first(); tick <= y.last(); ++tick) {
        const ExtendedReal at = plot.y(y.value(tick));
        svg += line(plotLeft, at, plotRight, at, "stroke=\"#e0e0e0\"");
        svg += line(plotLeft - 5, at, plotLeft, at, "stroke=\"black\"");
        svg += text(plotLeft - 8, add(at, 4), y.label(tick), "text-anchor=\"end\"");
    }
    svg += "<rect x=\"" + std::to_string(plotLeft) + "\" y=\"" + std::to_string(plotTop) +
           "\" width=\"" + std::to_string(plotRight - plotLeft) + "\" height=\"" +
           std::to_string(plotBottom - plotTop) + "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += text({(plotLeft + plotRight) / 2, axisNameBaseline, "crystal frequency [MHz]",
                 axisNameSize, Anchor::middle},
                "");
    svg += "<text transform=\"translate(18," + std::to_string((plotTop + plotBottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"" + std::to_string(axisNameSize) +
           "\">average supply current [mA]</text>\n";
    return svg + "</g>\n";
}

std::string curveLine(const Plot& plot, const std::vector<CurvePoint>& points, Drawn& drawn) {
    std::string list;
    std::string previous;
    ExtendedReal lastX = 0;
    ExtendedReal lastY = 0;
    for (const CurvePoint& point : points) {
        const ExtendedReal x = plot.x(point.frequency);
        const ExtendedReal y = plot.y(point.current);
        const std::string at = pixels(x) + "," + pixels(y);
        // Thousands of probes may crowd one pixel near full load.
        if (at == previous)
            continue;
        if (!list.empty())
            drawn.add(Segment{lastX, lastY, x, y});
        list += (list.empty() ? "" : " ") + at;
        previous = at;
        lastX = x;
        lastY = y;
    }
    return "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" points=\"" + list +
           "\"/>\n";
}

// Where each crystal's label stands, from where its mark does, in rising
// order: as near its mark as it may, at least labelSpacing from the next and
// inside the picture. A run of labels that would overlap is spread evenly
// about its marks, and a run that then meets the one before joins it.
std::vector<ExtendedReal> labelPlaces(const std::vector<ExtendedReal>& marks) {
    struct Run {
        std::size_t count;
        // Of each mark less its label's offset in the run.
        ExtendedReal sum;
        ExtendedReal start;
    };
    const auto place = [](Run& run) {
        const ExtendedReal width = multiply(run.count - 1, labelSpacing);
        const ExtendedReal rightmost = subtract(curveSvgWidth, labelSpacing);
        run.start = divide(run.sum, run.count);
        if (add(run.start, width) > rightmost)
            run.start = subtract(rightmost, width);
        if (run.start < labelSpacing)
            run.start = labelSpacing;
    };
    std::vector<Run> runs;
    for (const ExtendedReal mark : marks) {
        Run run{1, mark, 0};
        place(run);
        while (!runs.empty() &&
               add(runs.back().start, multiply(runs.back().count, labelSpacing)) > run.start) {
            const Run before = runs.back();
            runs.pop_back();
            run.sum = subtract(add(before.sum, run.sum),
                               multiply(multiply(before.count, run.count), labelSpacing));
            run.count += before.count;
            place(run);
        }
        runs.push_back(run);
    }
    std::vector<ExtendedReal> places;
    for (const Run& run : runs)
        for (std::size_t i = 0; i < run.count; ++i)
            places.push_back(add(run.start, multiply(i, labelSpacing)));
    return places;
}

// ---- The crystals -----------------------------------------------------------

// How a crystal is drawn: the crystal to buy stands out from the others,
// and at a supply rated below the part's limit so does the best within
// that rating, in the rating line's colour. A crystal that misses what was
// asked is a ring of its colour, one that meets it a dot.
struct CrystalLook {
    int dotRadius; // tenths of a pixel
    const char* colour;
    bool bold;
};
constexpr CrystalLook plainCrystal{30, "#404040", false};
constexpr CrystalLook bestLook{45, "#138a36", true};
constexpr CrystalLook bestRatedLook{45, "#d07000", true};
constexpr const char* noChoiceColour = "#c00000";

ExtendedReal radiusOf(const CrystalLook& look) {
    return divide(look.dotRadius, 10);
}

// Open, for a tooltip to follow.
std::string dot(ExtendedReal x, ExtendedReal y, const CrystalLook& look, bool meets) {
    const std::string colour = look.colour;
    return "<circle" + attribute("cx", x) + attribute("cy", y) + attribute("r", radiusOf(look)) +
           (meets ? " fill=\"" + colour + "\""
                  : " fill=\"white\" stroke=\"" + colour + "\" stroke-width=\"1.5\"");
}

// What a crystal misses of what was asked, for its tooltip.
std::string missed(const CrystalChoice& chosen, const CrystalRow& row) {
    if (row.meets)
        return "";
    std::string what;
    const auto note = [&](bool beyond, const char* name) {
        if (beyond)
            what += (what.empty() ? "" : ", ") + std::string(name);
    };
    note(uartBeyond(chosen.asked, row), "the UART rate");
    note(frameBeyond(chosen.asked, row), "the frame");
    note(utilisationBeyond(chosen.asked, row), "the utilisation");
    return "; misses " + what;
}

// How each crystal of the choice is drawn: the best within the rating is
// drawn apart only where the rating limits the choice (elsewhere it is the
// best itself).
const CrystalLook& lookOf(const CrystalChoice& chosen, std::size_t i) {
    if (chosen.isBest(i))
        return bestLook;
    return chosen.ratingLimits() && chosen.isBestRated(i) ? bestRatedLook : plainCrystal;
}

// A crystal as a dot on the curve, named in a tooltip, with its label above
// the plot at `label`, joined to the dot by a dotted guide: the one place a
// crystal's look is decided.
std::string crystalMark(const Plot& plot, const CrystalChoice& chosen, std::size_t i,
                        ExtendedReal label, Drawn& drawn) {
    const CrystalRow& row = chosen.rows[i];
    const CrystalLook& look = lookOf(chosen, i);
    const ExtendedReal x = plot.x(row.frequency);
    const ExtendedReal y = plot.y(row.current);
    const ExtendedReal r = radiusOf(look);
    drawn.add(Segment{x, y, x, plotTop});
    drawn.add(Box{subtract(x, r), subtract(y, r), add(x, r), add(y, r)});
    const std::string labelStyle =
        look.bold ? std::string(" font-weight=\"bold\" fill=\"") + look.colour + "\"" : "";
    return "<polyline points=\"" + pixels(x) + "," + pixels(y) + " " + pixels(x) + "," +
           std::to_string(plotTop) + " " + pixels(label) + "," +
           std::to_string(plotTop - labelRise) +
           "\" fill=\"none\" stroke=\"#909090\" stroke-dasharray=\"1,3\"/>\n"
           "<text transform=\"translate(" +
           pixels(add(label, labelBaseline)) + "," +
           std::to_string(plotTop - labelRise - labelGap) + ") rotate(-90)\"" + labelStyle + ">" +
           decimal(row.frequency) + "</text>\n" + dot(x, y, look, row.meets) + "><title>" +
           decimal(row.frequency) + " MHz: " + decimal(row.current) + " mA, " + decimal(row.ratio) +
           " x the least" + missed(chosen, row) + "</title></circle>\n";
}

std::string crystalMarks(const Plot& plot, const CrystalChoice& chosen, Drawn& drawn) {
    std::vector<ExtendedReal> marks;
    for (const CrystalRow& row : chosen.rows)
        marks.push_back(plot.x(row.frequency));
    const std::vector<ExtendedReal> labels = labelPlaces(marks);
    std::string svg = "<g font-size=\"" + std::to_string(crystalLabelSize) + "\">\n";
    for (std::size_t i = 0; i < chosen.rows.size(); ++i)
        svg += crystalMark(plot, chosen, i, labels[i], drawn);
    return svg + "</g>\n";
}

// ---- The legend -------------------------------------------------------------

// A legend's entry: a dot drawn as a crystal's, or none, and its text in
// the dot's colour.
struct LegendEntry {
    const CrystalLook* look;
    bool meets;
    std::string meaning;
    const char* colour;
};

ExtendedReal entryWidth(const LegendEntry& entry, int size) {
    return add(legendTextOffset, textWidth(entry.meaning, size));
}

std::string entrySvg(const LegendEntry& entry, ExtendedReal at, int baseline, int size) {
    std::string svg;
    if (entry.look)
        svg += dot(at, baseline - legendDotRise, *entry.look, entry.meets) + "/>\n";
    const ExtendedReal textAt = entry.look ? add(at, legendTextOffset) : at;
    return svg + text({textAt, baseline, entry.meaning, size, Anchor::start},
                      std::string("fill=\"") + entry.colour + "\"");
}

// Entries on one line, from the left or, with `fromRight`, ending at the
// right margin, at a size at which they fit `width`.
std::string legendLine(const std::vector<LegendEntry>& entries, ExtendedReal from,
                       ExtendedReal width, int baseline, bool fromRight) {
    int size = legendSize;
    const auto total = [&](int at) {
        ExtendedReal sum = multiply(static_cast<long>(entries.size()) - 1, legendGap);
        for (const LegendEntry& entry : entries)
            sum = add(sum, entryWidth(entry, at));
        return sum;
    };
    while (size > smallestSize && total(size) > width)
        --size;
    ExtendedReal at = fromRight ? subtract(add(from, width), total(size)) : from;
    std::string svg;
    for (const LegendEntry& entry : entries) {
        svg += entrySvg(entry, at, baseline, size);
        at = add(at, add(entryWidth(entry, size), legendGap));
    }
    return svg;
}

// The crystals chosen: the best at the left, at a supply rated below the
// part's limit the best rated at the right; where none is, why.
std::string choiceLegend(const CrystalChoice& chosen) {
    const auto named = [&](std::size_t i, const std::string& meaning) {
        const CrystalLook& look = lookOf(chosen, i);
        return LegendEntry{&look, true, meaning + ": " + decimal(chosen.rows[i].frequency) + " MHz",
                           look.colour};
    };
    const auto none = [](const std::string& why) {
        return LegendEntry{nullptr, true, why, noChoiceColour};
    };
    const std::string rating = decimal(chosen.ratedMegahertz()) + " MHz";
    const bool anyRated = std::any_of(chosen.rows.begin(), chosen.rows.end(),
                                      [](const CrystalRow& row) { return row.rated; });
    const LegendEntry best = chosen.best ? named(*chosen.best, "best crystal, least current")
                             : chosen.rows.empty() ? none("no crystal listed is above full load")
                                                   : none("no crystal listed meets what is asked");
    const ExtendedReal half = subtract(curveSvgWidth / 2, legendMargin + legendGap / 2);
    std::string svg = "<g>\n" + legendLine({best}, legendMargin, half, choiceBaseline, false);
    if (chosen.ratingLimits() && !chosen.rows.empty()) {
        const LegendEntry rated =
            chosen.bestRated ? named(*chosen.bestRated, "best rated to " + rating)
            : anyRated       ? none("no crystal within the " + rating + " rating meets it")
                             : none("no crystal listed is within the " + rating + " rating");
        svg += legendLine({rated}, subtract(curveSvgWidth - legendMargin, half), half,
                          choiceBaseline, true);
    }
    return svg + "</g>\n";
}

// What a dot and a ring mean, where a crystal may miss what was asked.
std::string meaningLegend(const CrystalChoice& chosen) {
    const bool anyMissed = std::any_of(chosen.rows.begin(), chosen.rows.end(),
                                       [](const CrystalRow& row) { return !row.meets; });
    if (!demandsAsked(chosen.asked) && !anyMissed)
        return "";
    const std::string words = demandsInWords(chosen.asked);
    const std::vector<LegendEntry> entries{
        {&plainCrystal, true, "meets " + (words.empty() ? "the work" : words), plainCrystal.colour},
        {&plainCrystal, false, "does not", plainCrystal.colour},
    };
    return "<g>\n" +
           legendLine(entries, legendMargin, curveSvgWidth - 2 * legendMargin, meaningBaseline,
                      false) +
           "</g>\n";
}

// ---- The search's result ----------------------------------------------------

// Where the result's label of `lines` lines, `width` wide, stands: as near
// below its mark as it may, inside the frame and clear of every line and
// dot drawn there; its centre and first baseline. Where no place is clear
// it stands below the mark, kept inside the frame.
std::pair<ExtendedReal, ExtendedReal> resultPlace(ExtendedReal x, ExtendedReal y,
                                                  ExtendedReal width, std::size_t lines,
                                                  const Drawn& drawn) {
    const ExtendedReal half = divide(width, 2);
    const ExtendedReal below = add(multiply(static_cast<long>(lines) - 1, resultLineHeight),
                                   multiply(resultSize, descent));
    const auto boxAt = [&](ExtendedReal centre, ExtendedReal baseline) {
        return grown(Box{subtract(centre, half), subtract(baseline, multiply(resultSize, ascent)),
                         add(centre, half), add(baseline, below)},
                     labelPadding);
    };
    const auto inside = [](const Box& box) {
        return box.left >= plotLeft + labelClearance && box.right <= plotRight - labelClearance &&
               box.top >= plotTop + labelClearance && box.bottom <= plotBottom - labelClearance;
    };
    const ExtendedReal preferred = add(y, resultLabelDrop);
    // Each place a whole number of steps from the preferred one, tried the
    // nearest first, below before above, left before right: walked ring by
    // ring, as a list of them all would take more memory than the rest of
    // the picture.
    const long across = (plotRight - plotLeft) / placeStep;
    const long down = (plotBottom - plotTop) / placeStep;
    for (long distance = 0; distance <= across + down; ++distance)
        for (const int downwards : {1, -1})
            for (long i = -std::min(distance, across); i <= std::min(distance, across); ++i) {
                const long j = downwards * (distance - std::labs(i));
                if (std::labs(j) > down || (downwards < 0 && j == 0))
                    continue;
                const ExtendedReal centre = add(x, multiply(i, placeStep));
                const ExtendedReal baseline = add(preferred, multiply(j, placeStep));
                const Box box = boxAt(centre, baseline);
                if (inside(box) && drawn.clear(box))
                    return {centre, baseline};
            }
    ExtendedReal centre = x;
    const ExtendedReal rightmost = subtract(plotRight - labelClearance - labelPadding, half);
    const ExtendedReal leftmost = add(plotLeft + labelClearance + labelPadding, half);
    if (centre > rightmost)
        centre = rightmost;
    if (centre < leftmost)
        centre = leftmost;
    return {centre, preferred};
}

// The search's result, marked where the least current was met: the probe
// before the one the search stopped at, or that one itself when it could
// not move on. The label names that point, and says it is the least of the
// search's grid where a crystal draws less; then what the dialogue
// reports, whose frequency is the probe after it. A point too long for one
// line of the plot has its words and its figures on lines of their own.
// The label stands on a white ground, so that the grid does not run
// through it.
std::string resultMark(const Plot& plot, const CurrentCurve& curve, const CrystalChoice& chosen,
                       Drawn& drawn) {
    const SearchedDesign& design = curve.design;
    const ModelState& s = design.state;
    const bool stuck = design.outcome == SearchOutcome::ProbeCannotMove;
    const bool aboveMaximum = design.outcome == SearchOutcome::AboveMaximumFrequency;
    const CurvePoint& least = curve.points[curve.searchProbes - (stuck ? 1 : 2)];
    const ExtendedReal x = plot.x(least.frequency);
    const ExtendedReal y = plot.y(least.current);
    const bool crystalLower =
        std::any_of(chosen.rows.begin(), chosen.rows.end(),
                    [&](const CrystalRow& row) { return row.current < least.current; });
    const std::string qualifier =
        std::string(crystalLower ? " on the search's grid" : "") +
        (aboveMaximum ? " up to " + decimal(design::maximumMegahertz) + " MHz" : "");
    const std::string point =
        decimal(least.current) + " mA at " + decimal(least.frequency) + " MHz";
    const std::string reported = decimal(s.probeFrequency) + " MHz";
    std::vector<std::string> contents{
        "least current" + qualifier + (qualifier.empty() ? " " : ": ") + point,
        aboveMaximum ? "no minimum: the search stopped at " + reported
        : stuck      ? "no minimum: the probe cannot move on from there"
                     : "reported optimum " + reported + ", one step above"};
    const int room = plotRight - plotLeft - 2 * (labelClearance + labelPadding);
    if (textWidth(contents.front(), resultSize) > room) {
        contents.front() = point;
        contents.insert(contents.begin(), "least current" + qualifier);
    }
    ExtendedReal width = 0;
    for (const std::string& content : contents)
        width = std::max(width, textWidth(content, resultSize));
    const ExtendedReal radius = resultRingRadius + 1;
    drawn.add(Box{subtract(x, radius), subtract(y, radius), add(x, radius), add(y, radius)});
    const auto [centre, baseline] = resultPlace(x, y, width, contents.size(), drawn);
    std::string lines;
    Box back{subtract(centre, divide(width, 2)), 0, add(centre, divide(width, 2)), 0};
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const TextLine line{centre, add(baseline, multiply(static_cast<long>(i), resultLineHeight)),
                            contents[i], resultSize, Anchor::middle};
        if (i == 0)
            back.top = line.box().top;
        back.bottom = line.box().bottom;
        lines += text(line, "fill=\"#c00000\"");
    }
    back = grown(back, 1);
    return "<circle" + attribute("cx", x) + attribute("cy", y) + " r=\"" +
           std::to_string(resultRingRadius) +
           "\" fill=\"none\" stroke=\"#c00000\" stroke-width=\"2\"/>\n<g id=\"result\">\n<rect" +
           attribute("x", back.left) + attribute("y", back.top) +
           attribute("width", subtract(back.right, back.left)) +
           attribute("height", subtract(back.bottom, back.top)) + " fill=\"white\"/>\n" + lines +
           "</g>\n";
}

// ---- The rating -------------------------------------------------------------

// The rating's line, drawn where the rating lies within the curve's span;
// where it does not, every crystal shown lies above it, and the note says
// so.
std::string ratingLine(const Plot& plot, const CurrentCurve& curve,
                       const design::SupplyLine& supply, Drawn& drawn) {
    const std::string rating = decimal(supply.ratedMegahertz) + " MHz, the rating " +
                               ratingSupplies(supply, design::supplyLines);
    const std::string style = "fill=\"#d07000\"";
    const auto note = [&](const std::string& content) {
        return text({curveSvgWidth / 2, noteBaseline, content,
                     fittedSize(content, noteSize, curveSvgWidth - 2 * legendMargin),
                     Anchor::middle},
                    style);
    };
    if (!(curve.points.front().frequency < supply.ratedMegahertz &&
          supply.ratedMegahertz < curve.points.back().frequency))
        return note("every crystal shown is above " + rating);
    const ExtendedReal x = plot.x(supply.ratedMegahertz);
    drawn.add(Segment{x, plotTop, x, plotBottom});
    return line(x, plotTop, x, plotBottom,
                "stroke=\"#d07000\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"") +
           note("dashed: " + rating);
}

// The foot of the current axis: room below the least current for the
// result's label, lower still when the currents lie closer together than
// the shortest span, and never below 0 mA, which no current reaches.
ExtendedReal currentAxisFoot(SingleReal least, SingleReal greatest) {
    ExtendedReal foot = subtract(least, multiply(subtract(greatest, least), labelRoom));
    const ExtendedReal shortest = subtract(greatest, multiply(greatest, shortestCurrentSpan));
    if (foot > shortest)
        foot = shortest;
    if (foot < 0 && !(least < 0))
        foot = 0;
    return foot;
}

} // namespace

std::string curveSvg(const CurrentCurve& curve, const CrystalChoice& chosen) {
    // Every point and mark drawn lies inside the plot.
    SingleReal highest = design::maximumMegahertz;
    SingleReal least = curve.points.front().current;
    SingleReal greatest = least;
    SingleReal lowest = curve.points.front().frequency;
    for (const CurvePoint& point : curve.points) {
        highest = std::max(highest, point.frequency);
        lowest = std::min(lowest, point.frequency);
        least = std::min(least, point.current);
        greatest = std::max(greatest, point.current);
    }
    for (const CrystalRow& row : chosen.rows) {
        lowest = std::min(lowest, row.frequency);
        least = std::min(least, row.current);
        greatest = std::max(greatest, row.current);
    }
    // From full load, not from 0: near 24 MHz the whole curve is a few
    // probes wide.
    const AxisTicks xTicks(lowest, highest, 13);
    const AxisTicks yTicks(currentAxisFoot(least, greatest), greatest, 8);
    const Plot plot(xTicks, yTicks);
    const DesignPoint& point = curve.design.point;
    const std::string title = "AT89C2051 average supply current at " + decimal(point.speed) +
                              " cycles/ms, " + decimal(point.voltage) + " V";

    Drawn drawn;
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        std::to_string(curveSvgWidth) + "\" height=\"" + std::to_string(curveSvgHeight) +
        "\" viewBox=\"0 0 " + std::to_string(curveSvgWidth) + " " + std::to_string(curveSvgHeight) +
        "\" font-family=\"sans-serif\">\n<title>" + title +
        "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
        text({curveSvgWidth / 2, titleBaseline, title,
              fittedSize(title, titleSize, curveSvgWidth - 2 * legendMargin), Anchor::middle},
             "") +
        axes(plot);
    if (chosen.ratingLimits())
        svg += ratingLine(plot, curve, chosen.supply, drawn);
    svg += curveLine(plot, curve.points, drawn);
    svg += crystalMarks(plot, chosen, drawn);
    svg += resultMark(plot, curve, chosen, drawn) + choiceLegend(chosen) + meaningLegend(chosen);
    return svg + "</svg>\n";
}
