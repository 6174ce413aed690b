/*
 * Turns an integrator's kind into its name and back, and words a description from the kind and the
 * one setting that applies to it.
 */
#include "pendulum/study/integrator.h"

#include <cstdio>

namespace pendulum {

// The match is exact and case-sensitive: "RK4" or an empty name gives nullopt, which the caller
// must handle.
std::optional<IntegratorKind> IntegratorNamed(std::string_view name)
{
    if (name == "exact")
        return IntegratorKind::Exact;
    if (name == "rk4")
        return IntegratorKind::Rk4;
    if (name == "adaptive")
        return IntegratorKind::Adaptive;
    return std::nullopt;
}

const char* IntegratorName(IntegratorKind kind)
{
    switch (kind) {
    case IntegratorKind::Exact:
        return "exact";
    case IntegratorKind::Rk4:
        return "rk4";
    case IntegratorKind::Adaptive:
        return "adaptive";
    }
    // Reached only by a value with no case above; the pointer is still valid to read.
    return "";
}

std::string IntegratorDescription(const Integrator& integrator)
{
    switch (integrator.kind) {
    case IntegratorKind::Exact:
        return "exact, 80-bit Euler step 0.0001";
    case IntegratorKind::Rk4:
        return "rk4, " + std::to_string(integrator.stepsPerPeriod) + " steps per period";
    case IntegratorKind::Adaptive: {
        char tolerance[32];
        // %g keeps small tolerances readable: 1e-10 prints as "1e-10", where std::to_string would
        // give "0.000000".
        std::snprintf(tolerance, sizeof tolerance, "%g", integrator.tolerance);
        return std::string("adaptive, dopri5 tolerance ") + tolerance;
    }
    }
    return "";
}

}  // namespace pendulum
