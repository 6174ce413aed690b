#pragma once

// The periodic orbits a chaotic attractor is built around: unstable, each
// is visited again and again by the trajectory, which stays near it for a
// while each time. Close returns of the attractor's section points, where a
// point comes back within a short distance after p periods, are the seeds:
// Newton from each on P^p finds the orbit it shadowed. Every orbit found is
// kept once, with its multipliers.

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "pendulum/study/periodic_orbit.h"

namespace pendulum {

struct UnstableOrbitOptions {
    OrbitOptions orbit;
    int maxPeriod = 6;  // periods 1 to this
    // The attractor: its transient left out, then the section points that
    // are the cloud and the seeds.
    std::int64_t skipPeriods = 100;
    std::int64_t periods = 5000;
    // The closest returns tried for each period, and how close (theta on
    // the circle and omega, the larger difference) a return must be to be
    // tried at all.
    int seedsPerPeriod = 200;
    double closestReturn = 0.25;
    int jobs = std::numeric_limits<int>::max();
};

struct UnstableOrbitSearch {
    std::vector<OrbitPoint> attractor;  // the section's cloud, theta in (-pi, pi]
    std::vector<PeriodicOrbit> orbits;  // by period, then by their first point's theta; each
                                        // begins at its point of least theta
    std::int64_t seeds = 0;             // Newton's starts
    int jobs = 1;
};

// Checks the options; throws StudyRequestError.
void CheckUnstableOrbitRequest(const RunParameters& parameters, const UnstableOrbitOptions& options);

// onProgress(done, total) as the seeds are tried.
UnstableOrbitSearch FindUnstableOrbits(const RunParameters& parameters, const UnstableOrbitOptions& options,
                                       const std::function<void(std::int64_t done, std::int64_t total)>& onProgress);

}  // namespace pendulum
