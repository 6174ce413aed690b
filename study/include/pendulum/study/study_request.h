#pragma once

// What the study library refuses before it starts: a request that could
// never finish or could mean nothing. The command line reports it as a
// usage error, a program as a bad argument.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "pendulum/study/integrator.h"

namespace pendulum {

class StudyRequestError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// How long a study runs when its caller does not say: drive periods left
// out as transient, then periods recorded. Every caller starts from these.
struct StudyLength {
    std::int64_t skipPeriods = 0;
    std::int64_t periods = 0;
};
inline constexpr StudyLength kSectionLength{100, 500};
inline constexpr StudyLength kSweepLength{100, 50};
inline constexpr StudyLength kGridLength{100, 50};  // maps and basins

// More steps than this (about a day and a half at 100 ns a step) is taken
// for a typo rather than a plan.
inline constexpr double kMaxStudySteps = 0x1p40;

// Checks that `periods` drive periods at this frequency are a sensible
// number of steps: not none, not endless, not more than kMaxStudySteps, and
// a drive period not shorter than one exact step. Throws StudyRequestError.
void CheckStudyLength(double driveFrequency, std::int64_t periods, const Integrator& integrator);

// The period detection's tolerance: above 0, where no two points are the
// same, up to 1, beyond which it no longer tells attractors apart (theta
// differs by at most pi). Throws StudyRequestError.
inline constexpr double kMaxPeriodTolerance = 1;
void CheckPeriodTolerance(double tolerance);

// The shortest text that reads back as the same double, as the CSV and JSON
// outputs write numbers.
std::string ShortestText(double value);

}  // namespace pendulum
