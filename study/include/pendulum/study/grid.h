#pragma once

// Grids of runs: a parameter map over two real fields, or the basins of
// attraction over two starting values. Each cell is a run from the fields'
// start (or the cell's own), classified by its Poincare section.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/cell_outcome.h"
#include "pendulum/study/integrator.h"
#include "pendulum/study/ordered_runner.h"
#include "pendulum/study/section.h"

namespace pendulum {

enum class GridKind { Map, Basin };

// COUNT values of a real field from FIRST to LAST, ends included.
struct GridAxis {
    int field = -1;
    double first = 0;
    double last = 0;
    std::int64_t count = 1;
    // Values given one by one (a caller's array) in place of the even ones
    // from first to last; first and last are then the first and last given.
    std::vector<double> values;

    double Value(std::int64_t index) const;
    double Spacing() const;
    // "force-amplitude=1:1.5:200", as the command line gives it.
    std::string Spec() const;
};

inline constexpr std::int64_t kMaxGridCount = 100000;

// An axis over a real field with 1 to kMaxGridCount values, LAST not below
// FIRST (and above it for more than one value), every value finite. Throws
// StudyRequestError.
GridAxis MakeGridAxis(int field, double first, double last, std::int64_t count);
// An axis of the given values: 1 to kMaxGridCount of them, each finite.
GridAxis MakeGridAxisValues(int field, std::vector<double> values);
// Whether the values of such an axis are all finite: a span past the largest
// double makes them infinite or not numbers.
bool GridAxisIsFinite(double first, double last, std::int64_t count);

// The basin picture when no axes are given: every start over a turn of theta
// and a band of omega, 100 x 100 cells.
GridAxis DefaultBasinXAxis();
GridAxis DefaultBasinYAxis();

struct GridCell {
    std::int64_t iy = 0;
    std::int64_t ix = 0;
    double x = 0;
    double y = 0;
    CellOutcome outcome;
    double lyapunov = 0;  // 0 where not computed
};

// Shards split the rows.
struct GridRequest : SectionBatch {
    GridKind kind = GridKind::Map;
    GridAxis x;
    GridAxis y;
    std::int64_t lyapunovPeriods = 0;  // a chaotic cell's exponent over so many periods; 0: none
};

struct GridSummary {
    IndexRange rows;  // the shard's
    int jobs = 1;
};

// Checks a request up front, every cell as the one with the longest drive
// period. Throws StudyRequestError.
void CheckGridRequest(const GridRequest& request);

// Runs a checked request and hands each cell to deliver on the calling
// thread, row by row.
GridSummary RunGrid(const GridRequest& request, const std::function<void(const GridCell&)>& deliver);

}  // namespace pendulum
