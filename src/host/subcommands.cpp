#include "host/command_line.h"

#include "commands/crystals_command.h"
#include "commands/curve_command.h"

// Every command beside the dialogue is one entry here, in the order --help
// lists them; the command line, its help and its tests take them from
// this table alone.
const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> table{
        {"crystals", crystalsUsage(),
         "standard crystals above full load: current, ratio, UART rate", runCrystals},
        {"curve", curveUsage(), "the current against the crystal frequency, as CSV or SVG",
         runCurve},
    };
    return table;
}
