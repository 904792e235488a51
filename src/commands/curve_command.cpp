#include "commands/curve_command.h"

#include "commands/command_runner.h"
#include "commands/crystals_command.h"
#include "commands/current_curve.h"
#include "commands/curve_svg.h"
#include "commands/figure.h"
#include "commands/whole_file.h"
#include "runtime/real_arithmetic.h"

#include <string>

namespace {

std::string curveCsv(const CurrentCurve& curve) {
    std::string text = "frequency_mhz,utilisation_percent,current_ma\n";
    for (const CurvePoint& point : curve.points)
        text += figure(point.frequency) + "," + figure(multiply(100, point.utilisation)) + "," +
                figure(point.current) + "\n";
    return text;
}

std::string curve(const std::vector<std::string_view>& arguments) {
    const CommandArguments read =
        readArguments(arguments, {{"--svg", true}}, {"SPEED", "VOLTAGE"}, curveUsage);
    const DesignPoint point = readDesignPoint(read.operands[0], read.operands[1]);
    CommandCheckPoints checks;
    const CurrentCurve curve = currentCurve(point, checks);
    const auto file = read.value("--svg");
    if (!file)
        return curveCsv(curve);
    const std::string path(*file);
    std::string svg = curveSvg(curve, crystalRows(curve.design, checks, std::nullopt));
    if (namesStandardOutput(path))
        return svg;
    writeOutputFile(path, svg);
    return "";
}

} // namespace

int runCurve(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& err) {
    return runCommand("curve", out, err, [&] { return curve(arguments); });
}
