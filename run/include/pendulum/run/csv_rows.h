#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pendulum/sim/sampling_loop.h"

namespace pendulum {

inline constexpr std::string_view kCsvHeader = "step,x,y,omega,theta,progress\n";

// Appends one row for a sampled step; omega and theta as the shortest text
// that reads back to the same double, always with ".".
void AppendCsvRow(std::string& csv, const StepReport& report);

// A number as the rows write it: the shortest text that reads back to the
// same double, with ".".
void AppendCsvNumber(std::string& csv, double value);

// Appends one row of the study commands: a count (period, index) first,
// then the numbers.
void AppendCsvRow(std::string& csv, std::int64_t leading, std::initializer_list<double> numbers);

}  // namespace pendulum
