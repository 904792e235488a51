// The command line's choice of what to do, against a table of commands of
// its own; what the built program prints is in tests/e2e/command_line_test.cpp.

#include "host/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test passes an argument list to readCommandLine through read and checks the Invocation that
// comes back: its kind, the command chosen, the arguments left for it, or the status and texts of
// an answer. The tests share one constant table of two commands, and one test passes an empty
// table instead. No test calls a command's functions itself, so those in the table just return
// empty text.
std::string noText() {
    return "";
}
std::string runProbe(const CommandArguments&) {
    return "";
}

constexpr std::string_view probeOperands[] = {"SPEED"};
constexpr Option probeOptions[] = {{"--csv", "", "print CSV"}};
constexpr Command probe{"probe", "probe a speed", probeOperands, probeOptions, noText, runProbe};
constexpr Command sweepAll{"sweep-all", "sweep every voltage", {}, {}, noText, runProbe};
// Tests compare the chosen command by address with these objects, and the help test relies on this
// order.
constexpr const Command* probeCommands[] = {&probe, &sweepAll};

Invocation read(std::vector<const char*> arguments,
                TableView<const Command*> commands = probeCommands) {
    // The vector ends with this call, but the views in the result look at the literals'
    // characters, so they stay valid. No null follows the last argument, so the reader must go by
    // the count.
    arguments.insert(arguments.begin(), "kmitocet");
    return readCommandLine(static_cast<int>(arguments.size()), arguments.data(), commands);
}

TEST(CommandLine, ACommandGetsTheArgumentsAfterItsNameAsTheyStand) {
    // Once a name is read, even an empty argument and "--help" belong to the command.
    const Invocation invocation = read({"sweep-all", "500", "", "--help", "-"});
    ASSERT_EQ(invocation.kind, Invocation::Kind::Command);
    EXPECT_EQ(invocation.command, &sweepAll);
    EXPECT_EQ(invocation.arguments, (std::vector<std::string_view>{"500", "", "--help", "-"}));

    const Invocation alone = read({"probe"});
    ASSERT_EQ(alone.kind, Invocation::Kind::Command);
    EXPECT_EQ(alone.command, &probe);
    EXPECT_TRUE(alone.arguments.empty());
}

// "--" ends the program's options too: what follows names the command,
// and with nothing after it there are no arguments, so the dialogue runs.
TEST(CommandLine, TwoDashesEndTheProgramsOptions) {
    const Invocation command = read({"--", "probe", "--", "-h"});
    ASSERT_EQ(command.kind, Invocation::Kind::Command);
    EXPECT_EQ(command.command, &probe);
    // The command's own "--" and options are the command's to read.
    EXPECT_EQ(command.arguments, (std::vector<std::string_view>{"--", "-h"}));

    const Invocation alone = read({"--"});
    EXPECT_EQ(alone.kind, Invocation::Kind::Dialogue);
    // Joining the two texts checks at once that both are empty.
    EXPECT_EQ(alone.out + alone.err, "");

    // After it nothing is an option, not even the help.
    for (const char* argument : {"--help", "-h", "-V", "--", "-", "--bogus"}) {
        const Invocation refused = read({"--", argument});
        EXPECT_EQ(refused.kind, Invocation::Kind::Answer) << argument;
        EXPECT_EQ(refused.status, usageStatus) << argument;
        EXPECT_EQ(refused.out, "") << argument;
        EXPECT_EQ(refused.err, "kmitocet: unknown command '" + std::string(argument) +
                                   "'; try 'kmitocet --help'\n");
    }
}

TEST(CommandLine, OnlyACommandsWholeNameChoosesIt) {
    // In turn: a name cut short, one with a letter too many, one in the wrong case, and one cut at
    // its hyphen.
    for (const char* argument : {"prob", "probes", "PROBE", "sweep"}) {
        const Invocation invocation = read({argument});
        EXPECT_EQ(invocation.kind, Invocation::Kind::Answer) << argument;
        EXPECT_EQ(invocation.status, usageStatus) << argument;
        EXPECT_EQ(invocation.err, "kmitocet: unknown command '" + std::string(argument) +
                                      "'; try 'kmitocet --help'\n");
    }
}

TEST(CommandLine, HelpListsEachCommandsUsageAndSummaryInTableOrder) {
    const std::string help = read({"--help"}).out;
    // The newlines at both ends pin the whole line. Its seven spaces match the width of "Usage: ".
    const std::size_t probeUsage = help.find("\n       kmitocet probe SPEED [OPTION]...\n");
    const std::size_t sweepUsage = help.find("\n       kmitocet sweep-all\n");
    ASSERT_NE(probeUsage, std::string::npos) << help;
    ASSERT_NE(sweepUsage, std::string::npos) << help;
    EXPECT_LT(probeUsage, sweepUsage);
    // Summaries line up after the longest name.
    EXPECT_NE(
        help.find("\nCommands:\n  probe      probe a speed\n  sweep-all  sweep every voltage\n"),
        std::string::npos)
        << help;
}

TEST(CommandLine, HelpWithoutCommandsNamesNone) {
    const std::string help = read({"-h"}, {}).out;
    EXPECT_EQ(help.find("Commands:"), std::string::npos) << help;
    // Searching backwards from position 0 can match only at the start, so 0 means the help begins
    // with this text.
    EXPECT_EQ(help.rfind("Usage: kmitocet\n       kmitocet --help | --version\n", 0), 0u) << help;
}

// The version names the licence and the copyright that LICENSE carries,
// the copyright with GNU's "(C)".
TEST(CommandLine, VersionNamesTheLicenceAndItsCopyright) {
    std::ifstream licence(KMITOCET_SOURCE_DIR "/LICENSE");
    std::string title;
    ASSERT_TRUE(std::getline(licence, title)) << "no LICENSE";
    // " License" has 8 characters; a longer title leaves a name before it and keeps the
    // subtraction below from wrapping.
    ASSERT_GT(title.size(), 8u);
    ASSERT_EQ(title.substr(title.size() - 8), " License") << title;
    std::string copyright;
    // If the file runs out, the string is empty or holds the last line, which did not match, so
    // the check below fails.
    while (std::getline(licence, copyright) && copyright.rfind("Copyright (c) ", 0) != 0) {
    }
    ASSERT_EQ(copyright.rfind("Copyright (c) ", 0), 0u) << "LICENSE names no copyright";

    const std::string version = read({"--version"}).out;
    const std::string lines = "\nCopyright (C) " + copyright.substr(14) + "\nLicence: the " +
                              title.substr(0, title.size() - 8) + " licence <";
    EXPECT_EQ(version.find(lines), version.find('\n')) << version;
}

TEST(CommandLine, HelpEndsWithWhereToReportBugs) {
    const std::string help = read({"--help"}).out;
    const std::string end = "\nReport bugs at <" + std::string(bugReportAddress) + ">.\n";
    // Sizes are unsigned: a help shorter than the ending would wrap the subtraction below.
    ASSERT_GE(help.size(), end.size());
    EXPECT_EQ(help.substr(help.size() - end.size()), end) << help;
}

} // namespace
