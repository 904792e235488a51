// A command's arguments read against its tables, and its help: the
// options, the operands, "--" and the help's layout.
#include "commands/command_options.h"

#include "commands/command_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A command with an option of each kind, and a help line long enough to
// be wrapped.
constexpr std::string_view sampleOperands[] = {"SPEED", "VOLTAGE"};
constexpr Option sampleOptions[] = {
    {"--svg", "FILE",
     "write the picture to FILE instead of printing the numbers on standard output"},
    {"--csv", "", "print CSV"},
    {"--add", "MHZ", "add a crystal", "", true},
};
std::string sampleRun(const CommandArguments&) {
    return "";
}
std::string sampleDescription() {
    return "Does a sample's work.\n";
}
constexpr Command sample{
    "sample", "does a sample's work", sampleOperands, sampleOptions, sampleDescription, sampleRun,
};

CommandArguments read(const std::vector<std::string_view>& arguments) {
    return readArguments(arguments, sample);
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
              "  --add MHZ   add a crystal\n"
              "  -h, --help  show this help and exit\n"
              "\n"
              "A value may also be joined to its option by \"=\", as in --name=value.\n"
              "A repeated option takes its last value, unless it may be given more than once.\n"
              "The manual page kmitocet(1) tells the rest.\n"
              "Report bugs at <" +
                  std::string(bugReportAddress) + ">.\n");
    EXPECT_EQ(bugReportAddress.rfind("https://", 0), 0u) << bugReportAddress;
}

// A help line may fill the width, 80 columns, as a terminal of 80 shows
// it on one row; only a word that would go past it starts the next line.
TEST(CommandArguments, AHelpLineOfTheWholeWidthIsKept) {
    static constexpr Option wideOptions[] = {
        {"--widening", "",
         "a line of help as wide as the help may be, so it ends in the final "
         "column"},
    };
    static constexpr Command wide{
        "wide", "fills its help", sampleOperands, wideOptions, sampleDescription, sampleRun,
    };
    const std::string help = commandHelp(wide);
    const std::string line = "  --widening  a line of help as wide as the help may be, so it ends "
                             "in the final\n";
    ASSERT_EQ(line.size(), 81u);
    EXPECT_NE(help.find("\n" + line + "              column\n"), std::string::npos) << help;
}

// The commands' own help, as filled as the width allows: no line is wider,
// and none stops short of a word that would have fitted.
TEST(CommandArguments, TheCommandsHelpLinesAreFilledToTheWidth) {
    for (const Command* command : {&crystalsCommand, &curveCommand}) {
        const CommandRun help = runCommandLine(*command, {"--help"});
        ASSERT_EQ(help.status, 0) << help.err;
        std::vector<std::string> lines;
        std::istringstream text(help.out);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        const auto options = std::find(lines.begin(), lines.end(), "Options:");
        ASSERT_NE(options, lines.end()) << help.out;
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
                                                    {"-h"},
                                                    {"x", "--csv", "--help", "y", "z"},
                                                    {"x", "-5", "-h", "--csv"},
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

// As GNU tools read them: an option given again takes its last value, so
// a value in a script can be overridden by appending another; a repeatable
// one keeps each value, in order.
TEST(CommandArguments, ARepeatedOptionTakesItsLastValueUnlessItIsRepeatable) {
    const CommandArguments arguments =
        read({"--svg", "a.svg", "--add", "12", "1", "--csv", "--svg=b.svg", "--csv", "2",
              "--add=16", "--svg", "c.svg", "--add", "12"});
    EXPECT_EQ(arguments.operands, (std::vector<std::string_view>{"1", "2"}));
    EXPECT_EQ(arguments.value("--svg"), std::optional<std::string_view>("c.svg"));
    EXPECT_EQ(arguments.values("--svg"), std::vector<std::string_view>{"c.svg"});
    EXPECT_EQ(arguments.values("--csv"), std::vector<std::string_view>{""});
    EXPECT_EQ(arguments.values("--add"), (std::vector<std::string_view>{"12", "16", "12"}));
    // Each value is still one the option may have.
    try {
        read({"1", "2", "--svg", "a.svg", "--svg="});
        ADD_FAILURE() << "an empty last value was taken";
    } catch (const UsageError& error) {
        EXPECT_EQ(error.message, "--svg has an empty value");
    }
}

TEST(CommandArguments, ADashBeforeANumberOrAWordForOneIsAnOperand) {
    for (const char* operand :
         {"-5", "-.5", "-1E3", "-0", "-,5", "-", "-inf", "-INF", "-Infinity", "-nan", "-NaN"}) {
        const CommandArguments arguments = read({operand, "5"});
        EXPECT_EQ(arguments.operands, (std::vector<std::string_view>{operand, "5"})) << operand;
    }
    for (const char* option :
         {"-x", "-X", "-H", "-hh", "-h=1", "-i", "-infx", "-nano", "-E5", "--5", "--inf", "--h"}) {
        try {
            read({"1", "2", option});
            ADD_FAILURE() << option << " was read as an operand";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.message, "unknown option " + quoted(option));
            EXPECT_TRUE(error.pointsToHelp) << option;
        }
    }
}

} // namespace
