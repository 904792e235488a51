#pragma once

#include <array>
#include <cstddef>

// Positions: the number the run-time error report prints after
// "at pgm-ctr:" to say where the run stopped. Every check point (after a
// store or a decision) and every print statement with a number item has its
// own, so no two may be the same (a test checks it). The eight at which a
// fault can actually be met are fixed, since users read them in the report:
// 291 and 807 (an entered speed or voltage beyond the single range), 991
// (a speed of 0: zero divided by zero), 1372 (a negative speed's probe past
// the single range), 1442, 1796 and 2329 (the menu answer, the chosen
// frequency and the closing answer beyond the single range), and 1880 (a
// chosen frequency of 0 after a negative speed so small that its search
// stops at once: the full load is negative, so 0 is not refused as below
// it, and the share of time is divided by 0). The others are only ordered
// by where they stand in the dialogue.
namespace positions {

// A supply line's positions come from its index in the model's table of
// supplies (model/design.h), which this layer does not see: each block of
// them is a function of the table's length, and its caller gives it.

namespace dialogue {
inline constexpr int countReset = 68;
inline constexpr int speed = 291;
inline constexpr int speedAccepted = 318;
inline constexpr int fullUseLine = 612;
inline constexpr int voltage = 807;
// The decision that the entry is not a supply line's voltage, one a line
// in the table's order.
constexpr int voltageIsNot(std::size_t line) {
    return 833 + 25 * static_cast<int>(line);
}
inline constexpr int cyclesPerMicrosecond = 884;
inline constexpr int traceLine = 1180;
inline constexpr int repeat = 2329;
inline constexpr int repeatChosen = 2355;
} // namespace dialogue

// A supply line's two in the supply-current model: the decision whether
// the supply is its voltage, and the store of its current.
struct SupplyLinePositions {
    int isThisVoltage;
    int current;
};

// The supply-current model's, once for each of its two callers: the
// utilisation's store, then a line's two for each line of the model's
// table, in the table's order.
template <std::size_t Lines> struct ModelPositions {
    int utilisation;
    std::array<SupplyLinePositions, Lines> lines;
};

// A caller's block from its utilisation's position: each line's decision
// and store stand a stride of their own after the line before's.
template <std::size_t Lines> constexpr ModelPositions<Lines> modelPositions(int utilisation) {
    constexpr int firstDecision = 12;
    constexpr int firstStore = 60;
    constexpr int decisionStride = 94;
    constexpr int storeStride = 97;
    ModelPositions<Lines> at{utilisation, {}};
    for (std::size_t i = 0; i < Lines; ++i) {
        const int line = static_cast<int>(i);
        at.lines[i] = {utilisation + firstDecision + decisionStride * line,
                       utilisation + firstStore + storeStride * line};
    }
    return at;
}

namespace search {
inline constexpr int fullLoad = 905;
inline constexpr int fullLoadCopy = 912;
inline constexpr int lowestStart = 918;
template <std::size_t Lines>
inline constexpr ModelPositions<Lines> model = modelPositions<Lines>(991);
inline constexpr int currentRose = 1236;
inline constexpr int aboveMaximum = 1262;
inline constexpr int lowestCurrent = 1315;
inline constexpr int nextProbe = 1372;
inline constexpr int probeUnmoved = 1398;
} // namespace search

namespace menu {
inline constexpr int choice = 1442;
inline constexpr int choiceIsEnd = 1466;
inline constexpr int choiceIsAgain = 1490;
} // namespace menu

namespace report {
inline constexpr int fullLoadLine = 1530;
inline constexpr int optimumLine = 1552;
inline constexpr int currentLine = 1574;
inline constexpr int utilisationLine = 1596;
} // namespace report

namespace check {
inline constexpr int chosen = 1796;
inline constexpr int aboveMaximum = 1820;
inline constexpr int aboveFullLoad = 1845;
template <std::size_t Lines>
inline constexpr ModelPositions<Lines> model = modelPositions<Lines>(1880);
inline constexpr int currentLine = 2080;
inline constexpr int utilisationLine = 2121;
inline constexpr int ratioLine = 2165;
} // namespace check

namespace refusal {
inline constexpr int count = 2390;
inline constexpr std::array<int, 4> countIs{2412, 2436, 2460, 2484};
inline constexpr int countAboveFour = 2508;
inline constexpr int frequencyLine = 2545;
} // namespace refusal

template <std::size_t... Sizes>
constexpr std::array<int, (Sizes + ...)> joined(const std::array<int, Sizes>&... parts) {
    std::array<int, (Sizes + ...)> all{};
    std::size_t next = 0;
    const auto append = [&](const auto& part) {
        for (const int position : part)
            all[next++] = position;
    };
    (append(parts), ...);
    return all;
}

template <std::size_t Lines>
constexpr std::array<int, 1 + 2 * Lines> flattened(const ModelPositions<Lines>& model) {
    std::array<int, 1 + 2 * Lines> all{model.utilisation};
    for (std::size_t i = 0; i < Lines; ++i) {
        all[1 + 2 * i] = model.lines[i].isThisVoltage;
        all[2 + 2 * i] = model.lines[i].current;
    }
    return all;
}

template <std::size_t Lines> constexpr std::array<int, Lines> voltageDecisions() {
    std::array<int, Lines> all{};
    for (std::size_t i = 0; i < Lines; ++i)
        all[i] = dialogue::voltageIsNot(i);
    return all;
}

// Every position above for a table of `Lines` supply lines, for the test
// that no two are the same; a supply line's come in with its caller's.
template <std::size_t Lines> constexpr auto all() {
    return joined(
        std::array{
            dialogue::countReset,  dialogue::speed,         dialogue::speedAccepted,
            dialogue::fullUseLine, dialogue::voltage,       dialogue::cyclesPerMicrosecond,
            dialogue::traceLine,   dialogue::repeat,        dialogue::repeatChosen,
            search::fullLoad,      search::fullLoadCopy,    search::lowestStart,
            search::currentRose,   search::aboveMaximum,    search::lowestCurrent,
            search::nextProbe,     search::probeUnmoved,    menu::choice,
            menu::choiceIsEnd,     menu::choiceIsAgain,     report::fullLoadLine,
            report::optimumLine,   report::currentLine,     report::utilisationLine,
            check::chosen,         check::aboveMaximum,     check::aboveFullLoad,
            check::currentLine,    check::utilisationLine,  check::ratioLine,
            refusal::count,        refusal::countAboveFour, refusal::frequencyLine,
        },
        voltageDecisions<Lines>(), flattened(search::model<Lines>), flattened(check::model<Lines>),
        refusal::countIs);
}

} // namespace positions
