#pragma once

#include <ostream>
#include <string_view>
#include <vector>

inline constexpr std::string_view crystalsUsage =
    "kmitocet crystals SPEED VOLTAGE [--battery MAH] [--csv]";

// `kmitocet crystals`: the search's result and the standard crystals above
// full load, each as the dialogue shows it when chosen. `arguments` are
// those after the word "crystals". Returns the exit status (see
// runCommand).
int runCrystals(const std::vector<std::string_view>& arguments, std::ostream& out,
                std::ostream& err);
