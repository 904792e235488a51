// The picture as a real renderer and an XML parser see it.
#include "commands/curve_svg.h"

#include "commands/command_run.h"
#include "commands/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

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

TEST(CurveSvg, RendersAsAPictureOfTheExpectedSizeAndIsWellFormedXml) {
    // Installed by scripts/test.sh; a missing tool must not pass unseen.
    ASSERT_TRUE(toolInstalled("rsvg-convert")) << "rsvg-convert is missing: apt-get install "
                                                  "librsvg2-bin";
    ASSERT_TRUE(toolInstalled("xmllint")) << "xmllint is missing: apt-get install libxml2-utils";
    struct Case {
        const char* speed;
        const char* voltage;
        const char* title;
        const char* result; // the result's label
    };
    const Case cases[] = {
        {"500", "5", "500 cycles/ms, 5 V", "optimum 17.01601 MHz, 6.574121 mA"},
        {"500", "3", "500 cycles/ms, 3 V", "optimum 12.93375 MHz, 2.691431 mA"},
        {"1000", "5", "1000 cycles/ms, 5 V",
         "search stopped at 24.0029 MHz, 9.960056 mA: no minimum"},
        // The speed as stored.
        {"1E-42", "5", "1.000527E-42 cycles/ms, 5 V",
         "search stopped at 1.681558E-44 MHz, 6 mA: no minimum"},
    };
    const TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " at " + c.voltage);
        const std::string svg = folder.file("curve.svg");
        const std::string png = folder.file("curve.png");
        const CommandRun run = runCommandLine(runCurve, {c.speed, c.voltage, "--svg", svg});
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
        EXPECT_NE(text.find(std::string(">") + c.result + "</text>"), std::string::npos);
        EXPECT_EQ(text.find("12 MHz, the rating at 2.7 to 6 V") != std::string::npos,
                  c.voltage[0] == '3');
        // Nothing that runs or loads, and no coordinate without a value.
        EXPECT_FALSE(std::regex_search(text, std::regex(R"(<script|\son\w+=|href|nan|inf)")));
    }
}

TEST(CurveSvg, StandardCrystalsAreMarkedOnTheCurve) {
    const TemporaryFolder folder;
    const CommandRun run = runCommandLine(runCurve, {"1000", "5", "--svg", folder.file("c.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = contentsOf(folder.file("c.svg"));
    // Full load is 12 MHz: the nine crystals above it, each with its figures.
    std::size_t marks = 0;
    for (auto at = text.find("<circle"); at != std::string::npos; at = text.find("<circle", at + 1))
        ++marks;
    EXPECT_EQ(marks, 9u + 1u);
    EXPECT_NE(text.find("<title>12.288 MHz: 11.0763 mA, 1.112072 x the least</title>"),
              std::string::npos);
    EXPECT_EQ(text.find("<title>12 MHz:"), std::string::npos);
}

// The README shows this picture; it must be what the command draws.
TEST(CurveSvg, TheReadmesPictureIsCurrent) {
    const TemporaryFolder folder;
    const CommandRun run = runCommandLine(runCurve, {"500", "5", "--svg", folder.file("c.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contentsOf(folder.file("c.svg")) ==
                contentsOf(std::string(KMITOCET_SOURCE_DIR) + "/docs/curve-500-5V.svg"))
        << "docs/curve-500-5V.svg is out of date: kmitocet curve 500 5 --svg "
           "docs/curve-500-5V.svg";
}

TEST(CurveSvg, AFileThatCannotBeWrittenIsStatus1AndLeavesNothing) {
    const TemporaryFolder folder;
    const std::string missing = folder.file("no-such-folder/curve.svg");
    const CommandRun run = runCommandLine(runCurve, {"500", "5", "--svg", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "kmitocet curve: cannot write '" + missing + "': No such file or directory\n");

    // A folder where the file should be: the picture is made beside it,
    // then cannot take its place, and is taken away again.
    const std::string taken = folder.file("taken");
    std::filesystem::create_directory(taken);
    const CommandRun onFolder = runCommandLine(runCurve, {"500", "5", "--svg", taken});
    EXPECT_EQ(onFolder.status, 1);
    EXPECT_EQ(onFolder.out, "");
    EXPECT_EQ(onFolder.err, "kmitocet curve: cannot write '" + taken + "': Is a directory\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken"});
}

} // namespace
