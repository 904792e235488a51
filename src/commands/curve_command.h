#pragma once

#include <ostream>
#include <string_view>
#include <vector>

inline constexpr std::string_view curveUsage = "kmitocet curve SPEED VOLTAGE [--svg FILE]";

// `kmitocet curve`: the current on the search's grid up to the first probe
// above 24 MHz, as CSV on `out`, or with --svg as a picture written to FILE
// instead ("-" or standard output's own name: on `out`). `arguments` are those after the word
// "curve". Returns the exit status (see runCommand).
int runCurve(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& err);
