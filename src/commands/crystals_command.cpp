#include "commands/crystals_command.h"

#include "commands/command_runner.h"
#include "commands/crystals_report.h"

namespace {

SingleReal readBatteryCapacity(std::string_view argument) {
    const SingleReal capacity = readStoredArgument(argument, "the battery capacity");
    if (!(capacity > 0))
        throw UsageError{"the battery capacity must be more than 0 mAh: " + quoted(argument)};
    return capacity;
}

std::string crystals(const std::vector<std::string_view>& arguments) {
    const CommandArguments read = readArguments(arguments, {{"--battery", true}, {"--csv", false}},
                                                {"SPEED", "VOLTAGE"}, crystalsUsage);
    const DesignPoint point = readDesignPoint(read.operands[0], read.operands[1]);
    std::optional<SingleReal> battery;
    if (const auto capacity = read.value("--battery"))
        battery = readBatteryCapacity(*capacity);

    CommandCheckPoints checks;
    CrystalsReport report{searchDesign(point, checks), {}, battery};
    report.rows = crystalRows(report.design, checks, battery);
    return read.has("--csv") ? crystalsCsv(report) : crystalsText(report);
}

} // namespace

int runCrystals(const std::vector<std::string_view>& arguments, std::ostream& out,
                std::ostream& err) {
    return runCommand("crystals", out, err, [&] { return crystals(arguments); });
}
