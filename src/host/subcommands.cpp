#include "host/command_line.h"

#include "commands/crystals_command.h"
#include "commands/curve_command.h"

// Every command beside the dialogue is one row here, in the order --help
// lists them; the command line, its help and its tests take them from
// this table alone, and each row from beside its command's code.
TableView<const Command*> subcommands() {
    static constexpr const Command* table[] = {&crystalsCommand, &curveCommand};
    return table;
}
