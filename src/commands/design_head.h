#pragma once

#include "commands/searched_design.h"

#include <string>
#include <vector>

// The search's result, line by line, as the dialogue reports it after the
// search: the full-load frequency, the probe it stopped at, the least
// current and the utilisation there. When no minimum was found, these are
// what the dialogue's "continue" answer reports, and a last line says why.
std::vector<std::string> designHead(const SearchedDesign& design);
