#pragma once

// The period of an attractor from its Poincare section: the smallest p for
// which every recorded point lies within a tolerance of the one p crossings
// before it (theta compared on the circle), seen at least twice over.

#include <cstdint>
#include <span>

#include "pendulum/study/section.h"

namespace pendulum {

inline constexpr int kMaxDetectedPeriod = 64;

// 0 when no p up to maxPeriod (and up to half the points) repeats: chaos,
// a longer period, or a transient not yet over.
int DetectPeriod(std::span<const SectionPoint> points, int maxPeriod, double tolerance);

}  // namespace pendulum
