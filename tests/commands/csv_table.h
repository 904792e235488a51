#pragma once

#include "commands/dialogue_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// A command's CSV as the tests read it, by column name.

inline std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

// The CSV read strictly: one header line, then a row a line, every row of
// the header's fields; a comment line or a ragged row fails the test.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    // The field named `column` of row `row`.
    std::string at(std::size_t row, std::string_view column) const {
        const auto found = std::find(header.begin(), header.end(), column);
        if (found == header.end())
            return "no column " + std::string(column);
        return rows.at(row).at(static_cast<std::size_t>(found - header.begin()));
    }
    // The row of a crystal, by its frequency as printed.
    std::size_t rowOf(std::string_view crystal) const {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].front() == crystal)
                return i;
        ADD_FAILURE() << "no row " << crystal;
        return 0;
    }
};

inline Csv csvOf(const std::string& text) {
    Csv csv;
    const std::vector<std::string> lines = linesOf(text);
    EXPECT_FALSE(lines.empty());
    if (lines.empty())
        return csv;
    csv.header = fieldsOf(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        csv.rows.push_back(fieldsOf(lines[i]));
        EXPECT_EQ(csv.rows.back().size(), csv.header.size()) << lines[i];
    }
    return csv;
}
