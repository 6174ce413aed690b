#pragma once

#include <string_view>
#include <vector>

#include "pendulum/cli/command_line.h"

namespace pendulum {

// Every command of pendulum-plot, the plain run (no name) first.
const std::vector<const CommandDescriptor*>& CommandTable();

// The command of this name; nothing for the plain run's options and typos.
const CommandDescriptor* CommandNamed(std::string_view name);

// The commands' descriptors, each in its own file.
const CommandDescriptor& PlainRunCommand();
const CommandDescriptor& SectionCommand();
const CommandDescriptor& SweepCommand();
const CommandDescriptor& LyapunovCommand();
const CommandDescriptor& MapCommand();
const CommandDescriptor& BasinCommand();
const CommandDescriptor& RenderCommand();
const CommandDescriptor& OrbitCommand();
const CommandDescriptor& BranchCommand();
const CommandDescriptor& CurveCommand();
const CommandDescriptor& OrbitsCommand();

}  // namespace pendulum
