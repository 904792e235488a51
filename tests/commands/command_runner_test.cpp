#include "commands/command_runner.h"
#include "support/extended_values.h"

#include "commands/command_run.h"
#include "commands/output_file.h"
#include "runtime/positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <functional>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace {

// Standard output whose every write fails, leaving errno as a failed
// write(2) under C's stdout leaves it.
struct FailingOutput : std::streambuf {
    explicit FailingOutput(int error) : error(error) {}
    int overflow(int) override {
        errno = error;
        return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize) override {
        errno = error;
        return 0;
    }
    int error;
};

TEST(CommandRunner, EachFailureIsOneLineAndItsStatusWithNothingOnStandardOutput) {
    struct Case {
        std::function<std::string()> body;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {[]() -> std::string { throw UsageError{"missing SPEED"}; }, 2,
         "kmitocet curve: missing SPEED\n"},
        {[]() -> std::string { throw FileNotWritten{"cannot write 'x'"}; }, 1,
         "kmitocet curve: cannot write 'x'\n"},
        // A fault the model meets is reported as the dialogue reports it.
        {[]() -> std::string {
             CommandCheckPoints checks;
             SingleReal field = 0;
             checks.store(field, extendedMax, positions::search::nextProbe);
             return "not reached";
         },
         6, "kmitocet curve: Error 6 at pgm-ctr: 1372\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runCommand("curve", out, err, c.body), c.status) << c.err;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), c.err);
    }
}

// A command with an option of each kind, and a help line long enough to
// be wrapped.
constexpr std::string_view sampleOperands[] = {"SPEED", "VOLTAGE"};
constexpr KnownOption sampleOptions[] = {
    {"--svg", "FILE",
     "write the picture to FILE instead of printing the numbers on standard output"},
    {"--csv", "", "print CSV"},
};
constexpr CommandSyntax sample{
    "sample", sampleOperands, [] { return std::string("Does a sample's work.\n"); }, sampleOptions};

CommandArguments read(const std::vector<std::string_view>& arguments) {
    return readArguments(arguments, sample);
}

TEST(CommandRunner, OutputThatCannotBeWrittenIsStatus3WithTheReasonAndAClosedPipeIsNone) {
    struct Case {
        int error;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {ENOSPC, 3, "kmitocet crystals: cannot write the output: No space left on device\n"},
        {EBADF, 3, "kmitocet crystals: cannot write the output: Bad file descriptor\n"},
        {EPIPE, 0, ""},
    };
    // The help is output as the rows are.
    const std::function<std::string()> bodies[] = {
        [] { return std::string("rows\n"); },
        [] { return std::to_string(read({"--help"}).operands.size()); },
    };
    for (const auto& body : bodies) {
        for (const Case& c : cases) {
            FailingOutput failing(c.error);
            std::ostream out(&failing);
            std::ostringstream err;
            EXPECT_EQ(runCommand("crystals", out, err, body), c.status) << c.err;
            EXPECT_EQ(err.str(), c.err);
        }
    }
}

TEST(CommandArguments, HelpListsEveryOptionWithItsLineWrappedToTheWidth) {
    EXPECT_EQ(usageLine(sample), "kmitocet sample SPEED VOLTAGE [OPTION]...");
    EXPECT_EQ(commandHelp(sample),
              "Usage: kmitocet sample SPEED VOLTAGE [OPTION]...\n"
              "\n"
              "Does a sample's work.\n"
              "\n"
              "Options:\n"
              "  --svg FILE  write the picture to FILE instead of printing the numbers on\n"
              "              standard output\n"
              "  --csv       print CSV\n"
              "  --help      show this help and exit\n"
              "\n"
              "A value may also be joined to its option by \"=\", as in --name=value.\n"
              "The manual page kmitocet(1) tells the rest.\n");
}

// A help line may fill the width, 80 columns, as a terminal of 80 shows
// it on one row; only a word that would go past it starts the next line.
TEST(CommandArguments, AHelpLineOfTheWholeWidthIsKept) {
    static constexpr KnownOption wideOptions[] = {
        {"--wide", "",
         "a line of help as wide as the help may be, so it ends in the eightieth "
         "column"},
    };
    static constexpr CommandSyntax wide{
        "wide", sampleOperands, [] { return std::string("Fills its help.\n"); }, wideOptions};
    const std::string help = commandHelp(wide);
    const std::string line = "  --wide  a line of help as wide as the help may be, so it ends in "
                             "the eightieth\n";
    ASSERT_EQ(line.size(), 81u);
    EXPECT_NE(help.find("\n" + line + "          column\n"), std::string::npos) << help;
}

// The commands' own help, as filled as the width allows: no line is wider,
// and none stops short of a word that would have fitted.
TEST(CommandArguments, TheCommandsHelpLinesAreFilledToTheWidth) {
    for (const Command command : {runCrystals, runCurve}) {
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(command({"--help"}, out, err), 0) << err.str();
        std::vector<std::string> lines;
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        const auto options = std::find(lines.begin(), lines.end(), "Options:");
        ASSERT_NE(options, lines.end()) << out.str();
        for (auto line = lines.begin(); line != lines.end(); ++line) {
            EXPECT_LE(line->size(), 80u) << *line;
            // A line of an option's help carried on from the one before.
            const auto next = line + 1;
            if (line <= options || next == lines.end() || next->rfind("   ", 0) != 0)
                continue;
            const std::size_t start = next->find_first_not_of(' ');
            const std::size_t word = next->find(' ', start) - start;
            EXPECT_GT(line->size() + 1 + std::min(word, next->size() - start), 80u) << *line << "\n"
                                                                                    << *next;
        }
    }
}

TEST(CommandArguments, HelpAnywhereAmongTheOptionsIsTheWholeAnswer) {
    std::ostringstream out;
    std::ostringstream err;
    for (const std::vector<std::string_view>& arguments :
         std::vector<std::vector<std::string_view>>{{"--help"},
                                                    {"x", "--csv", "--help", "y", "z"},
                                                    {"--help", "--bogus", "--csv", "--csv"},
                                                    {"--svg=--x", "--help", "--svg"}}) {
        try {
            read(arguments);
            ADD_FAILURE() << "no help for " << arguments.size() << " arguments";
        } catch (const HelpAsked& asked) {
            EXPECT_EQ(asked.text, commandHelp(sample));
        }
    }
}

TEST(CommandArguments, AJoinedValueIsReadAsOneThatFollows) {
    const CommandArguments joined = read({"--svg=a=b.svg", "1", "2"});
    const CommandArguments apart = read({"1", "--svg", "a=b.svg", "2"});
    for (const CommandArguments* arguments : {&joined, &apart}) {
        EXPECT_EQ(arguments->operands, (std::vector<std::string_view>{"1", "2"}));
        EXPECT_EQ(arguments->value("--svg"), std::optional<std::string_view>("a=b.svg"));
        EXPECT_FALSE(arguments->has("--csv"));
    }
    // What follows an option that takes a value is its value, whatever it
    // looks like.
    EXPECT_EQ(read({"--svg", "--csv", "1", "2"}).value("--svg"),
              std::optional<std::string_view>("--csv"));
}

TEST(CommandArguments, ADashBeforeANumberOrAWordForOneIsAnOperand) {
    for (const char* operand :
         {"-5", "-.5", "-1E3", "-0", "-,5", "-", "-inf", "-INF", "-Infinity", "-nan", "-NaN"}) {
        const CommandArguments arguments = read({operand, "5"});
        EXPECT_EQ(arguments.operands, (std::vector<std::string_view>{operand, "5"})) << operand;
    }
    for (const char* option : {"-x", "-X", "-h", "-i", "-infx", "-nano", "-E5", "--5", "--inf"}) {
        try {
            read({"1", "2", option});
            ADD_FAILURE() << option << " was read as an operand";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.message,
                      "unknown option " + quoted(option) + "; try 'kmitocet sample --help'");
        }
    }
}

TEST(CommandRunner, AFaultLeftFromBeforeDoesNotCount) {
    SingleReal field = 0;
    storeSingle(field, extendedMax);
    std::ostringstream out;
    std::ostringstream err;
    const auto body = [] {
        CommandCheckPoints checks;
        SingleReal stored = 0;
        checks.store(stored, 5, positions::dialogue::voltage);
        return std::string("ok\n");
    };
    EXPECT_EQ(runCommand("curve", out, err, body), 0) << err.str();
    EXPECT_EQ(out.str(), "ok\n");
}

} // namespace
