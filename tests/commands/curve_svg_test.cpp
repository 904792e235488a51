// The picture as a real renderer and an XML parser see it.
#include "commands/curve_svg.h"

#include "commands/command_run.h"
#include "commands/svg_drawing.h"
#include "commands/temporary_folder.h"
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool toolInstalled(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Width and height from a PNG's header chunk, which comes first.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& png) {
    const auto bigEndian = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png.at(at + i));
        return value;
    };
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    return {bigEndian(16), bigEndian(20)};
}

// The picture `curve SPEED VOLTAGE --svg FILE` draws, read back from its
// file.
::testing::AssertionResult drawn(std::string_view speed, std::string_view voltage,
                                 std::string& svg) {
    const TemporaryFolder folder;
    const std::string file = folder.file("c.svg");
    const CommandRun run = runCommandLine(curveCommand, {speed, voltage, "--svg", file});
    if (run.status != 0)
        return ::testing::AssertionFailure() << "status " << run.status << ": " << run.err;
    svg = contentsOf(file);
    return ::testing::AssertionSuccess();
}

TEST(CurveSvg, RendersAsAPictureOfTheExpectedSizeAndIsWellFormedXml) {
    // Installed by scripts/test.sh; a missing tool must not pass unseen.
    ASSERT_TRUE(toolInstalled("rsvg-convert")) << "rsvg-convert is missing: apt-get install "
                                                  "librsvg2-bin";
    ASSERT_TRUE(toolInstalled("xmllint")) << "xmllint is missing: apt-get install libxml2-utils";
    struct Case {
        const char* speed;
        const char* voltage;
        const char* title;
        // The result's label: the point marked, then what the dialogue
        // reports.
        const char* marked;
        const char* reported;
    };
    const Case cases[] = {
        {"500", "5", "500 cycles/ms, 5 V", "least current 6.574121 mA at 16.93135 MHz",
         "reported optimum 17.01601 MHz, one step above"},
        {"500", "3", "500 cycles/ms, 3 V", "least current 2.691431 mA at 12.86941 MHz",
         "reported optimum 12.93375 MHz, one step above"},
        {"1000", "5", "1000 cycles/ms, 5 V",
         "least current on the search's grid up to 24 MHz: 9.960056 mA at 23.88348 MHz",
         "no minimum: the search stopped at 24.0029 MHz"},
        // The speed as stored; the point too long for one line.
        {"1E-42", "5", "0.000000000000000000000000000000000000000001000527 cycles/ms, 5 V",
         "6 mA at 0.00000000000000000000000000000000000000000001681558 MHz",
         "no minimum: the probe cannot move on from there"},
    };
    const TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        const std::string svg = folder.file("curve.svg");
        const std::string png = folder.file("curve.png");
        const CommandRun run = runCommandLine(curveCommand, {c.speed, c.voltage, "--svg", svg});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(std::system(("xmllint --noout --nonet " + svg).c_str()), 0);
        ASSERT_EQ(std::system(("rsvg-convert " + svg + " -o " + png).c_str()), 0);
        const auto [width, height] = pngSize(contentsOf(png));
        EXPECT_EQ(width, static_cast<std::uint32_t>(curveSvgWidth));
        EXPECT_EQ(height, static_cast<std::uint32_t>(curveSvgHeight));

        const std::string text = contentsOf(svg);
        EXPECT_NE(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\""),
                  std::string::npos);
        EXPECT_NE(
            text.find(std::string(">AT89C2051 average supply current at ") + c.title + "</text>"),
            std::string::npos);
        EXPECT_NE(text.find(std::string(">") + c.marked + "</text>"), std::string::npos);
        EXPECT_NE(text.find(std::string(">") + c.reported + "</text>"), std::string::npos);
        EXPECT_EQ(text.find("12 MHz, the rating at 2.7 to 6 V") != std::string::npos,
                  c.voltage[0] == '3');
        // Nothing that runs or loads, and no coordinate without a value.
        EXPECT_FALSE(std::regex_search(text, std::regex(R"(<script|\son\w+=|href|nan|inf)")));
    }
}

TEST(CurveSvg, StandardCrystalsAreMarkedOnTheCurve) {
    std::string text;
    ASSERT_TRUE(drawn("1000", "5", text));
    // Full load is 12 MHz: the eleven crystals above it, each with its figures.
    std::size_t marks = 0;
    for (auto at = text.find("</title></circle>"); at != std::string::npos;
         at = text.find("</title></circle>", at + 1))
        ++marks;
    EXPECT_EQ(marks, 11u);
    EXPECT_NE(text.find("<title>12.288 MHz: 11.0763 mA, 1.112072 x the least</title>"),
              std::string::npos);
    EXPECT_EQ(text.find("<title>12 MHz:"), std::string::npos);
}

// The labels of one axis's ticks, in the order drawn: the frequency axis's
// stand centred below the plot, the current axis's to the left of it.
struct Tick {
    double x; // where its label stands
    std::string label;
};

std::vector<Tick> ticks(const std::string& svg, const std::string& anchor) {
    const std::regex tick("<text x=\"([-0-9.]+)\" y=\"[-0-9.]+\" text-anchor=\"" + anchor +
                          "\">([^<]+)</text>");
    std::vector<Tick> all;
    for (std::sregex_iterator at(svg.begin(), svg.end(), tick), end; at != end; ++at)
        all.push_back({std::stod((*at)[1]), (*at)[2]});
    return all;
}

// The frequency axis spans the probes and the crystals, from the tick at or
// below full load; the current axis spans at least a tenth of the greatest
// current, and never goes below 0 mA.
TEST(CurveSvg, TheAxesFitTheCurve) {
    struct Case {
        const char* speed;
        const char* voltage;
        std::string frequencies[2]; // the first and last ticks
        std::string currents[2];
        const char* rating; // at 3 V, how the rating is shown
    };
    const Case cases[] = {
        // Full load 23.988 MHz, two probes 16.31484 and 16.30295 mA: the
        // axis goes down to 16.31484 - 1.631484 mA.
        {"1999", "5", {"23.98", "24.11"}, {"14.5", "16.5"}, nullptr},
        {"1999", "3", {"23.98", "24.11"}, {"6.2", "7"}, "every crystal shown is above 12 MHz"},
        {"500", "5", {"6", "26"}, {"6", "9"}, nullptr},
        {"500", "3", {"6", "26"}, {"2.5", "3.2"}, "dashed: 12 MHz"},
        // Full load is the rating: the axis starts on it, and a line there
        // would stand on the curve's very end, no crystal within it.
        {"1000", "3", {"12", "25"}, {"3.9", "4.5"}, "every crystal shown is above 12 MHz"},
        // The least current .2521817 mA, with room for the label below it.
        {"0.001", "3", {"0", "26"}, {"0", "2"}, "dashed: 12 MHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        std::string text;
        ASSERT_TRUE(drawn(c.speed, c.voltage, text));
        const std::vector<Tick> x = ticks(text, "middle");
        const std::vector<Tick> y = ticks(text, "end");
        ASSERT_FALSE(x.empty());
        ASSERT_FALSE(y.empty());
        EXPECT_EQ(x.front().label, c.frequencies[0]);
        EXPECT_EQ(x.back().label, c.frequencies[1]);
        EXPECT_EQ(y.front().label, c.currents[0]);
        EXPECT_EQ(y.back().label, c.currents[1]);
        if (c.rating) {
            EXPECT_NE(text.find(c.rating), std::string::npos);
            // The dashed line is drawn only where the rating lies in the plot.
            EXPECT_EQ(text.find("stroke-dasharray=\"6,4\"") != std::string::npos,
                      std::string(c.rating).rfind("dashed", 0) == 0);
        }
    }
}

// The result's mark stands where its label's figures put it on the axes,
// and they are a probe of the curve, the one before the frequency the
// dialogue reports.
TEST(CurveSvg, TheResultsMarkIsThePointItsLabelNames) {
    const std::regex mark(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="5" )re");
    const std::regex named(
        R"re(>least current(?: on the search's grid)?(?: up to 24 MHz)?:? ([^ ]+) mA at ([^ ]+) )re"
        R"re(MHz</text>\n<text[^>]*>(?:reported optimum|no minimum: the search stopped at) )re"
        R"re(([^ ]+) MHz)re");
    // The least current in the middle, near the left edge, near 24 MHz,
    // and where full load is the probe before 24 MHz.
    for (const char* speed : {"500", "0.001", "1000", "1999"}) {
        SCOPED_TRACE(speed);
        std::string text;
        ASSERT_TRUE(drawn(speed, "5", text));
        std::smatch circle;
        std::smatch label;
        ASSERT_TRUE(std::regex_search(text, circle, mark));
        ASSERT_TRUE(std::regex_search(text, label, named));
        const std::vector<Tick> x = ticks(text, "middle");
        const std::vector<Tick> y = ticks(text, "end");
        // A current's label stands a little below its tick, to be centred
        // on it: the grid's lines are where the ticks are.
        const std::regex grid(R"re(<line x1="[-0-9.]+" y1="([-0-9.]+)" x2="[-0-9.]+" y2="\1" )re"
                              R"re(stroke="#e0e0e0"/>)re");
        std::vector<double> rows;
        for (std::sregex_iterator at(text.begin(), text.end(), grid), end; at != end; ++at)
            rows.push_back(std::stod((*at)[1]));
        ASSERT_GE(x.size(), 2u);
        ASSERT_EQ(rows.size(), y.size());
        ASSERT_GE(y.size(), 2u);
        const auto along = [](double value, double from, double to, double at, double end) {
            return at + (value - from) * (end - at) / (to - from);
        };
        const double current = std::stod(label[1]);
        const double frequency = std::stod(label[2]);
        EXPECT_NEAR(std::stod(circle[1]),
                    along(frequency, std::stod(x.front().label), std::stod(x.back().label),
                          x.front().x, x.back().x),
                    0.11);
        EXPECT_NEAR(std::stod(circle[2]),
                    along(current, std::stod(y.front().label), std::stod(y.back().label),
                          rows.front(), rows.back()),
                    0.11);
        const CommandRun csv = runCommandLine(curveCommand, {speed, "5"});
        ASSERT_EQ(csv.status, 0) << csv.err;
        // The CSV writes its figures out in full: the same numbers as the
        // label's, compared as numbers.
        std::vector<std::string> rowsOfCsv;
        std::istringstream lines(csv.out);
        for (std::string line; std::getline(lines, line);)
            rowsOfCsv.push_back(line);
        const auto first = [](const std::string& line) {
            return std::stod(line.substr(0, line.find(',')));
        };
        const auto last = [](const std::string& line) {
            return std::stod(line.substr(line.rfind(',') + 1));
        };
        const auto found =
            std::find_if(rowsOfCsv.begin() + 1, rowsOfCsv.end(), [&](const std::string& line) {
                return first(line) == std::stod(label[2]);
            });
        ASSERT_NE(found, rowsOfCsv.end()) << label[2];
        EXPECT_EQ(last(*found), std::stod(label[1]));
        ASSERT_NE(found + 1, rowsOfCsv.end());
        EXPECT_EQ(first(*(found + 1)), std::stod(label[3]))
            << "after " << label[2] << " the curve goes on at " << *(found + 1);
    }
}

// Every crystal keeps its label, however crowded: a label that would
// overlap the next is moved aside, its guide leaning from the dot to it.
TEST(CurveSvg, CrowdedCrystalLabelsAreMovedNotDropped) {
    const std::regex mark(R"re(<polyline points="([-0-9.]+),([-0-9.]+) ([-0-9.]+),[-0-9.]+ )re"
                          R"re(([-0-9.]+),[-0-9.]+" fill="none" stroke="#909090"[^>]*/>\n)re"
                          R"re(<text transform="translate\(([-0-9.]+),[-0-9.]+\) rotate\(-90\)")re"
                          R"re([^>]*>([^<]+)</text>\n<circle cx="([-0-9.]+)" cy="([-0-9.]+)" )re"
                          R"re(r="[0-9.]+" fill="#[0-9a-f]+"><title>([^ ]+) MHz: )re");
    struct Case {
        const char* speed;
        const char* voltage;
        std::size_t crystals;
        const char* alone; // a label far from the others, which stays over its dot
    };
    // At .001 every crystal is above full load, ten of them from 3.2768 to
    // 5 MHz; at 500, 9.8304 and 10, 12 and 12.288 are 6 and 10 pixels apart.
    const Case cases[] = {{"0.001", "3", 34, "8"}, {"500", "5", 20, "16"}, {"1000", "5", 11, "24"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        std::string text;
        ASSERT_TRUE(drawn(c.speed, c.voltage, text));
        std::vector<double> places;
        bool aloneSeen = false;
        for (std::sregex_iterator at(text.begin(), text.end(), mark), end; at != end; ++at) {
            const std::smatch& m = *at;
            const std::string name = m[6];
            SCOPED_TRACE(name);
            EXPECT_EQ(name, m[9].str());
            // The guide runs from the dot up to the plot, then to the label.
            EXPECT_EQ(m[1].str(), m[7].str());
            EXPECT_EQ(m[2].str(), m[8].str());
            EXPECT_EQ(m[1].str(), m[3].str());
            const double place = std::stod(m[4]);
            EXPECT_NEAR(std::stod(m[5]), place + 3.5, 0.051);
            EXPECT_GT(place, 0);
            EXPECT_LT(place, curveSvgWidth);
            if (!places.empty()) {
                EXPECT_GE(place - places.back(), 10.95) << "after " << places.back();
            }
            places.push_back(place);
            if (name == c.alone) {
                aloneSeen = true;
                EXPECT_EQ(m[4].str(), m[3].str());
            }
        }
        EXPECT_EQ(places.size(), c.crystals);
        EXPECT_TRUE(aloneSeen);
    }
}

// The crystal to buy stands out, as the crystals command chooses it: of
// least current, equal currents to the lower frequency; where the rating
// limits the choice, so does the best within it, when it is another.
TEST(CurveSvg, TheChosenCrystalsAreMarkedAndNamedInTheLegend) {
    const std::string plain = "#404040";
    const std::string best = "#138a36";
    const std::string bestRated = "#d07000";
    // Each crystal's label, then its dot with its figures.
    const std::regex mark(
        R"re(rotate\(-90\)"(?: font-weight="bold" fill="(#[0-9a-f]+)")?>)re"
        R"re(([^<]+)</text>\n<circle cx="[-0-9.]+" cy="[-0-9.]+" )re"
        R"re(r="([0-9.]+)" fill="(#[0-9a-f]+)"><title>([^ ]+) MHz: ([^ ]+) mA)re");
    struct Case {
        const char* speed;
        const char* voltage;
        const char* best;
        const char* bestRated; // at 3 V; the best itself when it is rated
    };
    // As `kmitocet crystals` names them.
    const Case cases[] = {
        {"500", "5", "16.384", nullptr},
        {"500", "3", "12.288", "12"},
        {"1000", "5", "24", nullptr},
        {"0.001", "3", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        std::string text;
        ASSERT_TRUE(drawn(c.speed, c.voltage, text));
        struct Crystal {
            std::string name;
            double current;
            std::string colour;
        };
        std::vector<Crystal> crystals;
        for (std::sregex_iterator at(text.begin(), text.end(), mark), end; at != end; ++at) {
            const std::smatch& m = *at;
            SCOPED_TRACE(m[2].str());
            ASSERT_EQ(m[2].str(), m[5].str());
            const std::string colour = m[4];
            // A chosen crystal's label is bold in its dot's colour, its dot
            // larger than the others'.
            EXPECT_EQ(m[1].str(), colour == plain ? "" : colour);
            EXPECT_EQ(m[3].str(), colour == plain ? "3.0" : "4.5");
            crystals.push_back({m[2], std::stod(m[6]), colour});
        }
        ASSERT_GT(crystals.size(), 1u);
        const auto markedIn = [&](const std::string& colour) {
            std::vector<std::string> names;
            for (const Crystal& crystal : crystals)
                if (crystal.colour == colour)
                    names.push_back(crystal.name);
            return names;
        };
        const bool ratedApart = c.bestRated && std::string(c.bestRated) != c.best;
        EXPECT_EQ(markedIn(best), std::vector<std::string>{c.best});
        EXPECT_EQ(markedIn(bestRated),
                  ratedApart ? std::vector<std::string>{c.bestRated} : std::vector<std::string>{});
        EXPECT_EQ(markedIn(plain).size(), crystals.size() - 1 - (ratedApart ? 1 : 0));
        // The mark's own figures agree: no crystal before it draws as little,
        // none after it less; the rated best likewise up to 12 MHz.
        for (const char* chosen : {c.best, c.bestRated}) {
            if (!chosen)
                continue;
            const bool ratedOnly = chosen == c.bestRated;
            std::size_t i = 0;
            while (crystals[i].name != chosen)
                ++i;
            for (std::size_t j = 0; j < crystals.size(); ++j) {
                if (ratedOnly && std::stod(crystals[j].name) > 12)
                    continue;
                EXPECT_TRUE(j < i ? crystals[j].current > crystals[i].current
                                  : crystals[j].current >= crystals[i].current)
                    << crystals[j].name << " against " << chosen;
            }
        }
        EXPECT_NE(text.find("\">best crystal, least current: " + std::string(c.best) + " MHz<"),
                  std::string::npos);
        EXPECT_EQ(
            text.find("\">best rated to 12 MHz: " + std::string(c.bestRated ? c.bestRated : "") +
                      " MHz<") != std::string::npos,
            c.bestRated != nullptr);
    }
}

// The result's label, measured as the renderer draws it, stands inside the
// plot's frame and clear of it, wherever the mark is, and is no wider than
// the estimate the picture's boxes are checked by.
TEST(CurveSvg, TheResultsLabelAsDrawnStaysInsideTheFrame) {
    ASSERT_TRUE(toolInstalled("rsvg-convert")) << "rsvg-convert is missing: apt-get install "
                                                  "librsvg2-bin";
    const std::regex frame(
        R"re(<rect x="(\d+)" y="\d+" width="(\d+)" height="\d+" fill="none" stroke="black"/>)re");
    const std::regex label(R"re(<text x="([-0-9.]+)" y="[-0-9.]+" text-anchor="middle" )re"
                           R"re(font-size="12" fill="#c00000">([^<]+)</text>)re");
    // The mark in the middle, near the right, far right, at the left edge.
    for (const char* speed : {"500", "822", "1000", "1E-42", "0.001"}) {
        SCOPED_TRACE(speed);
        const TemporaryFolder folder;
        const CommandRun run = runCommandLine(curveCommand, {speed, "5", "--svg", "-"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string& text = run.out;
        std::smatch box;
        ASSERT_TRUE(std::regex_search(text, box, frame));
        const double left = std::stod(box[1]);
        const double right = left + std::stod(box[2]);
        std::size_t lines = 0;
        for (std::sregex_iterator at(text.begin(), text.end(), label), end; at != end; ++at) {
            const std::smatch& found = *at;
            ++lines;
            SCOPED_TRACE(found[2].str());
            // The renderer draws only the line, on a picture just its size.
            std::string marked = text;
            marked.insert(static_cast<std::size_t>(found.position(0)) + std::strlen("<text"),
                          " id=\"line\"");
            std::ofstream(folder.file("marked.svg")) << marked;
            ASSERT_EQ(std::system(("rsvg-convert -i line " + folder.file("marked.svg") + " -o " +
                                   folder.file("label.png"))
                                      .c_str()),
                      0);
            const double width = pngSize(contentsOf(folder.file("label.png"))).first;
            const double start = std::stod(found[1]) - width / 2;
            // Clear of the frame's line by more than its width.
            EXPECT_GT(start, left + 1) << width << " wide";
            EXPECT_LT(start + width, right - 1) << width << " wide";
            EXPECT_LE(width, estimatedCharacterWidth * 12 * static_cast<double>(found[2].length()));
        }
        EXPECT_GE(lines, 2u);
    }
}

// Near full load thousands of probes fall on one pixel: the line lists
// each pixel once.
TEST(CurveSvg, CrowdedProbesAreOnePointOfTheLine) {
    std::string text;
    ASSERT_TRUE(drawn("1E-40", "5", text));
    // Found by hand: std::regex recurses on each character of so long a list.
    const std::string key = "points=\"";
    const auto from = text.find(key, text.find("<polyline "));
    ASSERT_NE(from, std::string::npos);
    const auto to = text.find('"', from + key.size());
    std::istringstream points(text.substr(from + key.size(), to - from - key.size()));
    std::vector<std::string> line;
    for (std::string point; points >> point;)
        line.push_back(point);
    ASSERT_GT(line.size(), 100u);
    for (std::size_t i = 1; i < line.size(); ++i)
        ASSERT_NE(line[i], line[i - 1]) << "point " << i;
}

// ---- The picture and the crystals command ----------------------------------

// The picture of `arguments`, on standard output.
std::string pictureOf(const std::vector<std::string>& arguments) {
    std::vector<std::string_view> line(arguments.begin(), arguments.end());
    line.insert(line.end(), {"--svg", "-"});
    const CommandRun run = runCommandLine(curveCommand, line);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        cells.push_back(line.substr(from, comma - from));
    cells.push_back(line.substr(from));
    return cells;
}

// What `crystals ... --csv` says of each crystal, by its column's name.
struct CrystalsVerdict {
    std::map<double, bool> meets; // by frequency
    std::optional<double> best;
    std::optional<double> bestRated;
};

CrystalsVerdict crystalsVerdict(const std::vector<std::string>& arguments) {
    std::vector<std::string_view> line(arguments.begin(), arguments.end());
    line.push_back("--csv");
    const CommandRun run = runCommandLine(crystalsCommand, line);
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream in(run.out);
    std::string header;
    std::getline(in, header);
    std::map<std::string, std::size_t> column;
    const std::vector<std::string> names = cellsOf(header);
    for (std::size_t i = 0; i < names.size(); ++i)
        column[names[i]] = i;
    CrystalsVerdict verdict;
    for (std::string row; std::getline(in, row);) {
        const std::vector<std::string> cells = cellsOf(row);
        const double frequency = std::stod(cells.at(column.at("crystal_mhz")));
        verdict.meets[frequency] = cells.at(column.at("meets")) == "1";
        if (cells.at(column.at("best")) == "1")
            verdict.best = frequency;
        if (cells.at(column.at("best_rated")) == "1")
            verdict.bestRated = frequency;
    }
    return verdict;
}

// What the picture's legend names after `meaning`, or none where it says
// that no crystal is; fails where it says neither.
std::optional<double> namedIn(const std::string& svg, const std::string& meaning,
                              const std::string& none) {
    const std::regex named(">" + meaning + ": ([0-9.]+) MHz</text>");
    std::smatch found;
    if (std::regex_search(svg, found, named))
        return std::stod(found[1]);
    EXPECT_NE(svg.find(">" + none), std::string::npos) << "neither " << meaning << " nor " << none;
    return std::nullopt;
}

// The crystals the picture draws, each filled where it meets what was
// asked, a ring where it does not.
std::map<double, bool> meetsIn(const std::string& svg) {
    const std::regex dot(R"re(<circle cx="[-0-9.]+" cy="[-0-9.]+" r="[0-9.]+" fill="([^"]+)")re"
                         R"re([^>]*><title>([0-9.]+) MHz: )re");
    std::map<double, bool> meets;
    for (std::sregex_iterator at(svg.begin(), svg.end(), dot), end; at != end; ++at)
        meets[std::stod((*at)[2])] = (*at)[1] != "white";
    return meets;
}

// With the same demands, the picture names the best crystal and the best
// rated that `crystals` names, and draws as meeting them the crystals it
// says meet them.
TEST(CurveSvg, TheCrystalsChosenAreTheCrystalsCommands) {
    const std::vector<std::vector<std::string>> demands{
        {},
        {"--baud", "9600", "--frame", "10"},
        {"--baud", "19200", "--baud-error", "0.5"},
        {"--frame", "0.1", "--frame-error", "5", "--timer-mode", "2"},
        {"--frame", "10", "--isr-cycles", "300", "--reload-latency", "12"},
        {"--max-utilisation", "40", "--crystal", "23.5"},
        // No crystal makes it.
        {"--baud", "250000", "--baud-error", "0"},
    };
    std::size_t cases = 0;
    std::size_t missing = 0;
    for (const char* speed : {"100", "500", "822", "1000", "1500"})
        for (const char* voltage : {"3", "5"})
            for (const std::vector<std::string>& asked : demands) {
                std::vector<std::string> arguments{speed, voltage};
                arguments.insert(arguments.end(), asked.begin(), asked.end());
                std::string shown;
                for (const std::string& argument : arguments)
                    shown += argument + " ";
                SCOPED_TRACE(shown);
                const std::string svg = pictureOf(arguments);
                const CrystalsVerdict verdict = crystalsVerdict(arguments);
                EXPECT_EQ(meetsIn(svg), verdict.meets);
                EXPECT_EQ(namedIn(svg, "best crystal, least current",
                                  "no crystal listed meets what is asked"),
                          verdict.best);
                if (voltage == std::string("3")) {
                    EXPECT_EQ(namedIn(svg, "best rated to 12 MHz", "no crystal "),
                              verdict.bestRated);
                }
                if (!verdict.best)
                    ++missing;
                ++cases;
            }
    EXPECT_GE(cases, 50u);
    EXPECT_GT(missing, 0u);
}

// Where no crystal is chosen the legend says why, and where demands are
// asked it says what a dot and a ring mean.
TEST(CurveSvg, TheLegendSaysWhatTheMarksMeanAndWhyNoneIsChosen) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> said;
        std::vector<std::string> unsaid;
    };
    const Case cases[] = {
        {{"500", "5"}, {">best crystal, least current: 16.384 MHz<"}, {">meets ", ">does not<"}},
        {{"500", "5", "--baud", "9600", "--frame", "10"},
         {">best crystal, least current: 18.432 MHz<",
          ">meets 9600 baud within 1 % and a 10 ms frame within 50 ppm<", ">does not<"},
         {}},
        {{"500", "3", "--baud", "250000", "--baud-error", "0"},
         {">no crystal listed meets what is asked<",
          ">no crystal within the 12 MHz rating meets it<", ">meets 250000 baud within 0 %<"},
         {">best "}},
        // Full load is the rating: no crystal listed is within it.
        {{"1000", "3"},
         {">best crystal, least current: 18 MHz<",
          ">no crystal listed is within the 12 MHz rating<"},
         {">best rated"}},
        {{"1500", "3", "--max-utilisation", "50.5"},
         {">meets at most 50.5 % busy<", ">no crystal listed is within the 12 MHz rating<"},
         {}},
        // Full load is the limit: no crystal is above it.
        {{"2000", "5"}, {">no crystal listed is above full load<"}, {">best "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " +
                     std::to_string(c.arguments.size()));
        const std::string svg = pictureOf(c.arguments);
        for (const std::string& text : c.said)
            EXPECT_NE(svg.find(text), std::string::npos) << text;
        for (const std::string& text : c.unsaid)
            EXPECT_EQ(svg.find(text), std::string::npos) << text;
    }
}

// ---- The picture's labels ---------------------------------------------------

// The speeds and voltages the labels are checked at: the least current in
// the middle, near either end, past 24 MHz, at a probe that cannot move,
// near the rating's line, with crystals crowded.
std::vector<std::vector<std::string>> labelCases() {
    std::vector<std::vector<std::string>> cases;
    for (const char* speed : {"1E-42", "0.001", "1", "100", "480", "500", "550", "700", "822",
                              "1000", "1500", "1999", "2000"})
        for (const char* voltage : {"3", "5"})
            cases.push_back({speed, voltage});
    cases.push_back({"500", "3", "--baud", "9600", "--frame", "10", "--isr-cycles", "200"});
    cases.push_back({"500", "5", "--baud", "250000", "--baud-error", "0"});
    return cases;
}

std::string caseName(const std::vector<std::string>& arguments) {
    std::string name;
    for (const std::string& argument : arguments)
        name += (name.empty() ? "" : " ") + argument;
    return name;
}

// The least current's label calls it the least on the search's grid just
// where a crystal draws less, so that it is not taken for the least there is.
TEST(CurveSvg, TheLeastCurrentIsOnTheGridWhereACrystalIsLower) {
    // Its words and its figures on one line, or on two.
    const std::regex least(
        R"re(>least current([^<]*?):?(?: |</text>\n<text[^>]*>)([0-9.]+) mA at)re");
    const std::regex crystal(R"re(<title>[0-9.]+ MHz: ([0-9.]+) mA)re");
    std::size_t lower = 0;
    for (const auto& arguments : labelCases()) {
        if (arguments[0] == "2000")
            continue;
        SCOPED_TRACE(caseName(arguments));
        const std::string svg = pictureOf(arguments);
        std::smatch label;
        ASSERT_TRUE(std::regex_search(svg, label, least));
        const std::string qualifier = label[1];
        double leastOfCrystals = HUGE_VAL;
        for (std::sregex_iterator at(svg.begin(), svg.end(), crystal), end; at != end; ++at)
            leastOfCrystals = std::min(leastOfCrystals, std::stod((*at)[1]));
        const bool crystalLower = leastOfCrystals < std::stod(label[2]);
        lower += crystalLower;
        EXPECT_EQ(qualifier.find(" on the search's grid") != std::string::npos, crystalLower)
            << label[0];
    }
    EXPECT_GT(lower, 0u);
}

// No text's box meets another's, a stroke or a dot: the rating's line
// does not run through the result's digits, a legend does not run into
// the next. The grid alone may pass behind a text.
TEST(CurveSvg, NoLabelCrossesALineOrAnotherLabel) {
    for (const auto& arguments : labelCases()) {
        SCOPED_TRACE(caseName(arguments));
        const Drawing drawing = drawingOf(pictureOf(arguments));
        ASSERT_GT(drawing.texts.size(), 10u);
        for (std::size_t i = 0; i < drawing.texts.size(); ++i) {
            const DrawnText& text = drawing.texts[i];
            SCOPED_TRACE(text.content);
            EXPECT_GE(text.box.left, 0);
            EXPECT_LE(text.box.right, curveSvgWidth);
            EXPECT_GE(text.box.top, 0);
            EXPECT_LE(text.box.bottom, curveSvgHeight);
            for (std::size_t j = i + 1; j < drawing.texts.size(); ++j)
                EXPECT_FALSE(text.box.overlaps(drawing.texts[j].box)) << drawing.texts[j].content;
            for (const DrawnLine& line : drawing.lines) {
                if (line.attributes.at("stroke") == "#e0e0e0")
                    continue;
                for (const DrawnSegment& s : line.segments)
                    EXPECT_FALSE(s.crosses(text.box)) << line.attributes.at("stroke") << " " << s.x1
                                                      << "," << s.y1 << " " << s.x2 << "," << s.y2;
            }
            for (const DrawnCircle& c : drawing.circles)
                EXPECT_FALSE(text.box.overlaps({c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r}))
                    << "circle at " << c.cx << "," << c.cy;
        }
    }
}

// What is drawn on the curve lies within the curve's span, from full load
// on, and inside the frame, clear of its lines: near full load the curve
// does not run up the current axis, the rating's line is not drawn on it,
// and the result's ring stands wholly inside.
TEST(CurveSvg, NothingIsDrawnOutsideTheCurvesSpan) {
    for (const auto& arguments : labelCases()) {
        SCOPED_TRACE(caseName(arguments));
        const Drawing drawing = drawingOf(pictureOf(arguments));
        ASSERT_TRUE(drawing.frame);
        const DrawnBox& frame = *drawing.frame;
        // Beyond the frame's line, half a pixel wide.
        const double clear = 0.5;
        double from = HUGE_VAL;
        for (const DrawnLine& line : drawing.lines)
            if (line.attributes.at("stroke") == "#1f5fbf")
                for (const DrawnSegment& s : line.segments)
                    from = std::min({from, s.x1, s.x2});
        // Inside the plot, where the curve and what stands on it are drawn.
        const auto inPlot = [&](double y) { return y > frame.top && y < frame.bottom; };
        const auto within = [&](double left, double right, double at, const std::string& what) {
            EXPECT_GT(left, frame.left + clear) << what;
            EXPECT_LT(right, frame.right - clear) << what;
            EXPECT_GE(at, from - 0.05) << what;
        };
        for (const DrawnLine& line : drawing.lines) {
            const std::string& stroke = line.attributes.at("stroke");
            if (stroke == "#e0e0e0" || stroke == "black")
                continue;
            for (const DrawnSegment& s : line.segments) {
                const double left = std::min(s.x1, s.x2);
                if (inPlot(s.y1) && inPlot(s.y2))
                    within(left, std::max(s.x1, s.x2), left, stroke + " line");
                // The rating's line stands inside the curve's span, never
                // on its first point.
                if (line.attributes.count("stroke-dasharray") &&
                    line.attributes.at("stroke-dasharray") == "6,4") {
                    EXPECT_GT(s.x1, from + 1);
                }
            }
        }
        for (const DrawnCircle& c : drawing.circles)
            if (inPlot(c.cy))
                within(c.cx - c.r, c.cx + c.r, c.cx, "circle at " + std::to_string(c.cx));
    }
}

// Every number the picture writes, in its texts and its tooltips, has a 0
// before its point and no exponent: one label, one form.
TEST(CurveSvg, EveryNumberIsWrittenOneWay) {
    const std::regex figure(R"re([0-9.]*[0-9][0-9.]*(?:[eE][-+]?[0-9]+)?)re");
    const std::regex designersForm(R"re(-?[0-9]+(\.[0-9]+)?)re");
    const std::regex content(R"re(>([^<]+)</(?:text|title)>)re");
    for (const auto& arguments : labelCases()) {
        SCOPED_TRACE(caseName(arguments));
        const std::string svg = pictureOf(arguments);
        for (std::sregex_iterator at(svg.begin(), svg.end(), content), end; at != end; ++at) {
            // The part's name has letters among its digits.
            const std::string words =
                std::regex_replace((*at)[1].str(), std::regex("AT89C2051"), "");
            for (std::sregex_iterator number(words.begin(), words.end(), figure), last;
                 number != last; ++number)
                EXPECT_TRUE(std::regex_match(number->str(), designersForm))
                    << number->str() << " in " << words;
        }
    }
}

// The README shows this picture; it must be what the command draws.
TEST(CurveSvg, TheReadmesPictureIsCurrent) {
    std::string text;
    ASSERT_TRUE(drawn("500", "5", text));
    EXPECT_TRUE(text == contentsOf(std::string(KMITOCET_SOURCE_DIR) + "/docs/curve-500-5V.svg"))
        << "docs/curve-500-5V.svg is out of date: kmitocet curve 500 5 --svg "
           "docs/curve-500-5V.svg";
}

TEST(CurveSvg, AFileThatCannotBeWrittenIsStatus1AndLeavesNothing) {
    const TemporaryFolder folder;
    const std::string missing = folder.file("no-such-folder/curve.svg");
    const CommandRun run = runCommandLine(curveCommand, {"500", "5", "--svg", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "kmitocet curve: cannot write '" + missing + "': No such file or directory\n");

    // A folder where the file should be: the picture is made beside it,
    // then cannot take its place, and is taken away again.
    const std::string taken = folder.file("taken");
    std::filesystem::create_directory(taken);
    const CommandRun onFolder = runCommandLine(curveCommand, {"500", "5", "--svg", taken});
    EXPECT_EQ(onFolder.status, 1);
    EXPECT_EQ(onFolder.out, "");
    EXPECT_EQ(onFolder.err, "kmitocet curve: cannot write '" + taken + "': Is a directory\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken"});
}

} // namespace
