#pragma once

// The figures the dialogue prints, read off its transcript, for comparing
// with what the commands print.

#include "support/scripted_run.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> wordsOf(std::string_view line) {
    std::istringstream stream{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The word at `index` of the first line from `from` on that starts with
// `start` and not with `unless`; "" when there is none.
inline std::string wordOfLine(const std::vector<std::string>& lines, std::string_view start,
                              std::size_t index, std::size_t from = 0,
                              std::string_view unless = "\n") {
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.substr(0, start.size()) != start || line.substr(0, unless.size()) == unless)
            continue;
        const std::vector<std::string> words = wordsOf(line);
        return index < words.size() ? words[index] : "";
    }
    return "";
}

// The report after the search and the check of one chosen frequency.
struct DialogueFigures {
    std::string fullLoad, optimum, leastCurrent, utilisation;
    std::string chosenCurrent, chosenUtilisation, chosenRatio;
};

// `entries` runs the dialogue to the chosen-frequency check and through it.
inline DialogueFigures dialogueFigures(const std::string& entries) {
    const std::vector<std::string> lines = linesOf(runTranscript(entries + "1\n").text);
    std::size_t report = 0;
    while (report < lines.size() && lines[report].rfind("kmitocet odpovidajici", 0) != 0)
        ++report;
    std::size_t check = report;
    while (check < lines.size() && lines[check].rfind("zadej zvoleny kmitocet", 0) != 0)
        ++check;
    return {wordOfLine(lines, "kmitocet odpovidajici", 4, report),
            wordOfLine(lines, "optimalni kmitocet krystalu", 3, report),
            wordOfLine(lines, "spotreba ", 1, report, "spotreba je"),
            wordOfLine(lines, "vyuziti vypocetni rychlosti", 3, report),
            wordOfLine(lines, "spotreba je", 2, check),
            wordOfLine(lines, "vyuziti vypocetni rychlosti", 3, check),
            wordOfLine(lines, "spotreba vzrostla", 2, check)};
}
