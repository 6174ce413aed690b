#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace pendulum {

struct AxisRange {
    double low = 0;
    double high = 0;
};

// The range a plot shows: the one given, unless it is empty (low == high);
// then the data's extent with a 5% margin, or -1..1 without data.
AxisRange PlotRange(AxisRange given, std::optional<AxisRange> extent);

struct AxisTick {
    double value = 0;
    QString label;
};

// The ticks of an axis over range, about six of them: round numbers (1, 2 or
// 5 times a power of ten), or with atPi multiples of pi labelled as such
// ("−π/2", "π", "3π/2"), unless the range is too short to hold two of them.
// Their labels are written as WithMinusSigns writes them.
std::vector<AxisTick> AxisTicks(AxisRange range, bool atPi);

// A number's text as a figure prints it: each hyphen-minus, of the number
// or of its exponent, a real minus sign (U+2212), which is as wide as a plus
// and stands level with it.
QString WithMinusSigns(QString number);

}  // namespace pendulum
