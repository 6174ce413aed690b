#pragma once

// The attractors a basin's cells end on, told apart and numbered: cells whose
// runs end on the same periodic orbit get the same label, whichever of its
// section points a run ends on and whatever the rounding. The tool's basin
// picture colours by these labels and Python hands them out, so both number
// the attractors alike.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "pendulum/study/cell_outcome.h"

namespace pendulum {

class AttractorCatalog {
public:
    // Two section points are one orbit within this: runs end on an orbit to
    // far better than this, distinct orbits lie far further apart.
    static constexpr double kSameAttractor = 1e-2;
    // Labels of cells that are no periodic attractor.
    static constexpr std::int64_t kChaosLabel = -1;
    static constexpr std::int64_t kFailedLabel = -2;

    // The cell's attractor, numbered from 0 in the order the cells first meet
    // them, or kChaosLabel or kFailedLabel. After maxKept attractors,
    // further ones still get numbers of their own, but are no longer kept to
    // be matched (so that memory stays bounded).
    explicit AttractorCatalog(std::size_t maxKept = 65536) : maxKept_(maxKept) {}
    std::int64_t Label(const CellOutcome& outcome);

    // How many labels were handed out, and the attractors kept, by label:
    // each the outcome of the first cell met on it.
    std::int64_t Count() const { return count_; }
    const std::vector<CellOutcome>& Attractors() const { return kept_; }

private:
    struct Key {
        int cycle = 0;
        int winding = 0;
        int thetaBucket = 0;
        double omegaBucket = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    std::size_t maxKept_;
    std::vector<CellOutcome> kept_;
    std::int64_t count_ = 0;
    std::unordered_map<Key, std::vector<std::int64_t>, KeyHash> buckets_;
};

}  // namespace pendulum
