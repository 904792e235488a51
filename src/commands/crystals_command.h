#pragma once

#include "commands/command_design.h"
#include "commands/command_options.h"
#include "commands/crystal_choice.h"

#include <string>

// `kmitocet crystals SPEED VOLTAGE`: the search's result, the standard
// crystals above full load, each as the dialogue shows it when chosen, and
// the crystal to buy; its row of the program's table of commands.
extern const Command crystalsCommand;

// The crystals report: the search's result, what was asked, then a row a
// crystal and the two chosen. Every figure of the model is printed as the
// dialogue prints it.
struct CrystalsReport {
    SearchedDesign design;
    CrystalChoice choice;
};

// How the text is laid out: tables that fit a terminal's 80 columns, one
// for what ranks the crystals and one for each thing asked; or one line a
// crystal, as wide as it takes.
enum class TextLayout { tables, wide };

// The report for a person to read (crystals_text.cpp).
std::string crystalsText(const CrystalsReport& report, TextLayout layout = TextLayout::tables);

// The rows as CSV: one header line, then one line a crystal, and nothing
// else, so a spreadsheet takes every line as a record (crystals_csv.cpp).
std::string crystalsCsv(const CrystalsReport& report);
