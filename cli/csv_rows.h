#pragma once

#include <string>
#include <string_view>

#include "sim/sampling_loop.h"

namespace pendulum {

inline constexpr std::string_view kCsvHeader = "step,x,y,omega,theta,progress\n";

// The shortest text that reads back to the same number, always with ".".
void AppendCsvNumber(std::string& csv, double value);
void AppendCsvNumber(std::string& csv, std::int64_t value);

// Appends one row for a sampled step; omega and theta as the shortest text
// that reads back to the same double, always with ".".
void AppendCsvRow(std::string& csv, const StepReport& report);

}  // namespace pendulum
