// The picture as a real renderer and an XML parser see it.
#include "commands/curve_svg.h"

#include "commands/command_run.h"
#include "commands/temporary_folder.h"
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
         "least current up to 24 MHz: 9.960056 mA at 23.88348 MHz",
         "no minimum: the search stopped at 24.0029 MHz"},
        // The speed as stored.
        {"1E-42", "5", "1.000527E-42 cycles/ms, 5 V", "least current 6 mA at 1.681558E-44 MHz",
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
        EXPECT_NE(text.find(std::string(">") + c.marked + "</tspan>"), std::string::npos);
        EXPECT_NE(text.find(std::string(">") + c.reported + "</tspan>"), std::string::npos);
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
        {"1999", "3", {"23.98", "24.11"}, {"6.2", "7"}, "every frequency shown is above 12 MHz"},
        {"500", "5", {"6", "26"}, {"6", "9"}, nullptr},
        {"500", "3", {"6", "26"}, {"2.5", "3.2"}, "dashed: 12 MHz"},
        // Full load is the rating: the axis starts on it, and the line is
        // drawn on the axis's left end.
        {"1000", "3", {"12", "25"}, {"3.9", "4.5"}, "dashed: 12 MHz"},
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
    const std::regex named(R"re(>least current (?:up to 24 MHz: )?([^ ]+) mA at ([^ ]+) MHz<)re"
                           R"re(.*(?:optimum|stopped at) ([^ ]+) MHz)re");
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
            EXPECT_EQ(m[3].str(), colour == plain ? "3" : "4.5");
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
// plot's frame and clear of it, wherever the mark is.
TEST(CurveSvg, TheResultsLabelAsDrawnStaysInsideTheFrame) {
    ASSERT_TRUE(toolInstalled("rsvg-convert")) << "rsvg-convert is missing: apt-get install "
                                                  "librsvg2-bin";
    const std::regex frame(
        R"re(<rect x="(\d+)" y="\d+" width="(\d+)" height="\d+" fill="none" stroke="black"/>)re");
    const std::regex label(R"re(<text x="([-0-9.]+)" y="[-0-9.]+" fill="#c00000" )re"
                           R"re(font-size="12" text-anchor="(\w+)">)re");
    // The mark in the middle, near the right, far right, at the left edge.
    for (const char* speed : {"500", "822", "1000", "1E-42"}) {
        SCOPED_TRACE(speed);
        const TemporaryFolder folder;
        const std::string svg = folder.file("curve.svg");
        const CommandRun run = runCommandLine(curveCommand, {speed, "5", "--svg", svg});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string text = contentsOf(svg);
        std::smatch box;
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, box, frame));
        ASSERT_TRUE(std::regex_search(text, found, label));
        const double left = std::stod(box[1]);
        const double right = left + std::stod(box[2]);
        const double at = std::stod(found[1]);
        const std::string anchor = found[2];
        // The renderer draws only the label, on a picture just its size.
        text.insert(static_cast<std::size_t>(found.position(0)) + std::strlen("<text"),
                    " id=\"result\"");
        std::ofstream(folder.file("marked.svg")) << text;
        ASSERT_EQ(std::system(("rsvg-convert -i result " + folder.file("marked.svg") + " -o " +
                               folder.file("label.png"))
                                  .c_str()),
                  0);
        const double width = pngSize(contentsOf(folder.file("label.png"))).first;
        const double start = anchor == "start" ? at : anchor == "end" ? at - width : at - width / 2;
        // Clear of the frame's line by more than its width.
        EXPECT_GT(start, left + 1) << anchor << " at " << at << ", " << width << " wide";
        EXPECT_LT(start + width, right - 1) << anchor << " at " << at << ", " << width << " wide";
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
