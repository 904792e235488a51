#pragma once

#include "commands/command_design.h"
#include "commands/crystal_rows.h"

#include <optional>
#include <string>
#include <vector>

// The crystals report: the search's result, then a row a crystal. Every
// figure is printed as the dialogue prints it.
struct CrystalsReport {
    SearchedDesign design;
    std::vector<CrystalRow> rows;
    std::optional<SingleReal> batteryCapacity; // mAh, when asked
};

// A plain-text table, for a person to read.
std::string crystalsText(const CrystalsReport& report);
// The same rows as CSV with a header line; the head as "#" comment lines.
std::string crystalsCsv(const CrystalsReport& report);
