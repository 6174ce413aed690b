/*
 * Labels cell outcomes so that those matching a kept attractor get its number. Kept attractors
 * stand in order of discovery and are hashed by cycle, winding and a coarse grid in theta and
 * omega; a lookup gathers candidates from the grid around the outcome and then compares real
 * distances.
 */
#include "pendulum/study/attractor_catalog.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace pendulum {
namespace {

// Attractors are looked up among those in the buckets of this size around a
// point, twice the distance that makes two points one, so that the
// neighbouring buckets hold every match whatever the rounding.
constexpr double kBucket = 2 * AttractorCatalog::kSameAttractor;
const int kThetaBuckets = static_cast<int>(std::ceil(2 * std::numbers::pi / kBucket));

bool SameAttractor(const CellOutcome& a, const CellOutcome& b)
{
    // The remainder takes the short way round the circle: 3.1 and -3.1 are about 0.083 apart, not
    // 6.2.
    const double dTheta = std::fabs(std::remainder(a.theta - b.theta, 2 * std::numbers::pi));
    return a.cycle == b.cycle && a.winding == b.winding && dTheta < AttractorCatalog::kSameAttractor &&
           std::fabs(a.omega - b.omega) < AttractorCatalog::kSameAttractor;
}

int ThetaBucket(double theta)
{
    const double turn = std::remainder(theta, 2 * std::numbers::pi) + std::numbers::pi;
    return std::clamp(static_cast<int>(std::floor(turn / kBucket)), 0, kThetaBuckets - 1);
}

}  // namespace

std::size_t AttractorCatalog::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = std::hash<double>()(key.omegaBucket);
    for (const int part : {key.cycle, key.winding, key.thetaBucket})
        hash = hash * 1000003 ^ std::hash<int>()(part);
    return hash;
}

std::int64_t AttractorCatalog::Label(const CellOutcome& outcome)
{
    if (outcome.cycle == 0)
        return kChaosLabel;
    if (outcome.cycle < 0)
        return kFailedLabel;
    // The first known attractor this outcome lies on.
    const int thetaBucket = ThetaBucket(outcome.theta);
    const double omegaBucket = std::floor(outcome.omega / kBucket);
    std::int64_t found = count_;
    // The last theta bucket can be narrower than the rest, so a match across the seam may lie two
    // buckets away; omega does not wrap and needs only one.
    for (int dTheta = -2; dTheta <= 2; ++dTheta) {
        for (const double dOmega : {-1.0, 0.0, 1.0}) {
            const Key key{outcome.cycle, outcome.winding, (thetaBucket + dTheta + kThetaBuckets) % kThetaBuckets,
                          omegaBucket + dOmega};
            const auto bucket = buckets_.find(key);
            if (bucket == buckets_.end())
                continue;
            for (const std::int64_t index : bucket->second) {
                if (index < found && SameAttractor(kept_[static_cast<std::size_t>(index)], outcome))
                    found = index;
            }
        }
    }
    // A label is also the index in kept_, since both grow together until maxKept_. After that new
    // labels are still given out but not remembered, so the same outcome seen again gets another.
    if (found == count_) {
        ++count_;
        if (kept_.size() < maxKept_) {
            kept_.push_back(outcome);
            buckets_[{outcome.cycle, outcome.winding, thetaBucket, omegaBucket}].push_back(found);
        }
    }
    return found;
}

}  // namespace pendulum
