#pragma once

// The drive cosines of a run, taken ahead on another core. The drive phase
// is a running sum that does not depend on the pendulum, so the correctly
// rounded cosines of its stored doubles can be computed in advance while the
// run's own thread steps the pendulum; the run reads them in step order and
// gets exactly the values it would have computed itself. The run still sums
// the phase itself (one addition), so a phase that overflows fails there, at
// its own step, as before.
//
// Where the run cannot start a thread of its own, someone else that works
// beside it hands it the phases and the drive terms in blocks (DriveBlocks):
// there the run takes the phase as given too, and steps its own drive from
// where the blocks end, should they end early.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "pendulum/sim/extended.h"

namespace pendulum {

// Enough steps to repay handing the drive to another core or thread.
bool DriveAheadRepays(std::int64_t steps);

// The drive of the `count` steps after a step of phase `phase`: each step's
// stored phase and its drive term (the phase's correctly rounded cosine times
// A dt), as the run itself would compute them. Stops short at a phase that
// overflows, which the run fails on itself; returns how many steps it filled.
std::int64_t DriveStepsAhead(double driveFrequency, double forceAmplitude, double phase, std::int64_t count,
                             double* phases, Extended* driveTerms);

// A run's drive worked out by someone else, where the run cannot start a
// thread of its own: phases and drive terms in step order, a block at a
// time.
class DriveBlocks {
public:
    // What Next is asked for at a time, and what a source should fill.
    static constexpr std::int64_t kBlockSteps = 4096;

    virtual ~DriveBlocks() = default;
    // Fills the phases and drive terms of the next steps, at most kBlockSteps,
    // and returns how many. Fewer only at the run's end, where the
    // producer's phase overflowed, or where the producer gave out: the run
    // then steps its own drive from the phase it has reached, with the same
    // values, and asks for no more.
    virtual std::int64_t Next(double* phases, Extended* driveTerms) = 0;
};

class DriveAhead {
public:
    // The cosines of the phases of steps 0..steps-1, starting from
    // startPhase. Throws std::system_error when no thread can be started.
    DriveAhead(double driveFrequency, double startPhase, std::int64_t steps);
    ~DriveAhead();
    DriveAhead(const DriveAhead&) = delete;
    DriveAhead& operator=(const DriveAhead&) = delete;

    // The cosine of the next step's phase. Never asked for past an
    // overflowing phase: the run fails on that phase first.
    Extended Next()
    {
        if (next_ == available_) [[unlikely]]
            WaitForMore();
        // The other core wrote these lines: fetching them early hides the
        // transfer, which otherwise costs more than the cosine.
        __builtin_prefetch(&ring_[static_cast<std::size_t>(next_ + kPrefetchDistance) & kMask]);
        const Extended cosine = ring_[static_cast<std::size_t>(next_) & kMask];
        if ((++next_ & (kBatch - 1)) == 0) [[unlikely]]
            PublishConsumed();
        return cosine;
    }

    // Worth a thread: enough steps to repay starting one, and a second core.
    static bool WorthIt(std::int64_t steps);

private:
    // Large enough that the producer stays far ahead through the run's
    // screen updates and through its own wake-up from sleep, which on a
    // virtual machine can take a millisecond (half the ring is a few ms of
    // steps); published in batches so the two cores share a cache line only
    // every kBatch steps.
    static constexpr std::int64_t kCapacity = std::int64_t{1} << 16;
    static constexpr std::size_t kMask = static_cast<std::size_t>(kCapacity - 1);
    static constexpr std::int64_t kBatch = 256;
    static constexpr std::int64_t kPrefetchDistance = 64;

    void Produce(double driveFrequency, double startPhase, std::int64_t steps);
    bool WaitForRoom(std::int64_t index);  // false: stop
    void WaitForMore();
    void PublishConsumed();

    // Each thread's own fields on their own cache lines: the run's thread
    // writes next_ on every step, and a line shared with anything the
    // producer reads would travel between the cores on every step.
    const std::unique_ptr<Extended[]> ring_;
    alignas(64) std::int64_t next_ = 0;  // run's thread only
    std::int64_t available_ = 0;         // run's thread only: what it has seen published
    alignas(64) std::atomic<std::int64_t> produced_{0};
    std::atomic<bool> finished_{false};  // nothing more will be produced
    alignas(64) std::atomic<std::int64_t> consumed_{0};
    // A producer with a full ring sleeps until half of it is free again,
    // instead of spinning: wakeAt_ is the consumed count it waits for.
    std::atomic<bool> sleeping_{false};
    std::atomic<std::int64_t> wakeAt_{0};
    std::atomic<std::uint32_t> wakeSignal_{0};  // bumped to wake it
    std::atomic<bool> stop_{false};
    std::thread producer_;
};

// Reads a DriveBlocks source one step at a time.
class DriveBlockReader {
public:
    explicit DriveBlockReader(DriveBlocks& source)
        : source_(source)
        , phases_(DriveBlocks::kBlockSteps)
        , driveTerms_(DriveBlocks::kBlockSteps)
    {}

    // The next step's phase and drive term; false once the source has no more.
    bool Next(double& phase, Extended& driveTerm)
    {
        if (at_ == filled_) [[unlikely]] {
            if (ended_)
                return false;
            at_ = 0;
            filled_ = static_cast<std::size_t>(source_.Next(phases_.data(), driveTerms_.data()));
            ended_ = filled_ < static_cast<std::size_t>(DriveBlocks::kBlockSteps);
            if (filled_ == 0)
                return false;
        }
        phase = phases_[at_];
        driveTerm = driveTerms_[at_];
        ++at_;
        return true;
    }

private:
    DriveBlocks& source_;
    std::vector<double> phases_;
    std::vector<Extended> driveTerms_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

}  // namespace pendulum
