#pragma once

namespace pendulum {

// pendulum-plot's exit statuses, for every command.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitRunFailed = 1;     // its message is on standard error and in the JSON
inline constexpr int kExitUsage = 2;         // an unknown option, a stray argument, a missing value
inline constexpr int kExitOutputFailed = 3;  // an output file could not be written
inline constexpr int kExitOutOfMemory = 4;   // the work did not fit in memory

}  // namespace pendulum
