#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A picture of the curve read back as what the eye meets: each text's box,
// each stroke's segments, each circle. A text's box is estimated from its
// font size and its number of characters: each as wide as a digit of
// DejaVu Sans (0.636 of the size), the widest of what the picture mostly
// writes, from 0.75 of the size above the baseline to 0.2 below. The
// reader knows the few elements and attributes the picture uses, each tag
// on its own, attributes in double quotes.

struct DrawnBox {
    double left, top, right, bottom;

    bool overlaps(const DrawnBox& other) const {
        return !(right <= other.left || other.right <= left || bottom <= other.top ||
                 other.bottom <= top);
    }
};

struct DrawnSegment {
    double x1, y1, x2, y2;

    // Where the segment and the box share a point inside the box.
    bool crosses(const DrawnBox& box) const {
        const DrawnBox extent{std::fmin(x1, x2), std::fmin(y1, y2), std::fmax(x1, x2),
                              std::fmax(y1, y2)};
        if (extent.right < box.left || box.right < extent.left || extent.bottom < box.top ||
            box.bottom < extent.top)
            return false;
        const auto side = [&](double x, double y) {
            const double cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
            return cross > 0 ? 1 : cross < 0 ? -1 : 0;
        };
        const int sides[] = {side(box.left, box.top), side(box.right, box.top),
                             side(box.left, box.bottom), side(box.right, box.bottom)};
        int above = 0;
        int below = 0;
        for (const int s : sides) {
            above += s > 0;
            below += s < 0;
        }
        return above != 4 && below != 4;
    }
};

struct DrawnText {
    std::string content;
    double size;
    DrawnBox box;
    std::map<std::string, std::string> attributes; // its own and its group's
};

struct DrawnCircle {
    double cx, cy, r; // r with half its stroke
    std::map<std::string, std::string> attributes;
};

struct DrawnLine {
    std::vector<DrawnSegment> segments;
    std::map<std::string, std::string> attributes;
};

struct Drawing {
    std::optional<DrawnBox> frame; // the plot's: a rectangle stroked black
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines; // lines, polylines and stroked rectangles
    std::vector<DrawnCircle> circles;
};

inline constexpr double estimatedCharacterWidth = 0.64;
inline constexpr double estimatedAscent = 0.75;
inline constexpr double estimatedDescent = 0.2;

namespace svg_drawing {

using Attributes = std::map<std::string, std::string>;

inline Attributes attributesOf(const std::string& tag) {
    Attributes found;
    std::size_t at = tag.find(' ');
    while (at != std::string::npos) {
        const std::size_t equals = tag.find("=\"", at);
        if (equals == std::string::npos)
            break;
        const std::size_t end = tag.find('"', equals + 2);
        std::string name = tag.substr(at, equals - at);
        name.erase(0, name.find_first_not_of(' '));
        found[name] = tag.substr(equals + 2, end - equals - 2);
        at = tag.find(' ', end);
    }
    return found;
}

inline double number(const Attributes& attributes, const std::string& name, double otherwise) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? otherwise : std::stod(found->second);
}

inline std::vector<std::pair<double, double>> pointsOf(const std::string& list) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in(list);
    for (std::string point; in >> point;) {
        const std::size_t comma = point.find(',');
        points.emplace_back(std::stod(point.substr(0, comma)), std::stod(point.substr(comma + 1)));
    }
    return points;
}

} // namespace svg_drawing

namespace svg_drawing {

// A line of text where its attributes put it.
inline DrawnText textOf(const std::string& content, Attributes attributes) {
    const double size = number(attributes, "font-size", 0);
    const double width = estimatedCharacterWidth * size * static_cast<double>(content.size());
    const std::string anchor =
        attributes.count("text-anchor") ? attributes["text-anchor"] : "start";
    const double start = anchor == "middle" ? -width / 2 : anchor == "end" ? -width : 0;
    const std::string transform = attributes.count("transform") ? attributes["transform"] : "";
    if (transform.empty()) {
        const double x = number(attributes, "x", 0);
        const double y = number(attributes, "y", 0);
        return {content, size,
                DrawnBox{x + start, y - estimatedAscent * size, x + start + width,
                         y + estimatedDescent * size},
                attributes};
    }
    // translate(X,Y) rotate(-90): written upwards from (X, Y), the letters'
    // tops to the left.
    const std::size_t open = transform.find('(');
    const std::size_t comma = transform.find(',', open);
    const double x = std::stod(transform.substr(open + 1, comma - open - 1));
    const double y = std::stod(transform.substr(comma + 1));
    return {content, size,
            DrawnBox{x - estimatedAscent * size, y - start - width, x + estimatedDescent * size,
                     y - start},
            attributes};
}

} // namespace svg_drawing

inline Drawing drawingOf(const std::string& svg) {
    using namespace svg_drawing;
    Drawing drawing;
    // What each open group gives its elements.
    std::vector<Attributes> groups{{}};
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::size_t end = svg.find('>', at);
        const std::string tag = svg.substr(at + 1, end - at - 1);
        const std::string name = tag.substr(0, tag.find_first_of(" />"));
        Attributes attributes = groups.back();
        for (const auto& [key, value] : attributesOf(tag))
            attributes[key] = value;
        if (name == "g" && tag.back() != '/') {
            groups.push_back(attributes);
        } else if (name == "/g") {
            groups.pop_back();
        } else if (name == "text") {
            const std::size_t close = svg.find("</text>", end);
            const std::string inside = svg.substr(end + 1, close - end - 1);
            // Lines of their own in tspans, each at its x and its dy below
            // the last.
            if (inside.find("<tspan") == std::string::npos) {
                drawing.texts.push_back(textOf(inside, attributes));
            } else {
                double y = number(attributes, "y", 0);
                for (std::size_t span = inside.find("<tspan"); span != std::string::npos;
                     span = inside.find("<tspan", span + 1)) {
                    const std::size_t open = inside.find('>', span);
                    Attributes line = attributes;
                    for (const auto& [key, value] :
                         attributesOf(inside.substr(span + 1, open - span - 1)))
                        line[key] = value;
                    y += number(line, "dy", 0);
                    line["y"] = std::to_string(y);
                    drawing.texts.push_back(textOf(
                        inside.substr(open + 1, inside.find("</tspan>", open) - open - 1), line));
                }
            }
            at = close;
        } else if (name == "line" && attributes.count("stroke")) {
            drawing.lines.push_back({{{number(attributes, "x1", 0), number(attributes, "y1", 0),
                                       number(attributes, "x2", 0), number(attributes, "y2", 0)}},
                                     attributes});
        } else if (name == "polyline") {
            const auto points = pointsOf(attributes["points"]);
            DrawnLine line{{}, attributes};
            // One point is a segment of its own, for where it stands.
            if (points.size() == 1)
                line.segments.push_back(
                    {points[0].first, points[0].second, points[0].first, points[0].second});
            for (std::size_t i = 1; i < points.size(); ++i)
                line.segments.push_back(
                    {points[i - 1].first, points[i - 1].second, points[i].first, points[i].second});
            drawing.lines.push_back(line);
        } else if (name == "rect" && attributes.count("stroke") && attributes["stroke"] != "none") {
            const double x = number(attributes, "x", 0);
            const double y = number(attributes, "y", 0);
            const double right = x + number(attributes, "width", 0);
            const double bottom = y + number(attributes, "height", 0);
            drawing.lines.push_back({{{x, y, right, y},
                                      {right, y, right, bottom},
                                      {right, bottom, x, bottom},
                                      {x, bottom, x, y}},
                                     attributes});
            if (attributes["stroke"] == "black")
                drawing.frame = DrawnBox{x, y, right, bottom};
        } else if (name == "circle") {
            const double stroke = attributes.count("stroke") && attributes["stroke"] != "none"
                                      ? number(attributes, "stroke-width", 1) / 2
                                      : 0;
            drawing.circles.push_back({number(attributes, "cx", 0), number(attributes, "cy", 0),
                                       number(attributes, "r", 0) + stroke, attributes});
        }
        at = std::max(at, end);
    }
    return drawing;
}
