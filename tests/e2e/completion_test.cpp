// The bash completion (completion/kmitocet.bash) as bash runs it at a Tab:
// bash-completion's functions loaded, the completion's file sourced, the
// line split into words as bash splits it, the function registered for
// kmitocet called, and its answers read. The built program is the
// `kmitocet` on PATH, whose help the completion reads.

#include "e2e/tmux_session.h"

#include "commands/command_design.h"
#include "commands/command_options.h"
#include "commands/crystals_command.h"
#include "commands/curve_command.h"
#include "model/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string bashCompletion = "/usr/share/bash-completion/bash_completion";

// $1 a folder with the program in bin/ and the files to offer in work/,
// where it runs; $2 the completion's
// file; $3 the line up to the cursor. COMP_WORDS breaks at "=" as bash's
// default COMP_WORDBREAKS does: "--svg=a" is "--svg", "=", "a".
const char* const driver = R"(
cd "$1/work" && PATH=$1/bin:$PATH || exit 1
. /usr/share/bash-completion/bash_completion || exit 1
. "$2" || exit 1
COMP_LINE=$3
COMP_POINT=${#COMP_LINE}
COMP_WORDS=()
read -ra parts <<<"$COMP_LINE"
for part in "${parts[@]}"; do
    while [[ $part == *=* ]]; do
        [[ -n ${part%%=*} ]] && COMP_WORDS+=("${part%%=*}")
        COMP_WORDS+=("=")
        part=${part#*=}
    done
    [[ -n $part ]] && COMP_WORDS+=("$part")
done
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
registered=$(complete -p kmitocet) || exit 1
[[ $registered =~ -F\ ([^ ]+) ]] || exit 1
"${BASH_REMATCH[1]}" kmitocet "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

using Words = std::set<std::string>;

Words commandNames() {
    return {std::string(crystalsCommand.name), std::string(curveCommand.name)};
}

// Every name an option of the table, or the help, is given by.
Words optionNames(TableView<Option> options) {
    Words names{std::string(helpOption.name), std::string(helpOption.shortName)};
    for (const Option& option : options) {
        names.insert(std::string(option.name));
        if (!option.shortName.empty())
            names.insert(std::string(option.shortName));
    }
    return names;
}

// The supply voltages as the design table has them, written as a user
// types them: "3", "5".
Words designVoltages() {
    Words voltages;
    for (const design::SupplyLine& line : design::supplyLines) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(line.volts));
        voltages.insert(text);
    }
    return voltages;
}

class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::onPath("bash") || ::access(bashCompletion.c_str(), R_OK) != 0)
            GTEST_SKIP() << "bash or bash-completion (" << bashCompletion << ") is not installed";
        for (const char* folder : {"bin", "work", "work/pics"})
            ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0) << folder;
        ASSERT_EQ(::symlink(KMITOCET_BINARY, dir.file("bin/kmitocet").c_str()), 0);
        dir.write("work/a.svg", "");
    }

    // What a Tab offers at the end of `line`.
    Words complete(const std::string& line) const {
        const e2e::CommandResult run =
            e2e::runCommand({"bash", "--norc", "--noprofile", "-c", driver, "bash", dir.path(),
                             KMITOCET_COMPLETION, line});
        EXPECT_EQ(run.status, 0) << line << "\n" << run.errors;
        EXPECT_EQ(run.errors, "") << line;
        Words offered;
        std::istringstream lines(run.output);
        for (std::string word; std::getline(lines, word);)
            if (!word.empty())
                offered.insert(word);
        return offered;
    }

    e2e::TempDir dir;
};

TEST_F(Completion, CompletesTheCommandsTheirOperandsAndTheValues) {
    const Words commands = commandNames();
    const Words voltages = designVoltages();
    const Words files{"a.svg", "pics"};
    const Words none;
    struct Case {
        std::string line;
        Words offered;
    };
    const std::vector<Case> cases{
        {"kmitocet ", commands},
        {"kmitocet cu", {"curve"}},
        {"kmitocet -",
         {std::string(helpOption.shortName), std::string(helpOption.name),
          std::string(versionOption.shortName), std::string(versionOption.name)}},
        {"kmitocet -- ", commands},
        {"kmitocet -- -", none},
        {"kmitocet --help ", none},
        {"kmitocet bogus ", none},
        // SPEED has no values to offer, VOLTAGE the design's.
        {"kmitocet crystals ", none},
        {"kmitocet crystals 500 ", voltages},
        {"kmitocet crystals 500 5 ", none},
        {"kmitocet -- curve 500 ", voltages},
        // Options and their values are not operands; a negative number is.
        {"kmitocet crystals --baud 9600 500 ", voltages},
        {"kmitocet crystals --baud=9600 500 ", voltages},
        {"kmitocet crystals --csv 500 ", voltages},
        {"kmitocet crystals -5 ", voltages},
        {"kmitocet crystals -INF ", voltages},
        {"kmitocet crystals -- 500 ", voltages},
        {"kmitocet crystals 500 -- -", none},
        {"kmitocet crystals 500 5 --baud ", none},
        {"kmitocet crystals 500 5 --baud=", none},
        // A file's name for an option whose value is one.
        {"kmitocet curve 500 5 --svg ", files},
        {"kmitocet curve 500 5 --svg=", files},
        {"kmitocet curve --svg=a", {"a.svg"}},
        {"kmitocet curve --svg a.svg 500 ", voltages},
    };
    for (const Case& c : cases)
        EXPECT_EQ(complete(c.line), c.offered) << "'" << c.line << "'";
}

// The options offered are the command's table, whatever it holds now: an
// option added to it completes without a change to the completion.
TEST_F(Completion, OffersEveryOptionOfEachCommandsTable) {
    for (const Command* command : {&crystalsCommand, &curveCommand}) {
        const std::string name(command->name);
        const Words options = optionNames(command->options);
        EXPECT_EQ(complete("kmitocet " + name + " 500 5 -"), options) << name;
        Words longOnes;
        for (const std::string& option : options)
            if (option.rfind("--", 0) == 0)
                longOnes.insert(option);
        EXPECT_EQ(complete("kmitocet " + name + " --"), longOnes) << name;
    }
}

// The voltages offered are those a command takes, one for each supply line
// of the design.
TEST_F(Completion, TheVoltagesAreTheDesignTables) {
    const Words voltages = complete("kmitocet crystals 500 ");
    EXPECT_EQ(voltages, designVoltages());
    std::set<const design::SupplyLine*> lines;
    for (const std::string& voltage : voltages) {
        const DesignPoint point = readDesignPoint("500", voltage);
        lines.insert(design::supplyLineAt(point.voltage));
    }
    lines.erase(nullptr);
    EXPECT_EQ(lines.size(), design::supplyLineCount);
}

} // namespace
