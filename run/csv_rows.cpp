/*
 * Appends numbers and whole rows of comma-separated text to a string the caller owns, keeping what
 * it already holds. Both kinds of row end in a newline and go through the AppendNumber overloads,
 * which part integers from doubles.
 */
#include "pendulum/run/csv_rows.h"

#include <array>
#include <charconv>
#include <concepts>

#include "pendulum/sim/decimal_chars.h"

namespace pendulum {
namespace {

template <std::integral Integer>
void AppendNumber(std::string& csv, Integer value)
{
    // A 64-bit integer takes at most 20 characters, so the conversion cannot run out of room.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    csv.append(buffer.data(), result.ptr);
}

// The shortest text that reads back to the same number, always with ".".
void AppendNumber(std::string& csv, double value) { csv += ShortestDecimal(value); }

}  // namespace

void AppendCsvNumber(std::string& csv, double value) { AppendNumber(csv, value); }

void AppendCsvRow(std::string& csv, const StepReport& report)
{
    // The order of the fields has to match the columns of kCsvHeader.
    AppendNumber(csv, report.step);
    csv.push_back(',');
    AppendNumber(csv, report.x);
    csv.push_back(',');
    AppendNumber(csv, report.y);
    csv.push_back(',');
    AppendNumber(csv, report.omega);
    csv.push_back(',');
    AppendNumber(csv, report.theta);
    csv.push_back(',');
    AppendNumber(csv, report.progress);
    csv.push_back('\n');
}

void AppendCsvRow(std::string& csv, std::int64_t leading, std::initializer_list<double> numbers)
{
    AppendNumber(csv, leading);
    // A leading 3 with the numbers 0.5 and 2 gives "3,0.5,2"; with no numbers the row is the 3
    // alone.
    for (const double number : numbers) {
        csv.push_back(',');
        AppendNumber(csv, number);
    }
    csv.push_back('\n');
}

}  // namespace pendulum
