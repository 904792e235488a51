// The README's examples of the crystals command are its own output: each
// fenced block that opens with "$ kmitocet crystals ..." is run, through
// the pipe it shows, and must print the rest of the block.
#include "commands/crystals_command.h"

#include "commands/command_run.h"
#include "commands/dialogue_figures.h"
#include "commands/temporary_folder.h"
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Example {
    std::string command; // after "$ "
    std::string output;
};

constexpr std::string_view prompt = "$ kmitocet crystals ";

// The fenced blocks that open with the prompt.
std::vector<Example> examplesOf(const std::string& readme) {
    std::vector<Example> examples;
    const std::vector<std::string> lines = linesOf(readme);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "```" || i + 1 >= lines.size() || lines[i + 1].rfind(prompt, 0) != 0)
            continue;
        Example example{lines[i + 1].substr(2), ""};
        for (i += 2; i < lines.size() && lines[i] != "```"; ++i)
            example.output += lines[i] + '\n';
        examples.push_back(example);
    }
    return examples;
}

// The command's words up to a pipe, and the pipe's shell text after it.
struct Pipeline {
    std::vector<std::string> words;
    std::string rest;
};

Pipeline pipelineOf(const std::string& command) {
    const std::size_t bar = command.find(" | ");
    Pipeline pipeline{wordsOf(command.substr(0, bar)),
                      bar == std::string::npos ? "" : command.substr(bar + 3)};
    return pipeline;
}

// `text` through the shell's pipeline.
std::string through(const std::string& text, const std::string& pipeline) {
    const TemporaryFolder folder;
    std::ofstream(folder.file("out")) << text;
    std::ofstream(folder.file("pipe.sh")) << pipeline << '\n';
    const std::string shell = "sh '" + folder.file("pipe.sh") + "' < '" + folder.file("out") + "'";
    FILE* pipe = ::popen(shell.c_str(), "r");
    if (!pipe)
        return "no shell";
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

TEST(ReadmeExamples, EachCrystalsExampleIsTheProgramsOutput) {
    const std::string readme = contentsOf(std::string(KMITOCET_SOURCE_DIR) + "/README.md");
    ASSERT_FALSE(readme.empty());
    const std::vector<Example> examples = examplesOf(readme);
    ASSERT_FALSE(examples.empty());
    for (const Example& example : examples) {
        SCOPED_TRACE(example.command);
        const Pipeline pipeline = pipelineOf(example.command);
        // "kmitocet crystals" and the command's arguments.
        ASSERT_GE(pipeline.words.size(), 2u);
        ASSERT_EQ(example.command.substr(0, example.command.find(" | ")).find_first_of("'\"\\"),
                  std::string::npos)
            << "the command's own words are taken as they stand";
        const std::vector<std::string_view> arguments(pipeline.words.begin() + 2,
                                                      pipeline.words.end());
        const CommandRun run = runCommandLine(crystalsCommand, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(pipeline.rest.empty() ? run.out : through(run.out, pipeline.rest),
                  example.output);
    }
    // No example of the command stands outside such a block, unchecked.
    std::size_t prompts = 0;
    for (const std::string& line : linesOf(readme))
        if (line.find(prompt) != std::string::npos)
            ++prompts;
    EXPECT_EQ(prompts, examples.size());
}

} // namespace
