/*
 * Holds the one ordered list of the program's commands and looks a command up in it by name,
 * giving null for a name it lacks.
 */
#include "pendulum/cli/command_table.h"

namespace pendulum {

const std::vector<const CommandDescriptor*>& CommandTable()
{
    static const std::vector<const CommandDescriptor*> table = {
        &PlainRunCommand(), &SectionCommand(), &SweepCommand(),  &LyapunovCommand(), &MapCommand(),    &BasinCommand(),
        &RenderCommand(),   &OrbitCommand(),   &BranchCommand(), &CurveCommand(),    &OrbitsCommand(),
    };
    return table;
}

const CommandDescriptor* CommandNamed(std::string_view name)
{
    // An entry without a name cannot be asked for: "" gives null.
    for (const CommandDescriptor* command : CommandTable())
        if (!command->name.empty() && command->name == name)
            return command;
    return nullptr;
}

}  // namespace pendulum
