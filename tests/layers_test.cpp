// The folders of src/ are layers: each includes only from those below it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// What each layer may include besides itself.
const std::map<std::string, std::set<std::string>> allowed{
    {"runtime", {}},
    {"console", {"runtime"}},
    {"model", {"runtime"}},
    {"dialogue", {"runtime", "console", "model"}},
    {"commands", {"runtime", "console", "model"}},
    {"host", {"runtime", "console", "model", "dialogue", "commands"}},
};

TEST(Layers, EachFolderIncludesOnlyTheLayersBelowIt) {
    const fs::path source = fs::path(KMITOCET_SOURCE_DIR) / "src";
    const std::regex include(R"re(^\s*#\s*include\s*"([^/"]+)/)re");
    std::set<std::string> folders;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        const std::string folder = fs::relative(entry.path(), source).begin()->string();
        folders.insert(folder);
        ASSERT_EQ(allowed.count(folder), 1u) << "a folder the layers do not name: " << folder;
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, include) || match[1] == folder)
                continue;
            EXPECT_EQ(allowed.at(folder).count(match[1]), 1u)
                << entry.path().string() << " includes from " << match[1] << ": " << line;
        }
    }
    EXPECT_EQ(folders.size(), allowed.size());
}

// The operators that record no fault are the runtime's own; above it a
// formula is written with the operations that record them. A using-directive
// would bring the operators back, so no file above names their namespace.
TEST(Layers, OnlyTheRuntimeReachesTheOperatorsThatRecordNoFault) {
    const fs::path source = fs::path(KMITOCET_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file() || *fs::relative(entry.path(), source).begin() == "runtime")
            continue;
        std::ifstream file(entry.path());
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(text.find("runtime_only"), std::string::npos) << entry.path().string();
    }
}

} // namespace
