#pragma once

// How a long study hears from the program that asked for it while it
// computes: a request to stop, taken at the study's next checkpoint, and a
// poll now and then on the asking thread (where a caller in an interpreter,
// say, lets it handle Ctrl+C and calls a progress callback). The
// checkpoints lie inside cells and drive periods, every few thousand steps
// of any integrator, so that neither a long cell nor a long period keeps the
// caller waiting.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

namespace pendulum {

// Thrown through a study whose stop was requested.
class StudyStopped : public std::exception {
public:
    const char* what() const noexcept override { return "the study was stopped"; }
};

class StudyControl {
public:
    // The longest time between two polls while work goes on.
    static constexpr std::chrono::milliseconds kPollInterval{50};

    // poll, if given, runs on the thread that makes the control: from the
    // checkpoints of the work done on that thread, and while it waits for
    // the study's other threads, no more often than kPollInterval. An
    // exception from poll stops the whole study and passes to its caller.
    explicit StudyControl(std::function<void()> poll = {});

    // From any thread: the work stops at its next checkpoint.
    void RequestStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool StopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

    // The work's checkpoint, on any of its threads: throws StudyStopped once
    // a stop was requested, and polls on the asking thread when one is due.
    void Checkpoint();
    // The asking thread, waiting for others: polls when one is due.
    void PollIfDue();

private:
    std::atomic<bool> stop_{false};
    std::thread::id owner_;
    std::function<void()> poll_;
    std::chrono::steady_clock::time_point due_;
};

// For work that may run without a control.
inline void Checkpoint(StudyControl* control)
{
    if (control)
        control->Checkpoint();
}

// How many steps of the exact integrator (a few tens of nanoseconds each)
// or lanes' steps of Runge-Kutta pass between two checkpoints: well under a
// millisecond of work.
inline constexpr std::int64_t kStepsPerCheckpoint = std::int64_t{1} << 12;

}  // namespace pendulum
