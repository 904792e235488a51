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

// Arithmetic that records no fault is the runtime's own: the software
// arithmetic on fields, and the parts of ExtendedReal through which a value
// arises with no fault recorded (made from fields, the unit's own values,
// the software path, the operations rounded once). The compiler refuses
// the private ones above the runtime; a friend granted to a file there
// would let it through, so no file above names any of them.
TEST(Layers, OnlyTheRuntimeNamesArithmeticThatRecordsNoFault) {
    const std::regex names[] = {
        std::regex(R"(\bsoftware_extended\b)"),
        std::regex(R"(\bfromBits\b)"),
        std::regex(R"(\bfromNative\b)"),
        std::regex(R"(\bnative\(\))"),
        std::regex(R"(\bSoftwarePath\b)"),
        std::regex(R"(\bExtendedReal::(sum|difference|product|quotient)\b)"),
    };
    const fs::path source = fs::path(KMITOCET_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file() || *fs::relative(entry.path(), source).begin() == "runtime")
            continue;
        std::ifstream file(entry.path());
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        for (const std::regex& name : names) {
            std::smatch match;
            EXPECT_FALSE(std::regex_search(text, match, name))
                << entry.path().string() << " names " << match.str();
        }
    }
}

} // namespace
