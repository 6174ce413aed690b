#include "pendulum/sim/drive_ahead.h"

#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/usable_cores.h"

namespace pendulum {

namespace {
// Below this a thread's start, or a message to another Worker, costs more
// than the cosines it saves.
constexpr std::int64_t kMinimumSteps = 50000;
// WebAssembly without threads cannot start one at all.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif
}  // namespace

bool DriveAheadRepays(std::int64_t steps) { return steps >= kMinimumSteps; }

bool DriveAhead::WorthIt(std::int64_t steps)
{
    return kThreadsAvailable && DriveAheadRepays(steps) && UsableCores() >= 2;
}

std::int64_t DriveStepsAhead(double driveFrequency, double forceAmplitude, double phase, std::int64_t count,
                             double* phases, Extended* driveTerms)
{
    EnsureFloatEnvironment();
    const Extended driveScale = DriveScale(forceAmplitude);
    for (std::int64_t i = 0; i < count; ++i) {
        try {
            phase = AdvanceDrivePhase(phase, driveFrequency);
        } catch (const EOverflow&) {
            return i;  // the run fails on this phase itself
        }
        phases[i] = phase;
        driveTerms[i] = Cos(phase) * driveScale;
    }
    return count;
}

DriveAhead::DriveAhead(double driveFrequency, double startPhase, std::int64_t steps) : ring_(new Extended[kCapacity])
{
    producer_ = std::thread([this, driveFrequency, startPhase, steps] { Produce(driveFrequency, startPhase, steps); });
}

DriveAhead::~DriveAhead()
{
    stop_.store(true);
    wakeSignal_.fetch_add(1);
    wakeSignal_.notify_one();
    producer_.join();
}

void DriveAhead::PublishConsumed()
{
    // Sequentially consistent with the producer's sleeping_ and consumed_
    // accesses: either it sees this count before it sleeps, or this sees
    // that it sleeps and wakes it.
    consumed_.store(next_);
    if (sleeping_.load() && next_ >= wakeAt_.load(std::memory_order_relaxed)) {
        sleeping_.store(false, std::memory_order_relaxed);
        wakeSignal_.fetch_add(1);
        wakeSignal_.notify_one();
    }
}

bool DriveAhead::WaitForRoom(std::int64_t index)
{
    const std::int64_t wakeAt = index - kCapacity / 2;
    wakeAt_.store(wakeAt, std::memory_order_relaxed);
    sleeping_.store(true);
    for (;;) {
        const std::uint32_t signal = wakeSignal_.load();
        if (stop_.load())
            return false;
        if (consumed_.load() >= wakeAt) {
            sleeping_.store(false, std::memory_order_relaxed);
            return true;
        }
        wakeSignal_.wait(signal);
    }
}

void DriveAhead::Produce(double driveFrequency, double startPhase, std::int64_t steps)
{
    // The control word is per thread; this one computes run values too.
    EnsureFloatEnvironment();
    Extended* const ring = ring_.get();
    double phase = startPhase;
    std::int64_t room = 0;  // entries known free
    std::int64_t i = 0;
    for (; i < steps; ++i) {
        if (room == 0) {
            room = consumed_.load(std::memory_order_acquire) + kCapacity - i;
            if (room == 0) {
                produced_.store(i, std::memory_order_release);
                if (!WaitForRoom(i))
                    return;
                room = consumed_.load(std::memory_order_acquire) + kCapacity - i;
            }
        }
        try {
            phase = AdvanceDrivePhase(phase, driveFrequency);
        } catch (const EOverflow&) {
            break;  // the run fails on this phase itself
        }
        ring[static_cast<std::size_t>(i) & kMask] = Cos(phase);
        --room;
        if (((i + 1) & (kBatch - 1)) == 0)
            produced_.store(i + 1, std::memory_order_release);
    }
    produced_.store(i, std::memory_order_release);
    finished_.store(true, std::memory_order_release);
}

void DriveAhead::WaitForMore()
{
    for (;;) {
        const bool finished = finished_.load(std::memory_order_acquire);
        available_ = produced_.load(std::memory_order_acquire);
        if (next_ < available_)
            return;
        if (finished)
            ThrowInvalidOp();  // read past what was produced: a caller's fault
        std::this_thread::yield();
    }
}

}  // namespace pendulum
