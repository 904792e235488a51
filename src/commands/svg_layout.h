#pragma once

#include "runtime/extended_real.h"

#include <string>
#include <string_view>
#include <vector>

// What a picture's text and lines take up, for labels placed clear of
// each other and of what is drawn, and the SVG elements that draw them.
namespace svg {

// ---- The room text takes ----------------------------------------------------

// The renderer's font is not known here: text is placed by an estimate of
// its room, each character a little wider than a digit of DejaVu Sans and
// its like, a line from above the capitals to below the descenders.
inline constexpr float characterWidth = 0.65f; // of the font size
inline constexpr float ascent = 0.8f;
inline constexpr float descent = 0.25f;
// Smaller than this, a text that must fit its room is not read any more.
inline constexpr int smallestSize = 7;

struct Box {
    ExtendedReal left, top, right, bottom;
};

bool overlap(const Box& a, const Box& b);
Box grown(const Box& box, int by);
ExtendedReal textWidth(std::string_view content, int size);

enum class Anchor { start, middle, end };

// One line of text as it is drawn.
struct TextLine {
    ExtendedReal x;
    ExtendedReal baseline;
    std::string content;
    int size;
    Anchor anchor;

    Box box() const;
};

// The largest size up to `preferred` at which `content` fits `width`.
int fittedSize(std::string_view content, int preferred, ExtendedReal width);

// ---- What is drawn ----------------------------------------------------------

struct Segment {
    ExtendedReal x1, y1, x2, y2;
};

// A segment crosses a box where their extents overlap on both axes and the
// box's corners do not all lie on one side of the segment's line.
bool crosses(const Segment& s, const Box& box);

// The lines and dots drawn in the plot, for a label to keep clear of.
class Drawn {
public:
    void add(const Segment& segment) { segments_.push_back(segment); }
    void add(const Box& box) { boxes_.push_back(box); }

    bool clear(const Box& box) const;

private:
    std::vector<Segment> segments_;
    std::vector<Box> boxes_;
};

// ---- SVG --------------------------------------------------------------------

// A coordinate to one decimal place, finer than any screen shows.
std::string pixels(ExtendedReal value);
// ` name="12.5"`.
std::string attribute(std::string_view name, ExtendedReal value);
std::string line(ExtendedReal x1, ExtendedReal y1, ExtendedReal x2, ExtendedReal y2,
                 std::string_view style);
std::string text(ExtendedReal x, ExtendedReal y, std::string_view content, std::string_view style);
std::string text(const TextLine& line, std::string_view style);

} // namespace svg
