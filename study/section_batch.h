#pragma once

// Many Poincare sections at once, for sweeps and grids: the rk4 runs of a
// batch integrate side by side in vector registers (study/rk4_ensemble.h),
// the others one after another. Each run's points and error are what
// RunSectionStudy gives for it alone, whatever the batch around it, so a
// sweep or a map may be cut into batches any way at all.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pendulum/study/ordered_runner.h"
#include "pendulum/study/section.h"

namespace pendulum {

struct SectionRun {
    RunParameters parameters;
    PendulumState start;
};

struct SectionRunEnd {
    PendulumState state;       // to continue from
    std::exception_ptr error;  // the RunError the run alone would throw, if any
};

// The rk4 runs side by side: onPoint(run, point) for each point past the
// transient, crossing by crossing; onCrossing(n) once every run still going
// has passed crossing n. A run that fails stops there with its error; the
// others go on.
std::vector<SectionRunEnd> RunRk4Sections(std::span<const SectionRun> runs, const SectionOptions& section,
                                          int stepsPerPeriod,
                                          const std::function<void(std::size_t, const SectionPoint&)>& onPoint,
                                          const CrossingProgress& onCrossing);

struct CollectedSection {
    std::vector<SectionPoint> points;  // up to the error, if any
    SectionRunEnd end;
};

// Every run's section with the integrator, its points collected.
std::vector<CollectedSection> CollectSections(std::span<const SectionRun> runs, const SectionOptions& section,
                                              const Integrator& integrator);

// The message of a run's error (a RunError).
std::string RunErrorMessage(const std::exception_ptr& error);

// The values of a range in batches, on up to `jobs` threads through
// RunOrdered: computeBatch(IndexRange) returns the batch's results in index
// order, deliver takes each in turn on the calling thread.
template <class ComputeBatch, class Deliver>
void RunInBatches(IndexRange range, int jobs, ComputeBatch&& computeBatch, Deliver&& deliver,
                  StudyControl* control = nullptr)
{
    // Enough batches to keep every thread busy, each a few vectors wide.
    constexpr std::int64_t kMaxBatch = 64;
    constexpr std::int64_t kBatchRounding = 16;
    const std::int64_t count = range.end - range.begin;
    const std::int64_t wanted = (count + 4LL * jobs - 1) / (4LL * jobs);
    const std::int64_t batch =
        std::min(kMaxBatch, std::max<std::int64_t>(1, (wanted + kBatchRounding - 1) / kBatchRounding * kBatchRounding));
    const std::int64_t batches = (count + batch - 1) / batch;
    RunOrdered(
        IndexRange{0, batches}, jobs,
        [&](std::int64_t k) {
            const std::int64_t begin = range.begin + k * batch;
            return computeBatch(IndexRange{begin, std::min(range.end, begin + batch)});
        },
        [&](std::int64_t, auto&& results) {
            for (auto& result : results)
                deliver(std::move(result));
        },
        control);
}

}  // namespace pendulum
