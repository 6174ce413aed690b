#pragma once

// The integrators the studies offer, one row each in one table
// (study/integrators.cpp): its name, what it is, the setting it takes, and
// its work, which lives beside its stepper. The tool's options, help, manual
// page and completions, the Python keyword and every title and summary that
// names an integrator read the rows; nothing else lists them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pendulum {

struct IntegratorRow;

// What an integrator takes besides its name.
enum class IntegratorSetting : std::uint8_t {
    kNone,
    kStepsPerPeriod,  // a fixed step that divides the drive period: --steps-per-period
    kTolerance,       // an error per step: --tolerance
};

inline constexpr std::int32_t kMinStepsPerPeriod = 4;
inline constexpr double kMinTolerance = 1e-15;

// An integrator with its settings; the default is the table's default row.
struct Integrator {
    const IntegratorRow* row = nullptr;  // none: the default
    std::int32_t stepsPerPeriod = 200;   // for a row that takes them
    double tolerance = 1e-10;            // for a row that takes one

    const IntegratorRow& Row() const;
    std::string_view Name() const;
    IntegratorSetting Setting() const;
};

// The work of a row, declared with the study's private types
// (study/integrator_work.h).
struct IntegratorWork;

struct IntegratorRow {
    std::string_view name;
    // What it is and what it costs, in lines for help texts.
    std::string_view about;
    IntegratorSetting setting;
    bool isDefault;
    const IntegratorWork* work;
};

// The table.
std::span<const IntegratorRow> Integrators();
// The integrator of that name, with the default settings.
std::optional<Integrator> IntegratorNamed(std::string_view name);
// "exact, rk4 or adaptive", for messages; the default marked where asked
// ("rk4 (the default)").
std::string IntegratorNames(bool markDefault = false);
// "rk4, 200 steps per period", for titles and summaries.
std::string IntegratorDescription(const Integrator& integrator);

}  // namespace pendulum
