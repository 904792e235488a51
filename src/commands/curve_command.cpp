/*
 * Runs the frequency search for one speed and voltage, keeps a point for each probe, and carries
 * the same stepping on past the search's end. The command then turns the points into CSV text, or
 * chooses crystals for the same design and draws both as SVG. One set of check points serves the
 * search, the steps beyond it and the crystal choice.
 */
#include "commands/curve_command.h"

#include "commands/command_runner.h"
#include "commands/crystal_choice.h"
#include "commands/curve_svg.h"
#include "commands/output_file.h"
#include "model/design.h"
#include "model/frequency_search.h"
#include "model/supply_current_model.h"
#include "runtime/positions.h"
#include "runtime/real_arithmetic.h"

#include <string>

// ---- The current on the search's grid ---------------------------------------

namespace {

namespace at = positions::search;

// Reads the utilisation off the state the probes are made on, where the
// model has just stored it.
class CurveRecorder final : public ProbeObserver {
public:
    CurveRecorder(const ModelState& state, std::vector<CurvePoint>& points)
        : state_(state), points_(points) {}

    void probed(SingleReal frequency, SingleReal current) override {
        points_.push_back({frequency, state_.utilisation, current});
    }

private:
    // Held by reference: it must be the very state being evaluated, since a copy would give each
    // point a stale utilisation. Both referents must outlive the recorder.
    const ModelState& state_;
    std::vector<CurvePoint>& points_;
};

} // namespace

CurrentCurve currentCurve(const DesignPoint& point, CheckPoints& checks) {
    CurrentCurve curve{{point, SearchOutcome::MinimumFound, {}}, {}, 0};
    {
        CurveRecorder recorder(curve.design.state, curve.points);
        searchDesign(curve.design, checks, recorder);
    }
    // Taken before the walk below adds its points, because the picture finds the least current by
    // counting back from it: with 40 search probes the mark is on points[38], or on points[39]
    // when the probe could not move.
    curve.searchProbes = curve.points.size();
    // A probe that cannot move has no grid beyond it.
    if (curve.design.outcome == SearchOutcome::ProbeCannotMove)
        return curve;
    // A copy, so that the design keeps the state the search ended in; the picture reports its
    // probe frequency.
    ModelState walk = curve.design.state;
    CurveRecorder recorder(walk, curve.points);
    // Tested before stepping, so a search that already ended above the maximum gains no point.
    // From 23.95 MHz one more step gives about 24.07, which is recorded and ends the loop.
    while (!(walk.probeFrequency > design::maximumMegahertz)) {
        FrequencySearch::step(walk, checks);
        // Must come between the step and the recording: it stores the utilisation and current that
        // the recorder takes for the new frequency.
        SupplyCurrentModel::evaluate(walk, checks, walk.probeFrequency,
                                     at::model<design::supplyLineCount>);
        recorder.probed(walk.probeFrequency, walk.averageCurrent);
    }
    return curve;
}

// ---- The command ------------------------------------------------------------

namespace {

// The command line and the help of the command (its row is below): an
// option is one entry.
constexpr std::string_view curveOperands[] = {"SPEED", "VOLTAGE"};
// The check for --svg walks this table, so an option added here is refused without --svg unless
// exempted there.
constexpr Option curveOptions[] = {
    {"--svg", "FILE", "write an SVG picture of the curve to FILE instead (- is standard output)"},
    crystalOption,
    baudOption,
    baudErrorOption,
    frameOption,
    frameErrorOption,
    timerModeOption,
    reloadLatencyOption,
    isrCyclesOption,
    maxUtilisationOption,
};
std::string curveDescription() {
    return "Prints as CSV the current on the search's grid for SPEED machine cycles per ms\n"
           "(at most " +
           figure(design::speedLimit) + ") at VOLTAGE (" + supplyVoltages(design::supplyLines) +
           " V), from the full-load frequency up to the\nfirst probe above " +
           figure(design::maximumMegahertz) +
           " MHz. With --svg FILE, a picture of it instead, with the\n"
           "standard crystals and each --crystal on it: a dot where the crystal meets what\n"
           "--baud, --frame, --isr-cycles and --max-utilisation ask, with their\n"
           "tolerances and timer options, as 'kmitocet crystals' judges it, a ring where it\n"
           "does not; the best crystal named is the one 'kmitocet crystals' names with the\n"
           "same options. The crystal options need --svg.\n";
}

std::string curveCsv(const CurrentCurve& curve) {
    std::string text = "frequency_mhz,utilisation_percent,current_ma\n";
    for (const CurvePoint& point : curve.points)
        text += decimal(point.frequency) + "," + decimal(multiply(100, point.utilisation)) + "," +
                decimal(point.current) + "\n";
    return text;
}

// The crystals' options ask of the picture's crystals: the CSV has none,
// and would ignore them unseen.
void requireSvgForCrystals(const CommandArguments& read) {
    if (read.has("--svg"))
        return;
    for (const Option& option : curveOptions)
        if (option.name != "--svg" && read.has(option.name))
            refuse(std::string(option.name) + " needs --svg: the CSV has no crystals");
}

// Returns the text for standard output, empty when the picture went to a file. Misplaced crystal
// options are refused before the search runs.
std::string curve(const CommandArguments& read) {
    const DesignPoint point = readDesignPoint(read.operands[0], read.operands[1]);
    requireSvgForCrystals(read);
    const CrystalQuestions asked = readCrystalQuestions(read);
    CommandCheckPoints checks;
    const CurrentCurve curve = currentCurve(point, checks);
    const auto file = read.value("--svg");
    if (!file)
        return curveCsv(curve);
    const std::string path(*file);
    const CrystalChoice chosen = chooseCrystals(curve.design, checks, asked);
    requireNamedRows(chosen, curve.design);
    std::string svg = curveSvg(curve, chosen);
    if (namesStandardOutput(path))
        return svg;
    writeOutputFile(path, svg);
    return "";
}

} // namespace

// The extern declaration in the header gives this const object external linkage; without it other
// sources could not refer to it.
const Command curveCommand{
    "curve",          "the current against the crystal frequency, as CSV or SVG",
    curveOperands,    curveOptions,
    curveDescription, curve,
};
