// The frequency search as the dialogue runs it: its trace lines, its faults
// reported by the frame, and what the dialogue makes of each outcome.
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The output goes away once a run has written far more than any search
// that ends: a search that never ends then fails its test instead of
// filling the memory.
TranscriptRun boundedTranscript(std::string_view input) {
    return runTranscript(input, 4 << 20);
}

constexpr std::string_view voltagePrompt = "zadej napajeci napeti (3 nebo 5V)                    ";

// What follows the entry of the voltage, from the first trace line on.
std::string afterVoltage(const TranscriptRun& run, std::string_view voltage) {
    const std::string entry = std::string(voltagePrompt) + std::string(voltage) + "\n";
    const auto at = run.text.find(entry);
    if (at == std::string::npos)
        return "no voltage entry in: " + run.text.substr(0, 2000);
    return run.text.substr(at + entry.size());
}

std::string traceLine(std::string_view frequency, std::string_view current) {
    return placed({{1, " f "}, {15, frequency}, {29, " I "}, {43, current}}) + "\n";
}

// A frequency of 13 characters fills its zone, so the rest moves one zone on.
std::string longTraceLine(std::string_view frequency, std::string_view current) {
    return placed({{1, " f "}, {15, frequency}, {43, " I "}, {57, current}}) + "\n";
}

long count(const std::string& text, std::string_view what) {
    long found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

const std::string menu = "optimalni kmitocet je vetsi nez 24 MHz, nelze najit minimum spotreby\n"
                         "konec      (0)\n"
                         "pokracovat (1)\n"
                         "znovu      (2)";

const std::string speedEntry =
    "\n\n\n\n\n"
    "zadej pozadovanou prumernou vypocetni rychlost procesoru v strojovych\n"
    "cyklech / milisec. (odpovida frekvenci krystalu/12 v KHz)    ";

TEST(SearchInDialogue, TraceLinesShowFrequencyAndCurrentInTheirZones) {
    const std::string text = afterVoltage(boundedTranscript("500\n5\n12\n1\n"), "5");
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              traceLine(" 6 ", " 8.58 ") + traceLine(" 6.03 ", " 8.559119 "));
    EXPECT_EQ(count(text, " f "), 210);
}

TEST(SearchInDialogue, FaultsAreReportedAtTheSearchsPositions) {
    const TranscriptRun zero = boundedTranscript("0\n5\n");
    EXPECT_EQ(zero.outcome.kind, Outcome::Kind::RunError);
    EXPECT_EQ(zero.outcome.status, 11);
    EXPECT_EQ(afterVoltage(zero, "5"), "\nError 11 at pgm-ctr: 991");

    const TranscriptRun negative = boundedTranscript("-1\n3\n");
    EXPECT_EQ(negative.outcome.kind, Outcome::Kind::RunError);
    EXPECT_EQ(negative.outcome.status, 6);
    const std::string text = afterVoltage(negative, "3");
    EXPECT_EQ(count(text, "\n"), 18676 + 1);
    EXPECT_EQ(count(text, " f "), 18676);
    const auto lastLine = text.rfind(" f ");
    EXPECT_EQ(text.substr(lastLine, 27), placed({{1, " f "}, {15, "-3.39114E+38 "}}));
    EXPECT_EQ(text.substr(text.rfind('\n')), "\nError 6 at pgm-ctr: 1372");
}

// A subnormal full-load frequency that one step cannot move: one trace line,
// then the menu for a search without a minimum, and each of its answers.
TEST(SearchInDialogue, ASearchThatCannotMoveEndsAtTheOutOfRangeMenu) {
    const std::string report =
        "\n\n\n"
        "kmitocet odpovidajici zadane rychlosti     1.681558E-44 \n"
        " [ MHz ]\n"
        "optimalni kmitocet krystalu                1.681558E-44 \n"
        " [ MHz ]\n" +
        placed({{1, "spotreba                      "}, {43, " 1.9 "}, {57, " [ mA ]"}}) + "\n" +
        placed({{1, "vyuziti vypocetni rychlosti   "}, {43, " 100 "}, {57, "  [ % ]"}}) +
        "\n\n\n"
        "Vypocitany optimalni kmitocet krystalu nemusi v dane aplikaci \n"
        "vyhovovat. Proto je mozne zkontrolovat spotrebu pri jinem kmitoctu.\n"
        "\n"
        "zadej zvoleny kmitocet [MHz]   ";
    struct Case {
        const char* input;
        const char* voltage;
        Outcome::Kind end;
        std::string shown;
    };
    const Case cases[] = {
        {"1E-42\n5\n0\n", "5", Outcome::Kind::Normal,
         longTraceLine(" 1.681558E-44 ", " 6 ") + menu + "0\n"},
        {"-1E-42\n5\n2\n", "5", Outcome::Kind::EndOfInput,
         longTraceLine("-1.681558E-44 ", " 6 ") + menu + "2\n" + speedEntry + "\n"},
        {"1E-42\n3\n1\n", "3", Outcome::Kind::EndOfInput,
         longTraceLine(" 1.681558E-44 ", " 1.9 ") + menu + "1\n" + report + "\n"},
        {"-1.19E-41\n5\n0\n", "5", Outcome::Kind::Normal,
         longTraceLine("-1.345247E-43 ", " 6 ") + menu + "0\n"},
    };
    for (const Case& c : cases) {
        const TranscriptRun run = boundedTranscript(c.input);
        EXPECT_EQ(run.outcome.kind, c.end) << c.input;
        EXPECT_EQ(run.outcome.status, 0) << c.input;
        EXPECT_EQ(afterVoltage(run, c.voltage), c.shown) << c.input;
    }
}

} // namespace
