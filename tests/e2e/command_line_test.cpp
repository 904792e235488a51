// The built program given arguments: help and the version on standard
// output, anything else refused on standard error before the terminal is
// touched, and the dialogue started by neither.

#include "e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using e2e::CommandResult;
using e2e::PaneState;
using e2e::ProgramInPane;

const std::string program = KMITOCET_BINARY;

// Keys the dialogue would take to its end: a program that started it
// anyway would write its transcript.
const std::string dialogueKeys = "500\n5\n12\n1\n";

CommandResult runWith(const std::vector<std::string>& arguments) {
    e2e::TempDir dir;
    dir.write("keys", dialogueKeys);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return e2e::runCommand(argv, dir.file("keys"));
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(CommandLine, HelpIsPrintedAndTheDialogueDoesNotStart) {
    const CommandResult help = runWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.output.rfind("Usage: kmitocet\n", 0), 0u) << help.output;
    for (const char* named : {"-h, --help", "-V, --version", "kmitocet(1)"})
        EXPECT_NE(help.output.find(named), std::string::npos) << named << "\n" << help.output;
    EXPECT_EQ(help.output.find("Program optimalizuje"), std::string::npos) << help.output;
    for (const std::string& line : linesOf(help.output))
        EXPECT_LE(line.size(), 80u) << line;

    const CommandResult shortHelp = runWith({"-h"});
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.output, help.output);
    EXPECT_EQ(shortHelp.errors, "");
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
    for (const char* option : {"--version", "-V"}) {
        const CommandResult version = runWith({option});
        EXPECT_EQ(version.status, 0) << option;
        EXPECT_EQ(version.output, "kmitocet " KMITOCET_VERSION "\n") << option;
        EXPECT_EQ(version.errors, "") << option;
    }
}

struct Refused {
    std::vector<std::string> arguments;
    std::string message; // standard error, whole
};

TEST(CommandLine, AnyOtherArgumentIsRefusedOnOneLineWithStatusTwo) {
    const std::string hint = "; try 'kmitocet --help'\n";
    const std::vector<Refused> cases{
        {{"--bogus"}, "kmitocet: unknown option '--bogus'" + hint},
        {{"-x"}, "kmitocet: unknown option '-x'" + hint},
        {{"-hV"}, "kmitocet: unknown option '-hV'" + hint},
        {{"--HELP"}, "kmitocet: unknown option '--HELP'" + hint},
        {{"--version=2"}, "kmitocet: unknown option '--version=2'" + hint},
        {{"-"}, "kmitocet: unknown option '-'" + hint},
        {{"help"}, "kmitocet: unknown command 'help'" + hint},
        {{""}, "kmitocet: unknown command ''" + hint},
        {{"500", "5"}, "kmitocet: unknown command '500'" + hint},
        // What the terminal would take as a control sequence is shown as
        // "?", so the message stays one line of text.
        {{"\x1b[2J\xc3\xa9\n"}, "kmitocet: unknown command '?[2J\?\?\?'" + hint},
        {{"--help", "extra"}, "kmitocet: unexpected argument 'extra' after --help" + hint},
        {{"-V", "-V"}, "kmitocet: unexpected argument '-V' after -V" + hint},
    };
    for (const Refused& c : cases) {
        const CommandResult run = runWith(c.arguments);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.errors, c.message) << shown;
        EXPECT_EQ(run.output, "") << shown;
    }
}

// Help and the version follow the dialogue's rules for standard output.
TEST(CommandLine, AnOutputThatCannotBeWrittenIsStatusThree) {
    e2e::TempDir dir;
    struct Case {
        std::string redirection; // with what the shell sets up before
        std::string reason;
    };
    const std::vector<Case> cases{
        {">/dev/full", "No space left on device"},
        {">&-", "Bad file descriptor"},
        {">" + shellQuoted(dir.file("limited")), "File too large"},
    };
    for (const Case& c : cases) {
        for (const char* option : {"--help", "--version"}) {
            const CommandResult run = e2e::runCommand(
                {"sh", "-c",
                 "ulimit -f 0; exec " + shellQuoted(program) + " " + option + " " + c.redirection});
            EXPECT_EQ(run.status, 3) << option << " " << c.redirection;
            EXPECT_EQ(run.errors, "kmitocet: cannot write the output: " + c.reason + "\n")
                << option << " " << c.redirection;
        }
    }
}

// The commands too: a reader that went away ends them quietly, as it ends
// the dialogue, and any other failed write says why.
TEST(CommandLine, ACommandsOutputFollowsTheSameRules) {
    e2e::TempDir dir;
    // Far more than a pipe holds, so the write meets the closed end.
    const CommandResult piped = e2e::runCommand(
        {"sh", "-c",
         "{ " + shellQuoted(program) + " curve 1e-40 3 2>" + shellQuoted(dir.file("err")) +
             "; echo $? >" + shellQuoted(dir.file("status")) + "; } | head -1"});
    EXPECT_EQ(piped.output, "frequency_mhz,utilisation_percent,current_ma\n");
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("err"), "");

    const CommandResult full = e2e::runCommand(
        {"sh", "-c", "exec " + shellQuoted(program) + " crystals 500 5 >/dev/full"});
    EXPECT_EQ(full.status, 3);
    EXPECT_EQ(full.errors, "kmitocet crystals: cannot write the output: No space left on device\n");
}

// In a real terminal: the refusal is one line below what stood there
// before, the screen is neither cleared nor drawn on, and the terminal's
// settings and scroll region are as they were.
TEST(CommandLine, ARefusalLeavesTheTerminalAsItWas) {
    if (!e2e::onPath("tmux"))
        GTEST_SKIP() << "tmux is not on PATH";
    e2e::TempDir dir;
    dir.write("refused.sh",
              "#!/bin/sh\nprintf 'before\\n'\nexec " + shellQuoted(program) + " --bogus\n");
    ASSERT_EQ(::chmod(dir.file("refused.sh").c_str(), 0755), 0);
    ProgramInPane run(dir.file("refused.sh"));
    ASSERT_TRUE(run.waitForEnd()) << run.pane().state().describe();
    EXPECT_EQ(run.outcome(), "exit 2");
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    const PaneState pane = run.pane().state();
    ASSERT_GE(pane.rows.size(), 3u) << pane.describe();
    EXPECT_EQ(pane.rows[0], "before") << pane.describe();
    EXPECT_EQ(pane.rows[1], "kmitocet: unknown option '--bogus'; try 'kmitocet --help'")
        << pane.describe();
    for (std::size_t row = 2; row < pane.rows.size(); ++row)
        EXPECT_EQ(pane.rows[row], "") << pane.describe();
    EXPECT_EQ(pane.cursorY, 2) << pane.describe();
    EXPECT_EQ(pane.cursorX, 0) << pane.describe();
    EXPECT_TRUE(pane.cursorVisible) << pane.describe();
    EXPECT_EQ(pane.scrollUpper, 0) << pane.describe();
    EXPECT_EQ(pane.scrollLower, pane.height - 1) << pane.describe();
}

} // namespace
