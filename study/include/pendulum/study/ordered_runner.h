#pragma once

// The study library's one way to use every core: compute values on worker
// threads, deliver them on the caller's in index order, so that a sweep or a
// map gives the same bytes whatever the number of threads.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/usable_cores.h"
#include "pendulum/study/study_control.h"

namespace pendulum {

// Indices begin .. end - 1.
struct IndexRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// The threads worth running for count values: what was asked, but no more
// than the cores this process may use or values, and at least one.
inline int EffectiveJobs(int requested, std::int64_t count)
{
    const std::int64_t cores = UsableCores();
    return static_cast<int>(std::clamp<std::int64_t>(requested, 1, std::max<std::int64_t>(1, std::min(count, cores))));
}

// Computes compute(i) for every i of the range on up to `jobs` threads and
// hands each result to deliver(i, result) on the calling thread, in index
// order, so the output is the same whatever the number of jobs. If compute
// (out of memory, say) or deliver throws, the workers are stopped and joined
// and the exception passes to the caller. With a control, the calling thread
// polls it while it waits, and a failure asks the workers' computations to
// stop at their next checkpoint rather than at the end of their values.
template <class Compute, class Deliver>
void RunOrdered(IndexRange range, int jobs, Compute&& compute, Deliver&& deliver, StudyControl* control = nullptr)
{
    using Result = decltype(compute(std::int64_t{}));
    const std::int64_t count = std::max<std::int64_t>(range.end - range.begin, 0);
    jobs = EffectiveJobs(jobs, count);
    if (jobs == 1) {
        for (std::int64_t i = range.begin; i < range.end; ++i)
            deliver(i, compute(i));
        return;
    }

    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable roomLeft;
    std::deque<std::optional<Result>> window;  // results from `delivered` on
    std::int64_t delivered = range.begin;
    std::int64_t next = range.begin;
    bool stop = false;
    std::exception_ptr failure;  // from a worker's compute
    // Bounded look-ahead keeps memory flat when one slow value holds up the
    // output.
    const std::int64_t lookAhead = 4LL * jobs;

    const auto worker = [&] {
        EnsureFloatEnvironment();
        for (;;) {
            std::int64_t index;
            {
                std::unique_lock lock(mutex);
                roomLeft.wait(lock, [&] { return stop || next < delivered + lookAhead; });
                if (stop || next >= range.end)
                    return;
                index = next++;
            }
            try {
                Result result = compute(index);
                std::lock_guard lock(mutex);
                const auto slot = static_cast<std::size_t>(index - delivered);
                if (window.size() <= slot)
                    window.resize(slot + 1);
                window[slot].emplace(std::move(result));
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
            }
            ready.notify_one();
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(jobs));
    for (int j = 0; j < jobs; ++j) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // the system allows fewer threads: work with those
        }
    }
    if (threads.empty()) {
        for (std::int64_t i = range.begin; i < range.end; ++i)
            deliver(i, compute(i));
        return;
    }
    const auto stopAndJoin = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        roomLeft.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    };

    try {
        for (std::int64_t index = range.begin; index < range.end; ++index) {
            std::optional<Result> result;
            {
                std::unique_lock lock(mutex);
                const auto arrived = [&] { return failure || (!window.empty() && window.front().has_value()); };
                while (!ready.wait_for(lock, StudyControl::kPollInterval, arrived)) {
                    if (control) {
                        lock.unlock();
                        control->PollIfDue();
                        lock.lock();
                    }
                }
                if (failure)
                    std::rethrow_exception(failure);
                result = std::move(window.front());
                window.pop_front();
                ++delivered;
            }
            // One more index may start: one worker is enough to wake.
            roomLeft.notify_one();
            deliver(index, std::move(*result));
        }
    } catch (...) {
        if (control)
            control->RequestStop();
        stopAndJoin();
        throw;
    }
    stopAndJoin();
}

}  // namespace pendulum
