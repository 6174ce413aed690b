#pragma once

// Bifurcation sweeps: a Poincare section at each value of one real field,
// run from the same start or continued from the value before, each value's
// period detected.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/integrator.h"
#include "pendulum/study/ordered_runner.h"
#include "pendulum/study/section.h"

namespace pendulum {

// The values start, start + step, ... up to stop (included when it is hit
// within rounding), each computed from its index so that any part of the
// sweep gives the same values as the whole.
struct SweepRange {
    double start = 0;
    double stop = 0;
    double step = 0;
    std::int64_t count = 0;
    // Values given one by one (a caller's array) in place of the above: the
    // sweep takes them in this order; start and stop are the first and last.
    std::vector<double> values;
};

// The range from start to stop by step: the step must be positive, stop not
// below start, and the values fewer than 10^15. Throws StudyRequestError.
SweepRange MakeSweepRange(double start, double stop, double step);

// The same from "start:stop:step", each number as a field text is read.
// Throws EConvertError or RunError, whose message quotes the text.
SweepRange ParseSweepRange(std::string_view text, std::string_view decimalSeparator);

// The given values, each finite, at least one. Throws StudyRequestError.
SweepRange MakeSweepValues(std::vector<double> values);

double SweepValue(const SweepRange& range, std::int64_t index);

// Shard k of n (k from 1) of count values: a contiguous block, the blocks in
// shard order covering 0 .. count - 1 exactly once.
IndexRange ShardOf(std::int64_t count, int shard, int shards);

// The real fields of RunParameters by their index in reading order (the two
// step counts are not real fields).
bool IsRealField(int field);
void SetRealField(RunParameters& parameters, int field, double value);

// Which way a continued sweep walks its range.
enum class Continuation { None, Up, Down };

// A sweep: `field` takes the range's values (the shard's block of them), the
// rest of `parameters` stays.
struct SweepRequest : SectionBatch {
    int field = 0;
    SweepRange range;
    Continuation continuation = Continuation::None;
};

// One value's section, as it ends: its points, the period detected (0 for
// none), and the run's error message when the value failed (with the
// points it got before).
struct SweepValueResult {
    std::int64_t index = 0;
    double value = 0;
    bool continued = false;  // started where the value before ended
    int cycle = 0;
    std::vector<SectionPoint> points;
    std::optional<std::string> error;
};

struct SweepSummary {
    IndexRange values;  // the shard's
    int jobs = 1;
    std::int64_t points = 0;
    std::int64_t failed = 0;
};

// Checks a request up front: a drive period of less than one exact step, or a
// study of more than 2^40 of them anywhere in the range, is a typo rather
// than a plan. Throws StudyRequestError.
void CheckSweepRequest(const SweepRequest& request);

// Runs a checked request and hands each value to deliver on the calling
// thread, in the order the values are run: by index, or by the walk of a
// continuation. A continuation runs on one thread; after a failed value it
// starts afresh from the fields.
SweepSummary RunSweep(const SweepRequest& request, const std::function<void(SweepValueResult&&)>& deliver);

}  // namespace pendulum
