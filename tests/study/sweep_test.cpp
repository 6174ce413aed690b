/*
 * Exercises the parts a parameter sweep is built from, each in isolation: range text becomes a
 * counted list of values, indices are cut into shards, and RunOrdered computes values on workers
 * while handing them over in index order. The RunOrdered tests share a pattern: one callback
 * computes, the other records into locals captured by reference, which are read only after
 * RunOrdered has returned or thrown. The job-count tests compare against UsableCores() instead of
 * a fixed number, so they hold on any machine.
 */
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "pendulum/sim/drive_ahead.h"
#include "pendulum/sim/usable_cores.h"
#include "pendulum/study/sweep.h"

namespace pendulum {
namespace {

TEST(SweepRangeTest, CountsTheStopWhenRoundingMissesIt)
{
    // (1.5 - 1.0) / 0.0005 is 1000 steps, hence 1001 values with both ends; a quotient rounded to
    // just below 1000 must not lose the stop. With 0:0.95:0.1 the stop is off the grid, so the
    // tenth value, 0.9, is the last.
    const SweepRange range = ParseSweepRange("1.0:1.5:0.0005", ".");
    EXPECT_EQ(range.count, 1001);
    EXPECT_EQ(SweepValue(range, 0), 1.0);
    EXPECT_EQ(SweepValue(range, 1000), 1.5);
    EXPECT_EQ(ParseSweepRange("0:1:0.1", ".").count, 11);
    EXPECT_EQ(ParseSweepRange("0:0.95:0.1", ".").count, 10);
    EXPECT_EQ(ParseSweepRange("2:2:1", ".").count, 1);
    EXPECT_EQ(ParseSweepRange("1,0:1,5:0,25", ",").count, 3);
}

TEST(SweepRangeTest, RejectsMalformedRanges)
{
    for (const char* text : {"1:2", "1:2:0", "2:1:0.1", "1:2:-1", "a:2:1", "1::1", ""})
        EXPECT_THROW(ParseSweepRange(text, "."), RunError) << text;
}

TEST(ShardTest, ShardsCoverEveryIndexOnceInOrder)
{
    // Counts below the shard number force empty shards, which is why end may equal begin. Each
    // begin must equal the previous end, and the last end must equal count, so neither gap nor
    // overlap can pass.
    for (const std::int64_t count : {0, 1, 7, 1001}) {
        for (const int shards : {1, 2, 3, 8}) {
            std::int64_t expectedBegin = 0;
            for (int k = 1; k <= shards; ++k) {
                const IndexRange shard = ShardOf(count, k, shards);
                EXPECT_EQ(shard.begin, expectedBegin);
                EXPECT_GE(shard.end, shard.begin);
                expectedBegin = shard.end;
            }
            EXPECT_EQ(expectedBegin, count);
        }
    }
}

TEST(RunOrderedTest, DeliversInIndexOrderWhateverTheJobCount)
{
    for (const int jobs : {1, 2, 5}) {
        std::vector<std::int64_t> order;
        // The range is half open: indices 3 to 39, 37 values. Index 3 sleeps 1850 microseconds and
        // index 39 only 50.
        RunOrdered(
            IndexRange{3, 40}, jobs,
            [](std::int64_t i) {
                // Later indices finish first, the hardest order to keep.
                std::this_thread::sleep_for(std::chrono::microseconds(50 * (40 - i)));
                return i * i;
            },
            [&](std::int64_t i, std::int64_t square) {
                EXPECT_EQ(square, i * i);
                order.push_back(i);
            });
        ASSERT_EQ(order.size(), 37u) << jobs;
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(order[k], static_cast<std::int64_t>(k) + 3);
    }
}

TEST(RunOrderedTest, ADeliveryErrorStopsTheWorkers)
{
    int delivered = 0;
    EXPECT_THROW(RunOrdered(
                     IndexRange{0, 1000}, 2, [](std::int64_t i) { return i; },
                     [&](std::int64_t i, std::int64_t) {
                         // Counted before the throw, so indices 0 to 10 make 11; a delivery after
                         // the error would raise the count.
                         ++delivered;
                         if (i == 10)
                             throw RunError("stop");
                     }),
                 RunError);
    EXPECT_EQ(delivered, 11);
}

// Out of memory on a worker reaches the caller as the exception it is,
// after the other values before it were delivered; nothing aborts.
TEST(RunOrderedTest, AComputeErrorReachesTheCaller)
{
    std::vector<std::int64_t> delivered;
    EXPECT_THROW(RunOrdered(
                     IndexRange{0, 1000}, 2,
                     [](std::int64_t i) {
                         if (i == 10)
                             throw std::bad_alloc();
                         return i;
                     },
                     [&](std::int64_t i, std::int64_t) { delivered.push_back(i); }),
                 std::bad_alloc);
    // Only an upper bound, since index 10 may fail before all ten earlier values are handed over;
    // what did arrive must be a gapless prefix from 0.
    EXPECT_LE(delivered.size(), 10u);
    for (std::size_t k = 0; k < delivered.size(); ++k)
        EXPECT_EQ(delivered[k], static_cast<std::int64_t>(k));
}

TEST(RunOrderedTest, JobsAreCappedToCoresAndValues)
{
    EXPECT_EQ(EffectiveJobs(100000, 3), std::min(3, UsableCores()));
    // A zero in either argument still gives one job, never none.
    EXPECT_EQ(EffectiveJobs(100000, 0), 1);
    EXPECT_EQ(EffectiveJobs(0, 100), 1);
    EXPECT_LE(EffectiveJobs(100000, 100000), UsableCores());
}

#if defined(__linux__)
// A process held to one core (taskset -c 0, a Slurm task with one CPU) runs
// one job and takes its drive cosines on its own thread, however many cores
// the machine has. The affinity is the calling thread's, so a thread of the
// test's own stands for such a process.
TEST(RunOrderedTest, AProcessHeldToOneCoreRunsOneThread)
{
    std::thread held([] {
        cpu_set_t all;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        // Takes the first core this thread may already use, as core 0 may be outside its mask.
        int first = 0;
        while (!CPU_ISSET(first, &all))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(UsableCores(), 1);
        EXPECT_EQ(EffectiveJobs(8, 1000), 1);
        EXPECT_FALSE(DriveAhead::WorthIt(2000001));
    });
    held.join();
}
#endif

TEST(SetRealFieldTest, OnlyTheRealFields)
{
    RunParameters parameters;
    SetRealField(parameters, 5, 1.25);
    EXPECT_EQ(parameters.forceAmplitude, 1.25);
    SetRealField(parameters, 8, 2.0);
    EXPECT_EQ(parameters.verticalScale, 2.0);
    // Index 6 lies between two accepted ones, so a mere bounds check would not satisfy this.
    EXPECT_THROW(SetRealField(parameters, 6, 1.0), RunError);
    EXPECT_THROW(SetRealField(parameters, 9, 1.0), RunError);
}

}  // namespace
}  // namespace pendulum
