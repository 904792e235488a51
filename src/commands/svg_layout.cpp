/*
 * Estimates the room that text takes, tests it against what is already drawn, and writes SVG
 * elements as strings. A text line's box comes from its byte count and font size, and Drawn checks
 * such a box against the segments and boxes added so far. Coordinates have y growing downwards, as
 * in SVG, and are rounded only when written.
 */
#include "commands/svg_layout.h"

#include "runtime/real_arithmetic.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace svg {

// ---- The room text takes ----------------------------------------------------

bool overlap(const Box& a, const Box& b) {
    // Strict comparisons make boxes that merely share an edge or a corner overlap.
    return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

Box grown(const Box& box, int by) {
    return {subtract(box.left, by), subtract(box.top, by), add(box.right, by), add(box.bottom, by)};
}

// Counts bytes, so a character of several UTF-8 bytes takes several widths. Ten bytes at size 12
// give 10 x 12 x 0.65 = 78.
ExtendedReal textWidth(std::string_view content, int size) {
    return multiply(multiply(static_cast<long>(content.size()), size), characterWidth);
}

Box TextLine::box() const {
    const ExtendedReal width = textWidth(content, size);
    // A width of 78 anchored at x = 100 starts at 100, 61 or 22 for start, middle or end.
    const ExtendedReal left = anchor == Anchor::start    ? x
                              : anchor == Anchor::middle ? subtract(x, divide(width, 2))
                                                         : subtract(x, width);
    return {left, subtract(baseline, multiply(size, ascent)), add(left, width),
            add(baseline, multiply(size, descent))};
}

// Steps down one size at a time: ten bytes in a width of 60 go from 12 (78) to 9 (58.5). At
// smallestSize the text may still be too wide, and a preferred size below that comes back
// unchanged.
int fittedSize(std::string_view content, int preferred, ExtendedReal width) {
    int size = preferred;
    while (size > smallestSize && textWidth(content, size) > width)
        --size;
    return size;
}

// ---- What is drawn ----------------------------------------------------------

namespace {

// Which side of the segment's line a point lies on: -1, 0 or 1.
int side(const Segment& s, ExtendedReal x, ExtendedReal y) {
    const ExtendedReal cross = subtract(multiply(subtract(s.x2, s.x1), subtract(y, s.y1)),
                                        multiply(subtract(s.y2, s.y1), subtract(x, s.x1)));
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

} // namespace

bool crosses(const Segment& s, const Box& box) {
    const Box extent{std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2),
                     std::max(s.y1, s.y2)};
    // The side test below treats the segment as an endless line, so a box beyond its ends must be
    // ruled out here.
    if (!overlap(extent, box))
        return false;
    const int sides[] = {side(s, box.left, box.top), side(s, box.right, box.top),
                         side(s, box.left, box.bottom), side(s, box.right, box.bottom)};
    // The sign depends on the order of the segment's end points, so both signs are tested. A
    // corner exactly on the line gives 0 and counts as crossing.
    const bool allAbove =
        std::all_of(std::begin(sides), std::end(sides), [](int s) { return s > 0; });
    const bool allBelow =
        std::all_of(std::begin(sides), std::end(sides), [](int s) { return s < 0; });
    return !allAbove && !allBelow;
}

// Segments are tested by their line, not their extent, so a label may sit beside a diagonal.
bool Drawn::clear(const Box& box) const {
    return std::none_of(segments_.begin(), segments_.end(),
                        [&](const Segment& s) { return crosses(s, box); }) &&
           std::none_of(boxes_.begin(), boxes_.end(),
                        [&](const Box& b) { return overlap(b, box); });
}

// ---- SVG --------------------------------------------------------------------

std::string pixels(ExtendedReal value) {
    const long long tenths = roundedToInteger(multiply(value, 10));
    // The sign is written separately, as -3 tenths divided by 10 would lose it; a value rounding
    // to 0 gets none.
    const long long whole = std::llabs(tenths);
    return (tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}

std::string attribute(std::string_view name, ExtendedReal value) {
    return " " + std::string(name) + "=\"" + pixels(value) + "\"";
}

std::string line(ExtendedReal x1, ExtendedReal y1, ExtendedReal x2, ExtendedReal y2,
                 std::string_view style) {
    return "<line" + attribute("x1", x1) + attribute("y1", y1) + attribute("x2", x2) +
           attribute("y2", y2) + " " + std::string(style) + "/>\n";
}

// Content and style are inserted as given, so they must already be valid SVG.
std::string text(ExtendedReal x, ExtendedReal y, std::string_view content, std::string_view style) {
    return "<text" + attribute("x", x) + attribute("y", y) + " " + std::string(style) + ">" +
           std::string(content) + "</text>\n";
}

std::string text(const TextLine& line, std::string_view style) {
    const char* anchor = line.anchor == Anchor::start    ? "start"
                         : line.anchor == Anchor::middle ? "middle"
                                                         : "end";
    return text(line.x, line.baseline, line.content,
                "text-anchor=\"" + std::string(anchor) + "\" font-size=\"" +
                    std::to_string(line.size) + "\"" + (style.empty() ? "" : " ") +
                    std::string(style));
}

} // namespace svg
