#include "commands/curve_svg.h"

#include "model/design.h"
#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// The plot's edges; above it stand the title and the crystals' labels,
// below it the frequency axis.
constexpr int plotLeft = 70;
constexpr int plotRight = curveSvgWidth - 30;
constexpr int plotTop = 120;
constexpr int plotBottom = curveSvgHeight - 60;

// Crystal labels closer than this would overlap.
constexpr ExtendedReal labelSpacing = 11;
// A crystal's label stands this far above the plot, so that its guide can
// lean to where a crowd of labels moved it; it is written upwards, its
// baseline this far right of its place, to centre its digits there.
constexpr int labelRise = 10;
constexpr float labelBaseline = 3.5f;
// Between the guide's end and the label's first digit.
constexpr int labelGap = 3;
// About half the mean width of a character of the 12-pixel labels.
constexpr float halfCharacterWidth = 3.3f;
// The result's label keeps this far inside the frame, and at either end of
// the plot reaches this far past its mark.
constexpr int labelClearance = 6;
constexpr int labelOverhang = 8;
// From the baseline of the result's first line to its second's.
constexpr int resultLineHeight = 15;
// Room below the least current for the result's label, as a share of the
// currents' span.
constexpr float labelRoom = 0.25f;
// The current axis spans at least this share of the greatest current shown.
// A designer weighs currents as ratios to the least, and a change of a few
// per cent, drawn over the whole height, would look like a steep rise: with
// a tenth, a change of 3 % fills at most three tenths of the height.
constexpr float shortestCurrentSpan = 0.1f;
// The picture's foot line holds the frequency axis's name and, either side
// of it, the legend of the chosen crystals; each entry's dot stands level
// with its text's lowercase letters, its text after it.
constexpr int footBaseline = curveSvgHeight - 14;
constexpr int legendLeft = 14;
constexpr int legendRightStart = 530;
constexpr int legendDotRise = 4;
constexpr int legendTextOffset = 9;

// One decimal place is finer than any screen shows.
std::string pixels(ExtendedReal value) {
    const long long tenths = roundedToInteger(multiply(value, 10));
    const long long whole = std::llabs(tenths);
    return (tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}

class Plot {
public:
    Plot(const AxisTicks& x, const AxisTicks& y) : x_(x), y_(y) {}

    ExtendedReal x(ExtendedReal frequency) const {
        return scaled(frequency, x_, plotLeft, plotRight);
    }
    ExtendedReal y(ExtendedReal current) const { return scaled(current, y_, plotBottom, plotTop); }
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

std::string attribute(std::string_view name, ExtendedReal value) {
    return " " + std::string(name) + "=\"" + pixels(value) + "\"";
}

std::string line(ExtendedReal x1, ExtendedReal y1, ExtendedReal x2, ExtendedReal y2,
                 std::string_view style) {
    return "<line" + attribute("x1", x1) + attribute("y1", y1) + attribute("x2", x2) +
           attribute("y2", y2) + " " + std::string(style) + "/>\n";
}

std::string text(ExtendedReal x, ExtendedReal y, std::string_view content, std::string_view style) {
    return "<text" + attribute("x", x) + attribute("y", y) + " " + std::string(style) + ">" +
           std::string(content) + "</text>\n";
}

std::string axes(const Plot& plot) {
    std::string svg = "<g font-size=\"11\">\n";
    const AxisTicks& x = plot.xTicks();
    for (long tick = x.first(); tick <= x.last(); ++tick) {
        const ExtendedReal at = plot.x(x.value(tick));
        svg += line(at, plotTop, at, plotBottom, "stroke=\"#e0e0e0\"");
        svg += line(at, plotBottom, at, plotBottom + 5, "stroke=\"black\"");
        svg += text(at, plotBottom + 18, x.label(tick), "text-anchor=\"middle\"");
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
    svg += text((plotLeft + plotRight) / 2, footBaseline, "crystal frequency [MHz]",
                "text-anchor=\"middle\" font-size=\"13\"");
    svg += "<text transform=\"translate(18," + std::to_string((plotTop + plotBottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">average supply current "
           "[mA]</text>\n";
    return svg + "</g>\n";
}

std::string curveLine(const Plot& plot, const std::vector<CurvePoint>& points) {
    std::string list;
    std::string previous;
    for (const CurvePoint& point : points) {
        const std::string at =
            pixels(plot.x(point.frequency)) + "," + pixels(plot.y(point.current));
        // Thousands of probes may crowd one pixel near full load.
        if (at == previous)
            continue;
        list += (list.empty() ? "" : " ") + at;
        previous = at;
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

// How a crystal is drawn: the crystal to buy stands out from the others,
// and at a supply rated below the part's limit so does the best within
// that rating, in the rating line's colour.
struct CrystalLook {
    const char* dotRadius;
    const char* colour;
    bool bold;
};
constexpr CrystalLook plainCrystal{"3", "#404040", false};
constexpr CrystalLook bestLook{"4.5", "#138a36", true};
constexpr CrystalLook bestRatedLook{"4.5", "#d07000", true};

// Open, for a tooltip to follow.
std::string dot(ExtendedReal x, ExtendedReal y, const CrystalLook& look) {
    return "<circle" + attribute("cx", x) + attribute("cy", y) + " r=\"" + look.dotRadius +
           "\" fill=\"" + look.colour + "\"";
}

// A crystal as a dot on the curve, named in a tooltip, with its label above
// the plot at `label`, joined to the dot by a dotted guide: the one place a
// crystal's look is decided.
std::string crystalMark(const Plot& plot, const CrystalRow& row, ExtendedReal label,
                        const CrystalLook& look) {
    const ExtendedReal x = plot.x(row.frequency);
    const ExtendedReal y = plot.y(row.current);
    const std::string labelStyle =
        look.bold ? std::string(" font-weight=\"bold\" fill=\"") + look.colour + "\"" : "";
    return "<polyline points=\"" + pixels(x) + "," + pixels(y) + " " + pixels(x) + "," +
           std::to_string(plotTop) + " " + pixels(label) + "," +
           std::to_string(plotTop - labelRise) +
           "\" fill=\"none\" stroke=\"#909090\" stroke-dasharray=\"1,3\"/>\n"
           "<text transform=\"translate(" +
           pixels(add(label, labelBaseline)) + "," +
           std::to_string(plotTop - labelRise - labelGap) + ") rotate(-90)\"" + labelStyle + ">" +
           figure(row.frequency) + "</text>\n" + dot(x, y, look) + "><title>" +
           figure(row.frequency) + " MHz: " + figure(row.current) + " mA, " + figure(row.ratio) +
           " x the least</title></circle>\n";
}

// How each crystal of the choice is drawn: the best within the rating is
// drawn apart only where the rating limits the choice (elsewhere it is the
// best itself).
const CrystalLook& lookOf(const CrystalChoice& chosen, std::size_t i) {
    if (chosen.isBest(i))
        return bestLook;
    return chosen.ratingLimits() && chosen.isBestRated(i) ? bestRatedLook : plainCrystal;
}

std::string crystalMarks(const Plot& plot, const CrystalChoice& chosen) {
    const std::vector<CrystalRow>& crystals = chosen.rows;
    std::vector<ExtendedReal> marks;
    for (const CrystalRow& row : crystals)
        marks.push_back(plot.x(row.frequency));
    const std::vector<ExtendedReal> labels = labelPlaces(marks);
    std::string svg = "<g font-size=\"10\">\n";
    for (std::size_t i = 0; i < crystals.size(); ++i)
        svg += crystalMark(plot, crystals[i], labels[i], lookOf(chosen, i));
    return svg + "</g>\n";
}

// What the chosen crystals' marks mean, on the line of the frequency
// axis's name: the best crystal at the left, the best rated at the right.
std::string chosenLegend(const CrystalChoice& chosen) {
    const std::vector<CrystalRow>& crystals = chosen.rows;
    const auto entry = [&](int at, std::size_t i, const std::string& meaning) {
        const CrystalLook& look = lookOf(chosen, i);
        return dot(at, footBaseline - legendDotRise, look) + "/>\n" +
               text(at + legendTextOffset, footBaseline,
                    meaning + ": " + figure(crystals[i].frequency) + " MHz",
                    std::string("fill=\"") + look.colour + "\"");
    };
    std::string svg = "<g font-size=\"11\">\n";
    if (chosen.best)
        svg += entry(legendLeft, *chosen.best, "best crystal, least current");
    if (chosen.ratingLimits() && chosen.bestRated)
        svg += entry(legendRightStart, *chosen.bestRated,
                     "best rated to " + figure(chosen.ratedMegahertz()) + " MHz");
    return svg + "</g>\n";
}

// The search's result, marked where the least current was met: the probe
// before the one the search stopped at, or that one itself when it could
// not move on. The label's first line names that point; the second says
// what the dialogue reports, whose frequency is the probe after it. The
// label stands below the mark, where the curve, which has its least there
// or falls on to it, leaves room, and is kept inside the plot at either end.
std::string resultMark(const Plot& plot, const CurrentCurve& curve) {
    const SearchedDesign& design = curve.design;
    const ModelState& s = design.state;
    const bool stuck = design.outcome == SearchOutcome::ProbeCannotMove;
    const CurvePoint& least = curve.points[curve.searchProbes - (stuck ? 1 : 2)];
    const ExtendedReal x = plot.x(least.frequency);
    const ExtendedReal y = plot.y(least.current);
    const std::string point = figure(least.current) + " mA at " + figure(least.frequency) + " MHz";
    const std::string reported = figure(s.probeFrequency) + " MHz";
    std::string first = "least current " + point;
    std::string second = "reported optimum " + reported + ", one step above";
    if (design.outcome == SearchOutcome::AboveMaximumFrequency) {
        first = "least current up to " + figure(design::maximumMegahertz) + " MHz: " + point;
        second = "no minimum: the search stopped at " + reported;
    } else if (stuck) {
        second = "no minimum: the probe cannot move on from there";
    }
    const ExtendedReal halfWidth =
        multiply(std::max(first.size(), second.size()), halfCharacterWidth);
    std::string anchor = "middle";
    ExtendedReal at = x;
    const ExtendedReal rightmost = plotRight - labelClearance;
    const ExtendedReal leftmost = plotLeft + labelClearance;
    if (add(x, halfWidth) > rightmost) {
        anchor = "end";
        at = add(x, labelOverhang);
        if (at > rightmost)
            at = rightmost;
    } else if (subtract(x, halfWidth) < leftmost) {
        anchor = "start";
        at = subtract(x, labelOverhang);
        if (at < leftmost)
            at = leftmost;
    }
    const std::string lines = "<tspan" + attribute("x", at) + ">" + first + "</tspan><tspan" +
                              attribute("x", at) + " dy=\"" + std::to_string(resultLineHeight) +
                              "\">" + second + "</tspan>";
    return "<circle" + attribute("cx", x) + attribute("cy", y) +
           " r=\"5\" fill=\"none\" stroke=\"#c00000\" stroke-width=\"2\"/>\n" +
           text(at, add(y, 20), lines,
                "fill=\"#c00000\" font-size=\"12\" text-anchor=\"" + anchor + "\"");
}

// The frequency axis reaches past the maximum, so the rating lies in the
// plot or to its left, when full load is above it.
std::string ratingLine(const Plot& plot, const design::SupplyLine& supply) {
    const std::string rating = figure(supply.ratedMegahertz) + " MHz, the rating " +
                               ratingSupplies(supply, design::supplyLines);
    const std::string style = "text-anchor=\"middle\" font-size=\"12\" fill=\"#d07000\"";
    const ExtendedReal x = plot.x(supply.ratedMegahertz);
    if (x < plotLeft)
        return text(curveSvgWidth / 2, 46, "every frequency shown is above " + rating, style);
    return line(x, plotTop, x, plotBottom,
                "stroke=\"#d07000\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"") +
           text(curveSvgWidth / 2, 46, "dashed: " + rating, style);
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
    const std::vector<CrystalRow>& crystals = chosen.rows;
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
    for (const CrystalRow& row : crystals) {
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
    const std::string title = "AT89C2051 average supply current at " + figure(point.speed) +
                              " cycles/ms, " + figure(point.voltage) + " V";

    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        std::to_string(curveSvgWidth) + "\" height=\"" + std::to_string(curveSvgHeight) +
        "\" viewBox=\"0 0 " + std::to_string(curveSvgWidth) + " " + std::to_string(curveSvgHeight) +
        "\" font-family=\"sans-serif\">\n<title>" + title +
        "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
        text(curveSvgWidth / 2, 24, title, "text-anchor=\"middle\" font-size=\"16\"") + axes(plot);
    if (chosen.ratingLimits())
        svg += ratingLine(plot, chosen.supply);
    svg += curveLine(plot, curve.points) + crystalMarks(plot, chosen) + resultMark(plot, curve) +
           chosenLegend(chosen);
    return svg + "</svg>\n";
}

// ---- The axes' ticks ----------------------------------------------------------

namespace {

// Exact up to 10^27, far beyond any axis here.
ExtendedReal powerOfTen(int exponent) {
    ExtendedReal power = 1;
    for (int i = 0; i < exponent; ++i)
        power = multiply(power, 10);
    return power;
}

} // namespace

AxisTicks::AxisTicks(ExtendedReal least, ExtendedReal greatest, long most) {
    // A single value still gets an axis around it.
    if (!(greatest > least)) {
        least = subtract(least, 1);
        greatest = add(greatest, 1);
    }
    for (exponent_ = -20;; ++exponent_) {
        for (const long mantissa : {1L, 2L, 5L}) {
            mantissa_ = mantissa;
            const ExtendedReal step = value(1);
            const ExtendedReal first = floorOf(divide(least, step));
            const ExtendedReal last = ceilOf(divide(greatest, step));
            // Compared before they are made integers, which a tiny step
            // would overflow.
            if (subtract(last, first) <= most) {
                first_ = static_cast<long>(truncatedToInteger(first));
                last_ = static_cast<long>(truncatedToInteger(last));
                return;
            }
        }
    }
}

// One rounding, so a tick's value is the nearest to its label.
ExtendedReal AxisTicks::value(long tick) const {
    const ExtendedReal units = multiply(tick, mantissa_);
    if (exponent_ < 0)
        return divide(units, powerOfTen(-exponent_));
    return multiply(units, powerOfTen(exponent_));
}

std::string AxisTicks::label(long tick) const {
    const long units = tick * mantissa_;
    std::string digits = std::to_string(std::labs(units));
    if (units != 0 && exponent_ > 0)
        digits += std::string(static_cast<std::size_t>(exponent_), '0');
    if (units != 0 && exponent_ < 0) {
        const auto places = static_cast<std::size_t>(-exponent_);
        if (digits.size() <= places)
            digits.insert(0, places - digits.size() + 1, '0');
        digits.insert(digits.size() - places, ".");
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.back() == '.')
            digits.pop_back();
    }
    return (units < 0 ? "-" : "") + digits;
}
