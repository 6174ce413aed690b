#pragma once

#include "cli/study_options.h"

namespace pendulum {

// Runs "section", "sweep" or "lyapunov" and writes its CSV, PNG and JSON
// line. Returns the exit status.
int RunStudyCommand(const StudyOptions& options);

}  // namespace pendulum
