/*
 * Runs one section study for each value of a swept parameter and hands on its points and detected
 * cycle. A range is either a formula or an explicit list, and SweepValue hides the difference by
 * turning an index into a value. RunSweep takes its shard of the indices and works through them
 * either as a chain, each value starting where the last ended, or in independent batches. Both
 * ways pass through StartValue, CollectSections and FinishValue. CheckSweepRequest is a separate
 * call that RunSweep does not make.
 */
#include "pendulum/study/sweep.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/text_conversion.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/study_request.h"
#include "section_batch.h"

namespace pendulum {

namespace {

// The count of values from start to stop by step, or nothing when there is
// no such range.
std::optional<std::int64_t> ValueCount(double start, double stop, double step, bool& tooMany)
{
    // Tells the callers which of the two messages fits when no count comes back.
    tooMany = false;
    if (!(step > 0) || stop < start)
        return std::nullopt;
    // A stop that start + k step misses by rounding alone still counts.
    const Extended spans = (static_cast<Extended>(stop) - start) / step;
    // Tested before truncation, so the quotient is known to fit an int64.
    if (spans >= 1e15_ext) {
        tooMany = true;
        return std::nullopt;
    }
    // The allowance is a billionth of a step. From 0 to 1 by 0.1 the quotient can fall just under
    // 10, which would truncate to 9; with the allowance it gives 10, and the start makes 11
    // values.
    return TruncToInt64(spans + 1e-9_ext) + 1;
}

}  // namespace

SweepRange MakeSweepRange(double start, double stop, double step)
{
    bool tooMany = false;
    const std::optional<std::int64_t> count = ValueCount(start, stop, step, tooMany);
    if (!count)
        throw StudyRequestError(tooMany ? "the sweep range has too many values"
                                        : "the sweep range needs a positive step and a stop not below the start");
    // The empty list marks a range whose values are computed from start and step.
    return {start, stop, step, *count, {}};
}

SweepRange ParseSweepRange(std::string_view text, std::string_view decimalSeparator)
{
    const std::size_t first = text.find(':');
    // A missing first colon makes the second missing too, so one test below covers both. In
    // "1:1.5:0.1" the colons are at 1 and 5, and the stop is the 3 characters from 2.
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos)
        throw RunError("'" + std::string(text) + "' is not a sweep range start:stop:step");
    SweepRange range;
    range.start = StoreDouble(TextToReal(text.substr(0, first), decimalSeparator));
    range.stop = StoreDouble(TextToReal(text.substr(first + 1, second - first - 1), decimalSeparator));
    range.step = StoreDouble(TextToReal(text.substr(second + 1), decimalSeparator));
    bool tooMany = false;
    const std::optional<std::int64_t> count = ValueCount(range.start, range.stop, range.step, tooMany);
    if (!count)
        throw RunError("'" + std::string(text) +
                       (tooMany ? "' has too many values" : "' needs a positive step and a stop not below the start"));
    range.count = *count;
    return range;
}

// Keeps the values in the order given, duplicates included. Start and stop are therefore the first
// and last values, not necessarily the least and greatest.
SweepRange MakeSweepValues(std::vector<double> values)
{
    if (values.empty())
        throw StudyRequestError("a sweep needs at least one value");
    if (!std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); }))
        throw StudyRequestError("a sweep needs every value finite");
    SweepRange range;
    range.start = values.front();
    range.stop = values.back();
    range.count = static_cast<std::int64_t>(values.size());
    // Moved last, because the lines above still read the vector.
    range.values = std::move(values);
    return range;
}

// The index must lie from 0 to count - 1; it is not checked here.
double SweepValue(const SweepRange& range, std::int64_t index)
{
    if (!range.values.empty())
        return range.values[static_cast<std::size_t>(index)];
    // Multiplying from the start, rather than adding step by step, keeps rounding from building up
    // and gives an index the same value in every shard.
    return StoreDouble(range.start + static_cast<Extended>(index) * range.step);
}

// Shards are numbered from 1. Ten values in 3 shards have boundaries 0, 3, 6 and 10, so the shards
// hold 3, 3 and 4. Neighbours share a boundary, which leaves no gap or overlap, and a shard is
// empty when there are too few values to go round.
IndexRange ShardOf(std::int64_t count, int shard, int shards)
{
    const auto boundary = [&](std::int64_t k) {
        // count * k / shards exactly and without overflow: with count = q *
        // shards + r, it is q * k + r * k / shards, and r * k < 2^62.
        const std::int64_t q = count / shards;
        const std::int64_t r = count % shards;
        return q * k + r * k / shards;
    };
    return {boundary(shard - 1), boundary(shard)};
}

bool IsRealField(int field) { return field >= 0 && field < kFieldCount && kRunFields[field].IsReal(); }

void SetRealField(RunParameters& parameters, int field, double value)
{
    // Must come before the line below, which indexes the table and follows its member pointer
    // unchecked.
    if (!IsRealField(field))
        throw RunError("field " + std::to_string(field) + " is not a real field");
    parameters.*kRunFields[field].real = value;
}

void CheckSweepRequest(const SweepRequest& request)
{
    CheckPeriodTolerance(request.periodTolerance);
    // Skipped periods are integrated like recorded ones, so they count towards the length.
    const std::int64_t periods = request.section.skipPeriods + request.section.periods;
    if (kRunFields[static_cast<std::size_t>(request.field)].real == &RunParameters::driveFrequency) {
        // The longest period is the value nearest 0: an end, or around the
        // index where the range passes 0. A value of exactly 0 fails on its
        // own, but its neighbours may be as small as rounding makes them.
        const SweepRange& range = request.range;
        // A list may be in any order, so no single entry can stand for the longest period and each
        // one is checked.
        if (!range.values.empty()) {
            for (const double value : range.values) {
                if (value != 0)
                    CheckStudyLength(value, periods, request.integrator);
            }
            return;
        }
        const std::int64_t last = range.count - 1;
        // The range passes 0 at index -start / step. From -1 to 1 by 0.3 that is 3.33, rounded to
        // 3; indices 2, 3 and 4 give -0.4, -0.1 and 0.2, so the value nearest 0 is among them.
        const auto nearZero = static_cast<std::int64_t>(
            std::clamp(std::round(-range.start / range.step), 0.0, static_cast<double>(last)));
        for (const std::int64_t index : {std::int64_t{0}, last, nearZero - 1, nearZero, nearZero + 1}) {
            // An index next to nearZero can fall outside the range; clamping it merely checks an
            // end twice.
            const double value = SweepValue(range, std::clamp<std::int64_t>(index, 0, last));
            if (value != 0)
                CheckStudyLength(value, periods, request.integrator);
        }
    } else {
        // The frequency is the same for all values here, so one check covers the sweep.
        CheckStudyLength(request.parameters.driveFrequency, periods, request.integrator);
    }
}

namespace {

// Fills `swept` with a fresh copy of the request's parameters and replaces the one field, so
// nothing carries over from another value.
SweepValueResult StartValue(const SweepRequest& request, std::int64_t index, bool continued, RunParameters& swept)
{
    SweepValueResult result;
    result.index = index;
    result.value = SweepValue(request.range, index);
    result.continued = continued;
    swept = request.parameters;
    SetRealField(swept, request.field, result.value);
    return result;
}

// Also handles failed runs: their error becomes text, and the period is sought in whatever points
// came before the failure.
void FinishValue(const SweepRequest& request, CollectedSection&& section, SweepValueResult& result)
{
    result.points = std::move(section.points);
    if (section.end.error)
        result.error = RunErrorMessage(section.end.error);
    result.cycle = DetectPeriod(result.points, kMaxDetectedPeriod, request.periodTolerance);
}

// The values of a block side by side, each from the fields' start.
std::vector<SweepValueResult> RunSweepValues(const SweepRequest& request, IndexRange values)
{
    std::vector<SweepValueResult> results;
    std::vector<SectionRun> runs;
    for (std::int64_t index = values.begin; index < values.end; ++index) {
        RunParameters swept;
        results.push_back(StartValue(request, index, false, swept));
        // The start is made after the field is set, so a sweep over a starting value takes effect.
        runs.push_back({swept, MakePendulumState(swept)});
    }
    std::vector<CollectedSection> sections = CollectSections(runs, request.section, request.integrator);
    for (std::size_t k = 0; k < results.size(); ++k)
        FinishValue(request, std::move(sections[k]), results[k]);
    return results;
}

// One value continued from where the one before ended.
SweepValueResult RunContinuedValue(const SweepRequest& request, std::int64_t index,
                                   const std::optional<PendulumState>& from, PendulumState& end)
{
    RunParameters swept;
    SweepValueResult result = StartValue(request, index, from.has_value(), swept);
    // Without a state to continue from, the value starts from its own fields.
    const SectionRun run{swept, from.value_or(MakePendulumState(swept))};
    std::vector<CollectedSection> section = CollectSections({&run, 1}, request.section, request.integrator);
    // After a failure this state is not a usable end, and RunSweep discards it.
    end = section[0].end.state;
    FinishValue(request, std::move(section[0]), result);
    return result;
}

}  // namespace

SweepSummary RunSweep(const SweepRequest& request, const std::function<void(SweepValueResult&&)>& deliver)
{
    SweepSummary summary;
    summary.values = ShardOf(request.range.count, request.shard, request.shards);
    const std::int64_t count = summary.values.end - summary.values.begin;
    const auto tally = [&](SweepValueResult&& value) {
        // Counted before the move below, which gives the points away.
        summary.points += static_cast<std::int64_t>(value.points.size());
        summary.failed += value.error ? 1 : 0;
        deliver(std::move(value));
    };
    if (request.continuation != Continuation::None) {
        // A chain: each value waits for the one before, in the order asked for.
        summary.jobs = 1;
        const bool up = request.continuation == Continuation::Up;
        // Empty at first, so the chain of each shard begins from the fields and not from a
        // neighbouring shard's end.
        std::optional<PendulumState> from;
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t index = up ? summary.values.begin + k : summary.values.end - 1 - k;
            PendulumState end;
            SweepValueResult value = RunContinuedValue(request, index, from, end);
            // A failed value breaks the chain: the next one starts afresh and is reported as not
            // continued.
            from = value.error ? std::nullopt : std::optional(end);
            tally(std::move(value));
        }
        return summary;
    }
    summary.jobs = EffectiveJobs(request.jobs, count);
    // No value needs another's end state here, so blocks can be worked on independently.
    RunInBatches(
        summary.values, summary.jobs, [&](IndexRange values) { return RunSweepValues(request, values); },
        [&](SweepValueResult&& value) { tally(std::move(value)); }, request.section.control);
    return summary;
}

}  // namespace pendulum
