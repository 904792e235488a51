// The built program given arguments: help and the version on standard
// output, anything else refused on standard error before the terminal is
// touched, and the dialogue started by neither.

#include "e2e/tmux_session.h"

#include "commands/command_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

// Every help ends with where to report bugs.
void expectBugAddressAtTheEnd(const std::string& help) {
    const std::string end = "\nReport bugs at <" + std::string(bugReportAddress) + ">.\n";
    ASSERT_GE(help.size(), end.size()) << help;
    EXPECT_EQ(help.substr(help.size() - end.size()), end) << help;
}

TEST(CommandLine, HelpIsPrintedAndTheDialogueDoesNotStart) {
    const CommandResult help = runWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.output.rfind("Usage: kmitocet\n", 0), 0u) << help.output;
    for (const char* named : {"-h, --help", "-V, --version", "kmitocet(1)", "COMMAND --help"})
        EXPECT_NE(help.output.find(named), std::string::npos) << named << "\n" << help.output;
    EXPECT_EQ(help.output.find("Program optimalizuje"), std::string::npos) << help.output;
    for (const std::string& line : linesOf(help.output))
        EXPECT_LE(line.size(), 80u) << line;
    expectBugAddressAtTheEnd(help.output);

    const CommandResult shortHelp = runWith({"-h"});
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.output, help.output);
    EXPECT_EQ(shortHelp.errors, "");
}

// The program run with its standard output a pipe whose reader is gone,
// and its standard error to `errors`: the wait status.
int runIntoAClosedPipe(const std::vector<std::string>& arguments, const std::string& errors) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    ::close(pipeEnds[0]);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp;
    for (std::string& argument : argv)
        argp.push_back(argument.data());
    argp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDONLY);
        if (err < 0 || null < 0 || ::dup2(pipeEnds[1], STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0 || ::dup2(null, STDIN_FILENO) < 0)
            ::_exit(126);
        ::execv(argp[0], argp.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

// Each command's help names its options, and asked for anywhere among the
// options it is the whole answer, whatever the operands are.
TEST(CommandLine, EachCommandHasItsOwnHelp) {
    struct Case {
        std::string command;
        std::vector<std::string> options; // as the help names them
    };
    const std::vector<Case> cases{
        {"crystals", {"--battery MAH", "--csv", "-h, --help"}},
        {"curve", {"--svg FILE", "-h, --help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandResult help = runWith({c.command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.errors, "");
        EXPECT_EQ(
            help.output.rfind("Usage: kmitocet " + c.command + " SPEED VOLTAGE [OPTION]...\n", 0),
            0u)
            << help.output;
        for (const std::string& option : c.options)
            EXPECT_NE(help.output.find("\n  " + option + "  "), std::string::npos) << option << "\n"
                                                                                   << help.output;
        for (const std::string& line : linesOf(help.output))
            EXPECT_LE(line.size(), 80u) << line;
        expectBugAddressAtTheEnd(help.output);

        for (const char* option : {"--help", "-h"}) {
            const CommandResult anywhere = runWith({c.command, "x", option, "-5", "y", "z"});
            EXPECT_EQ(anywhere.status, 0) << option;
            EXPECT_EQ(anywhere.output, help.output) << option;
            EXPECT_EQ(anywhere.errors, "") << option;
        }

        const CommandResult full = e2e::runCommand(
            {"sh", "-c", "exec " + shellQuoted(program) + " " + c.command + " --help >/dev/full"});
        EXPECT_EQ(full.status, 3);
        EXPECT_EQ(full.errors,
                  "kmitocet " + c.command + ": cannot write the output: No space left on device\n");

        e2e::TempDir dir;
        const int closed = runIntoAClosedPipe({c.command, "--help"}, dir.file("err"));
        EXPECT_TRUE(WIFEXITED(closed) && WEXITSTATUS(closed) == 0) << closed;
        EXPECT_EQ(dir.read("err"), "");
    }
}

// The version, then the copyright and the licence, as GNU tools give them.
TEST(CommandLine, VersionIsTheProjectsVersionWithItsCopyrightAndLicence) {
    for (const char* option : {"--version", "-V"}) {
        const CommandResult version = runWith({option});
        EXPECT_EQ(version.status, 0) << option;
        EXPECT_EQ(version.output,
                  "kmitocet " KMITOCET_VERSION "\n"
                  "Copyright (C) 2026 kmitocet developers\n"
                  "Licence: the MIT licence <https://spdx.org/licenses/MIT.html>.\n"
                  "This is free software: you may use, change and pass it on, with its\n"
                  "copyright and permission notice. It comes with no warranty of any kind.\n")
            << option;
        EXPECT_EQ(version.errors, "") << option;
    }
}

// "--" ends the program's options as it ends a command's: the command
// follows it; alone, it leaves no arguments, and the dialogue runs as it
// does without any.
TEST(CommandLine, TwoDashesEndTheOptionsBeforeTheCommand) {
    const CommandResult plain = runWith({"crystals", "500", "5"});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    const CommandResult ended = runWith({"--", "crystals", "500", "5"});
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_EQ(ended.output, plain.output);
    EXPECT_EQ(ended.errors, "");

    const CommandResult dialogue = runWith({});
    ASSERT_EQ(dialogue.status, 0) << dialogue.errors;
    ASSERT_NE(dialogue.output.find("optimalni kmitocet krystalu"), std::string::npos)
        << dialogue.output;
    const CommandResult alone = runWith({"--"});
    EXPECT_EQ(alone.status, 0) << alone.errors;
    EXPECT_EQ(alone.output, dialogue.output);
    EXPECT_EQ(alone.errors, "");
}

// As GNU tools take them, an option given again takes its last value;
// --crystal, which may be given more than once, adds a row each time.
TEST(CommandLine, ARepeatedOptionTakesItsLastValue) {
    const CommandResult last = runWith({"crystals", "500", "5", "--baud", "9600"});
    ASSERT_EQ(last.status, 0) << last.errors;
    const CommandResult repeated =
        runWith({"crystals", "500", "5", "--baud=300", "--csv", "--baud", "9600", "--csv"});
    const CommandResult csv = runWith({"crystals", "500", "5", "--baud", "9600", "--csv"});
    EXPECT_EQ(repeated.status, 0) << repeated.errors;
    EXPECT_EQ(repeated.output, csv.output);
    EXPECT_NE(repeated.output, last.output);

    const CommandResult added =
        runWith({"crystals", "500", "5", "--crystal", "13.5", "--crystal", "21.5"});
    EXPECT_EQ(added.status, 0) << added.errors;
    for (const char* row : {"\n13.5 ", "\n21.5 "})
        EXPECT_NE(added.output.find(row), std::string::npos) << row << added.output;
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
        // After "--" a command's name, never an option.
        {{"--", "--help"}, "kmitocet: unknown command '--help'" + hint},
        {{"--", "--", "crystals"}, "kmitocet: unknown command '--'" + hint},
        {{"--", "500", "5"}, "kmitocet: unknown command '500'" + hint},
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

// A reader that went away is no failure: `kmitocet --help | true` ends
// quietly with status 0, as the dialogue does.
TEST(CommandLine, HelpAndVersionIntoAClosedPipeEndQuietly) {
    for (const char* option : {"--help", "--version"}) {
        e2e::TempDir dir;
        const int closed = runIntoAClosedPipe({option}, dir.file("err"));
        EXPECT_TRUE(WIFEXITED(closed) && WEXITSTATUS(closed) == 0) << option << ": " << closed;
        EXPECT_EQ(dir.read("err"), "") << option;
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

// The picture on standard output: by "-", or by a name of standard output
// itself (as /dev/stdout is), which is then written where it stands, here
// appended to.
TEST(CommandLine, ThePictureGoesToStandardOutputByDashOrByItsName) {
    e2e::TempDir dir;
    const CommandResult file = runWith({"curve", "500", "5", "--svg", dir.file("c.svg")});
    ASSERT_EQ(file.status, 0) << file.errors;
    const std::optional<std::string> picture = dir.read("c.svg");
    ASSERT_TRUE(picture.has_value());
    const CommandResult dash = runWith({"curve", "500", "5", "--svg", "-"});
    EXPECT_EQ(dash.status, 0) << dash.errors;
    EXPECT_EQ(dash.output, *picture);

    // A private link as /dev/stdout is one: a program that replaced what
    // stands at the path would replace only this link.
    dir.write("log", "before\n");
    ASSERT_EQ(::symlink("/proc/self/fd/1", dir.file("stdout").c_str()), 0);
    const CommandResult named = e2e::runCommand({"sh", "-c",
                                                 shellQuoted(program) + " curve 500 5 --svg " +
                                                     shellQuoted(dir.file("stdout")) + " >>" +
                                                     shellQuoted(dir.file("log"))});
    EXPECT_EQ(named.status, 0) << named.errors;
    EXPECT_EQ(dir.read("log"), "before\n" + *picture);
    EXPECT_EQ(named.errors, "");
}

struct StoppedWrite {
    bool stopped = false;               // it stopped at the write's end
    std::vector<std::string> whileHeld; // the folder's names then
    int status = -1;                    // the wait status at the end
};

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `curve --svg PATH` until it has written its temporary file whole and
// stopped itself, then sends `signal` and lets it go on.
StoppedWrite signalDuringTheWrite(const std::string& path, int signal, bool ignoredFromStart) {
    const std::string folder = path.substr(0, path.rfind('/'));
    StoppedWrite run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("LD_PRELOAD", KMITOCET_STOP_AT_FSYNC, 1);
        // A sanitizer's run time would insist on being loaded first.
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        const struct rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (ignoredFromStart)
            ::signal(signal, SIG_IGN);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "curve", "500", "5", "--svg", path.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child < 0)
        return run;
    int status = 0;
    if (::waitpid(child, &status, WUNTRACED) != child)
        return run;
    run.stopped = WIFSTOPPED(status);
    if (run.stopped) {
        run.whileHeld = namesIn(folder);
        ::kill(child, signal);
        ::kill(child, SIGCONT);
        if (::waitpid(child, &status, 0) != child)
            return run;
    }
    run.status = status;
    return run;
}

// No temporary file outlives the run, whichever signal ends it while it
// exists; one ignored from the start lets the picture take its place.
TEST(CommandLine, ASignalDuringTheWriteLeavesTheOldFileAndNoOther) {
    if (KMITOCET_UNDER_EMULATOR)
        GTEST_SKIP() << "the emulator does not preload a library into the program";
    // SIGPIPE is not among them: the commands ignore it, to see a closed
    // pipe as a failed write.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGXCPU}) {
        SCOPED_TRACE(strsignal(signal));
        e2e::TempDir dir;
        dir.write("pic.svg", "old");
        const StoppedWrite run = signalDuringTheWrite(dir.file("pic.svg"), signal, false);
        ASSERT_TRUE(run.stopped) << "the program did not stop at its fsync: " << run.status;
        ASSERT_EQ(run.whileHeld.size(), 2u) << "no temporary file beside the old one";
        EXPECT_EQ(run.whileHeld[1].rfind("pic.svg.", 0), 0u) << run.whileHeld[1];
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal) << run.status;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"pic.svg"});
        EXPECT_EQ(dir.read("pic.svg"), "old");
    }
    e2e::TempDir dir;
    dir.write("pic.svg", "old");
    const StoppedWrite ignored = signalDuringTheWrite(dir.file("pic.svg"), SIGHUP, true);
    ASSERT_TRUE(ignored.stopped);
    EXPECT_TRUE(WIFEXITED(ignored.status) && WEXITSTATUS(ignored.status) == 0) << ignored.status;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"pic.svg"});
    EXPECT_EQ(dir.read("pic.svg")->rfind("<?xml", 0), 0u);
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
