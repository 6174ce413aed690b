#include "pendulum/study/sweep.h"

#include <cmath>
#include <string>

#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/text_conversion.h"
#include "pendulum/sim/extended_literal.h"

namespace pendulum {

SweepRange ParseSweepRange(std::string_view text, std::string_view decimalSeparator)
{
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos)
        throw RunError("'" + std::string(text) + "' is not a sweep range start:stop:step");
    SweepRange range;
    range.start = StoreDouble(TextToReal(text.substr(0, first), decimalSeparator));
    range.stop = StoreDouble(TextToReal(text.substr(first + 1, second - first - 1), decimalSeparator));
    range.step = StoreDouble(TextToReal(text.substr(second + 1), decimalSeparator));
    if (!(range.step > 0) || range.stop < range.start)
        throw RunError("'" + std::string(text) + "' needs a positive step and a stop not below the start");
    // A stop that start + k step misses by rounding alone still counts.
    const Extended spans = (static_cast<Extended>(range.stop) - range.start) / range.step;
    if (spans >= 1e15_ext)
        throw RunError("'" + std::string(text) + "' has too many values");
    range.count = TruncToInt64(spans + 1e-9_ext) + 1;
    return range;
}

double SweepValue(const SweepRange& range, std::int64_t index)
{
    return StoreDouble(range.start + static_cast<Extended>(index) * range.step);
}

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
    if (!IsRealField(field))
        throw RunError("field " + std::to_string(field) + " is not a real field");
    parameters.*kRunFields[field].real = value;
}

}  // namespace pendulum
