#pragma once

// Periodic orbits of the section map P, which takes the state at the
// section to the state one drive period later. An orbit of period k is a
// fixed point of P^k up to whole turns: P^k(x) = x + (2 pi m, 0), m turns
// in k periods, so that orbits that run over the top are found as well as
// those that swing. Newton finds one from a guess, with the Jacobian of P^k
// from the variational equations integrated along with it; the Jacobian's
// eigenvalues, the multipliers, say whether it attracts.

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/integrator.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/study_control.h"
#include "pendulum/study/study_request.h"

namespace pendulum {

// How long the attractor runs that an orbit is guessed from when no guess
// is given: its transient, then the periods its period is detected over
// (twice the longest period detected).
inline constexpr StudyLength kOrbitLength{100, 2 * std::int64_t{kMaxDetectedPeriod}};

// The longest period looked for: 2^12 drive periods, far beyond where
// Newton holds in a cascade.
inline constexpr int kMaxOrbitPeriod = 4096;

struct OrbitPoint {
    double theta = 0;
    double omega = 0;
};

// The multipliers' product is that of the continuous equations, e^(-k T / q)
// (below 1), to the integrator's error, so no orbit has both beyond the unit
// circle, and one on it is where a branch folds (+1) or doubles (-1).
enum class OrbitStability : std::uint8_t {
    kStable,      // both inside the unit circle: an attractor
    kSaddle,      // one beyond +1
    kFlipSaddle,  // one beyond -1: the orbit alternates sides as it leaves
};

struct PeriodicOrbit {
    int period = 0;          // k, the smallest
    std::int64_t turns = 0;  // m: theta grows by 2 pi m over the k periods
    // The k section points in their order, theta in (-pi, pi].
    std::vector<OrbitPoint> points;
    // The larger in magnitude first; a complex pair is conjugate.
    std::array<std::complex<double>, 2> multipliers{};
    OrbitStability stability = OrbitStability::kStable;
    double residual = 0;  // the largest component of P^k(x) - x - (2 pi m, 0) at the end
    int iterations = 0;   // Newton's

    double Rotation() const { return static_cast<double>(turns) / period; }
    // Their product, the determinant of the Jacobian of P^k.
    double MultiplierProduct() const { return (multipliers[0] * multipliers[1]).real(); }
};

// e^(-k T / q): the product of the multipliers of the continuous equations'
// map over k periods, which the integrator's approaches as its step shrinks.
double ContinuousMultiplierProduct(const RunParameters& parameters, int period);

// A stability as the outputs write it: "stable", "saddle", "flip-saddle".
const char* StabilityWords(OrbitStability stability);

struct OrbitOptions {
    // An integrator whose section map is smooth in the state and the
    // parameters (rk4): OrbitIntegratorNames() lists them.
    Integrator integrator;
    double phase = 0;  // the section's drive phase, radians
    int maxIterations = 50;
    StudyControl* control = nullptr;  // to stop it; none: it runs to its end
};

// The integrators periodic orbits can be found and followed on, for
// messages: "rk4".
std::string OrbitIntegratorNames();

// Nothing found: Newton did not converge from the guess, or what it reached
// repeats sooner than the period asked for. A run's failure, as the
// commands report it.
class OrbitError : public RunError {
public:
    using RunError::RunError;
};

// Checks the request before any work: an integrator with a smooth map, a
// period from 1 to kMaxOrbitPeriod, a drive and damping to integrate
// periods with. Throws StudyRequestError.
void CheckOrbitRequest(const RunParameters& parameters, const OrbitOptions& options, int period);

// The orbit of period k through the guess's neighbourhood. Throws
// OrbitError when none is found there, and the run's errors.
PeriodicOrbit FindPeriodicOrbit(const RunParameters& parameters, const OrbitOptions& options, int period,
                                OrbitPoint guess);

// A guess from the attractor: the section's point after skipPeriods drive
// periods from the parameters' start (the window's), and the attractor's
// period as detected over the next `periods` (0: none up to
// kMaxDetectedPeriod, as for chaos).
struct AttractorGuess {
    OrbitPoint point;
    int period = 0;
};
AttractorGuess GuessFromAttractor(const RunParameters& parameters, const OrbitOptions& options,
                                  std::int64_t skipPeriods, std::int64_t periods, double periodTolerance);

}  // namespace pendulum
