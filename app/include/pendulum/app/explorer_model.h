#pragma once

// The "Explore" view's model, which the window and the page only draw: an
// orbit diagram (a parameter across, the Poincare section's theta or omega
// up), zoomed and panned by pointing, that is computed coarse at once and
// refined while the user looks; and the section of one picked value, its
// points filling in. Each change of range is a new generation: the passes
// of an older one are dropped when they come back, and are best stopped.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/app/drawing.h"
#include "pendulum/sim/run_parameters.h"

namespace pendulum {

// What the picture shows of the section: theta (wrapped) or omega.
enum class ExplorerAxis : std::uint8_t { kTheta, kOmega };

struct ExplorerRange {
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;

    friend bool operator==(const ExplorerRange&, const ExplorerRange&) = default;
};

// One refinement of a picture: so many parameter values (the diagram) and
// so many drive periods left out and recorded at each.
struct ExplorerLevel {
    std::int64_t values = 0;
    std::int64_t skipPeriods = 0;
    std::int64_t periods = 0;
};

// One pass to compute: a sweep of `field` from `first` by `step`, `count`
// values (the section: one value, the base parameters'), at a level. Shard
// k of n computes only the k-th block of the values (ShardOf), as the page's
// Workers share a pass; the blocks in order are the whole pass's points.
struct ExplorerPass {
    std::uint64_t generation = 0;
    int level = 0;
    int field = 0;
    double first = 0;
    double step = 0;
    std::int64_t count = 1;
    std::int64_t skipPeriods = 0;
    std::int64_t periods = 0;
    RunParameters parameters;  // the fields' values for the rest
    int shard = 1;
    int shards = 1;
};

// The parameters a diagram may sweep across, by their options' names, each
// with the range it starts from.
struct ExplorerAcross {
    std::string_view option;
    double low;
    double high;
};
inline constexpr std::array<ExplorerAcross, 3> kExplorerAcross{{
    {"force-amplitude", 0.9, 1.6},
    {"drive-frequency", 0.4, 0.8},
    {"quality-factor", 1.0, 5.0},
}};

struct ExplorerPoint {
    double x = 0;  // the parameter (the diagram) or theta (the section)
    double y = 0;
};

// A point of a periodic orbit's branch over the diagram: at this parameter,
// the orbit's section values up (theta or omega, one per drive period of
// its period), whether it is stable, and whether a fold or a doubling lies
// here.
struct ExplorerBranchPoint {
    int branch = 0;
    double parameter = 0;
    std::vector<double> values;
    bool stable = true;
    enum class Mark : std::uint8_t { kNone, kFold, kDoubling } mark = Mark::kNone;
};

class ExplorerModel {
public:
    enum class Kind : std::uint8_t { kDiagram, kSection };

    // The diagram refines through these; the section through the second list
    // (its values are always one).
    static constexpr std::array<ExplorerLevel, 4> kDiagramLevels{{
        {120, 60, 16},
        {300, 120, 32},
        {500, 200, 50},
        {1000, 300, 80},
    }};
    static constexpr std::array<ExplorerLevel, 4> kSectionLevels{{
        {1, 100, 500},
        {1, 100, 2000},
        {1, 100, 8000},
        {1, 100, 30000},
    }};
    // The picture's margins in pixels: room for the ticks' labels and the title.
    static constexpr double kLeft = 64;
    static constexpr double kRight = 12;
    static constexpr double kTop = 26;
    static constexpr double kBottom = 42;

    // A diagram of `field` (a real field) over the range; a section of the
    // parameters' attractor over a turn of theta and omega in the range.
    static ExplorerModel Diagram(const RunParameters& parameters, int field, ExplorerAxis axis,
                                 const ExplorerRange& range);
    static ExplorerModel Section(const RunParameters& parameters, const ExplorerRange& range);

    Kind GetKind() const { return kind_; }
    int Field() const { return field_; }
    ExplorerAxis Axis() const { return axis_; }
    const ExplorerRange& Range() const { return range_; }
    const RunParameters& Parameters() const { return parameters_; }
    std::uint64_t Generation() const { return generation_; }
    // The finest level whose points are shown; -1 before the first.
    int ShownLevel() const { return shownLevel_; }
    const std::vector<ExplorerPoint>& Points() const { return points_; }

    // The next pass to compute at this generation, none once the finest
    // level is shown (or asked for: one pass at a time).
    std::optional<ExplorerPass> NextPass() const;
    // A pass's points: shown if the pass is of this generation and finer
    // than what is shown; false when they came too late.
    bool Accept(const ExplorerPass& pass, std::vector<ExplorerPoint> points);

    // Pointing, in pixels of a picture of width x height: a new range (and
    // a new generation for the diagram, whose values change with it).
    void ZoomTo(DrawPoint corner, DrawPoint opposite, double width, double height);
    void ZoomAbout(DrawPoint at, double factor, double width, double height);
    // A drag pans in steps: the first (startsDrag) is remembered for Back,
    // the others move on from it, so that Back undoes the whole drag.
    void Pan(double dx, double dy, double width, double height, bool startsDrag = true);
    bool CanGoBack() const { return back_.size() > 0; }
    bool CanGoForward() const { return forward_.size() > 0; }
    void Back();
    void Forward();

    // Branches of periodic orbits over the diagram, computed on request for
    // its range (ComputeExplorerBranches): shown if they are of this
    // generation; a new range drops them.
    bool AcceptBranches(std::uint64_t generation, std::vector<ExplorerBranchPoint> points);
    const std::vector<ExplorerBranchPoint>& Branches() const { return branches_; }

    // The parameter (the diagram) or theta (the section) at a pixel column.
    double XAt(double px, double width) const;
    double YAt(double py, double height) const;

    // The picture: the frame, ticks that follow the range, the points, the
    // title; the pointer's value and a zoom rectangle being dragged, if any.
    Drawing Draw(double width, double height, std::optional<DrawPoint> pointer = std::nullopt,
                 std::optional<std::array<DrawPoint, 2>> dragging = std::nullopt) const;
    // The same view for new field values: none when they differ from the
    // shown ones only in the parameter across (which the diagram sweeps
    // anyway), else the diagram at the same range, to compute anew.
    std::optional<ExplorerModel> ForParameters(const RunParameters& parameters) const;

    // What the title says was computed.
    std::string Title() const;
    // The points shown as the views' Save writes them: the title as a
    // comment, a header naming the columns (the parameter's option and theta
    // or omega; theta and omega for the section), a line a point, each
    // number the shortest text that reads back to it.
    std::string PointsCsv() const;

private:
    ExplorerModel(Kind kind, const RunParameters& parameters, int field, ExplorerAxis axis, const ExplorerRange& range);
    void SetRange(const ExplorerRange& range, bool remember);

    Kind kind_;
    RunParameters parameters_;
    int field_;
    ExplorerAxis axis_;
    ExplorerRange range_;
    std::uint64_t generation_ = 1;
    int shownLevel_ = -1;
    std::vector<ExplorerPoint> points_;
    std::vector<ExplorerBranchPoint> branches_;
    std::vector<ExplorerRange> back_;
    std::vector<ExplorerRange> forward_;
};

// What the view opens with: the diagram across a field of kExplorerAcross
// over its starting range (theta over a turn, omega from -3 to 3), and the
// section over a turn of theta and omega from -3 to 3.
ExplorerModel OpeningDiagram(const RunParameters& parameters, int field, ExplorerAxis axis);
ExplorerModel OpeningSection(const RunParameters& parameters);
// A picked value as a field's text, with the decimal separator the fields
// are read with: the shortest text that reads back to it.
std::string ExplorerValueText(double value, std::string_view decimalSeparator);

// Pointing, in the window and on the page: a notch of the wheel zooms in
// or out by this; a drag shorter than this many pixels is a click.
inline constexpr double kExplorerWheelZoom = 0.8;
inline constexpr double kExplorerClick = 4;

// What "Branches" does, as its tooltip says.
inline constexpr std::string_view kExplorerBranchesTip =
    "The periodic orbits' branches over the range: stable solid, unstable dashed, folds and doublings marked";
// What the views' status line says, in the window and on the page.
inline constexpr std::string_view kExplorerFollowingBranches = "Following the branches...";
inline constexpr std::string_view kExplorerBranchesShown =
    "Branches: stable solid, unstable dashed, folds and doublings marked";
std::string ExplorerNoBranchesStatus(std::string_view failure);
// A value picked on the diagram, whose section the second picture shows.
std::string ExplorerPickedStatus(int field, double value);

// The field's row in kExplorerAcross (the first row for a field not in it).
std::size_t ExplorerAcrossIndex(int field);

// Values at "nice" steps (1, 2 or 5 times a power of ten) within [low, high],
// about `wanted` of them, for an axis's ticks.
std::vector<double> NiceTicks(double low, double high, int wanted);

// A pass computed with the study library's sweep, rk4 at its default steps
// per period, on up to `jobs` threads; control (may be null) stops it.
class StudyControl;
std::vector<ExplorerPoint> ComputeExplorerPass(const ExplorerPass& pass, ExplorerAxis axis, int jobs,
                                               StudyControl* control);

// The branches of periodic orbits across the diagram's range: the attractor
// found at a few values across it (the first periodic one), its orbit by
// Newton, followed both ways by continuation through the range, down its
// cascade of doublings to period 16. Throws the study's errors when no
// periodic attractor is found or Newton fails.
std::vector<ExplorerBranchPoint> ComputeExplorerBranches(const ExplorerModel& model, StudyControl* control);

}  // namespace pendulum
