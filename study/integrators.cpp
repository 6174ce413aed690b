// The integrators' table: a row each, its work beside its stepper. A new
// integrator is a file of its own with its work (see exact_integrator.cpp),
// its row here, and its file in CMakeLists.txt.
#include <algorithm>

#include "integrator_work.h"
#include "pendulum/study/integrator.h"

namespace pendulum {

extern const IntegratorWork kExactWork;
extern const IntegratorWork kRk4Work;
extern const IntegratorWork kAdaptiveWork;

namespace {

// The measurements in the rows are of the periodic attractors at A = 1.35,
// 1.45 and 1.47 (q = 2, f = 2/3) against Dormand-Prince at tolerance 1e-13
// (bench/integrator_accuracy.cpp).
constexpr IntegratorRow kRows[] = {
    {"exact",
     "80-bit semi-implicit Euler, dt = 0.0001, bit for bit the window's\n"
     "run on every machine; first order: section points 1e-4 to 5e-4\n"
     "from the attractor, about 9 ms a drive period.",
     IntegratorSetting::kNone, false, &kExactWork},
    {"rk4",
     "classical Runge-Kutta in doubles: with 200 steps per period\n"
     "1e-7 to 3e-7 from it at about 12 us a period (100 steps: 2e-6\n"
     "to 7e-6; 400: 8e-9 to 1.3e-8).",
     IntegratorSetting::kStepsPerPeriod, true, &kRk4Work},
    {"adaptive",
     "Dormand-Prince 5(4) in doubles, stopping exactly at each\n"
     "section: at 1e-10, 4e-10 to 6e-9 at about 38 us a period.",
     IntegratorSetting::kTolerance, false, &kAdaptiveWork},
};

const IntegratorRow& DefaultRow()
{
    return *std::find_if(std::begin(kRows), std::end(kRows), [](const IntegratorRow& row) { return row.isDefault; });
}

}  // namespace

const IntegratorRow& Integrator::Row() const { return row ? *row : DefaultRow(); }

std::string_view Integrator::Name() const { return Row().name; }

IntegratorSetting Integrator::Setting() const { return Row().setting; }

std::span<const IntegratorRow> Integrators() { return kRows; }

std::optional<Integrator> IntegratorNamed(std::string_view name)
{
    for (const IntegratorRow& row : kRows) {
        if (row.name == name)
            return Integrator{&row};
    }
    return std::nullopt;
}

std::string IntegratorNames(bool markDefault)
{
    std::string names;
    const std::size_t count = std::size(kRows);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            names += i + 1 == count ? " or " : ", ";
        names += kRows[i].name;
        if (markDefault && kRows[i].isDefault)
            names += " (the default)";
    }
    return names;
}

std::string IntegratorDescription(const Integrator& integrator) { return integrator.Row().work->describe(integrator); }

}  // namespace pendulum
