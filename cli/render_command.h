#pragma once

#include <span>
#include <string>

namespace pendulum {

// "pendulum-plot render FILE.csv --png OUT.png": the picture of a map or a
// basin drawn again from its CSV (shards joined in order), with nothing
// recomputed. Returns the exit status.
int RunRenderCommand(std::span<const std::string> arguments);

// Whether the arguments ask for the help text only.
bool RenderWantsHelp(std::span<const std::string> arguments);

std::string RenderUsageText();

}  // namespace pendulum
