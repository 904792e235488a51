#include "model/frequency_search.h"

#include "app/print_statement.h"
#include "frame/real_arithmetic.h"
#include "model/supply_current_model.h"

namespace {

namespace at {
constexpr int fullLoad = 905;
constexpr int fullLoadCopy = 912;
constexpr int lowestStart = 918;
constexpr SupplyCurrentModel::CheckPoints model{991, 1003, 1051, 1097, 1148};
constexpr int traceLine = 1180;
constexpr int currentRose = 1236;
constexpr int aboveMaximum = 1262;
constexpr int lowestCurrent = 1315;
constexpr int nextProbe = 1372;
} // namespace at

constexpr float stepFactor = 1.005f;

} // namespace

SearchOutcome FrequencySearch::run(DialogueContext& context) {
    DialogueState& s = context.state;
    ProgramFrame& frame = context.frame;

    frame.store(s.probeFrequency, multiply(12, s.cyclesPerMicrosecond), at::fullLoad);
    frame.store(s.fullLoadFrequency, s.probeFrequency, at::fullLoadCopy);
    frame.store(s.lowestCurrent, 100, at::lowestStart);
    for (;;) {
        SupplyCurrentModel::evaluate(s, frame, s.probeFrequency, at::model);
        PrintStatement(context.screen, frame, at::traceLine)
            .text(" f ")
            .zone()
            .number(s.probeFrequency)
            .zone()
            .text(" I ")
            .zone()
            .number(s.averageCurrent)
            .end();
        // A rise counts even above 24 MHz, so it is tested first.
        if (frame.decide(s.averageCurrent > s.lowestCurrent, at::currentRose))
            return SearchOutcome::MinimumFound;
        if (frame.decide(s.probeFrequency > 24, at::aboveMaximum))
            return SearchOutcome::AboveMaximumFrequency;
        frame.store(s.lowestCurrent, s.averageCurrent, at::lowestCurrent);
        frame.store(s.probeFrequency, multiply(stepFactor, s.probeFrequency), at::nextProbe);
    }
}
