#pragma once

// The integrators the study commands offer. "exact" is the window's own
// 80-bit semi-implicit Euler step (dt = 1e-4), bit-reproducible everywhere
// but first order; "rk4" is classical Runge-Kutta with a step that divides
// the drive period, so every section falls on a step; "adaptive" is
// Dormand-Prince 5(4) with error control, stopping exactly at each section.
// The last two work in doubles on the continuous equations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pendulum {

enum class IntegratorKind { Exact, Rk4, Adaptive };

struct Integrator {
    IntegratorKind kind = IntegratorKind::Rk4;
    std::int32_t stepsPerPeriod = 200;  // rk4
    double tolerance = 1e-10;           // adaptive, absolute and relative
};

inline constexpr std::int32_t kMinStepsPerPeriod = 4;
inline constexpr double kMinTolerance = 1e-15;

std::optional<IntegratorKind> IntegratorNamed(std::string_view name);
const char* IntegratorName(IntegratorKind kind);
// "rk4, 200 steps per period", for titles and summaries.
std::string IntegratorDescription(const Integrator& integrator);

}  // namespace pendulum
