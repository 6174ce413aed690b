#pragma once

// The page's "Explore" panel: the window's two models, the orbit diagram and
// the picked value's section, kept in the page's own module and driven by
// its JavaScript, whose Workers compute the passes, each a shard of one.
// Passes and branches cross between them as flat arrays of numbers.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pendulum/app/explorer_model.h"

namespace pendulum {

class PageExplorer {
public:
    static constexpr int kDiagram = 0;
    static constexpr int kSection = 1;

    // Opened with the fields' values: the first time at the starting
    // ranges; again as the window's view is, the diagram computed anew only
    // when more than the parameter across changed.
    void Open(const RunParameters& parameters);
    bool IsOpen() const { return diagram_.has_value(); }

    const ExplorerModel& Panel(int which) const;
    // Changes each time a panel's points must be computed anew (a new range
    // of the diagram, a new model): a pass is of the stamp it was asked at,
    // and a Worker still computing an older one may stop.
    std::uint64_t Stamp(int which) const { return stamps_[Index(which)]; }

    void ZoomTo(int which, DrawPoint corner, DrawPoint opposite, double width, double height);
    void ZoomAbout(int which, DrawPoint at, double factor, double width, double height);
    void Pan(int which, double dx, double dy, double width, double height, bool startsDrag);
    void Back();
    void Forward();
    // The diagram across kExplorerAcross's row, or with the other axis up.
    void Across(std::size_t row);
    void Up(ExplorerAxis axis);
    // A click on the diagram at a pixel column: the parameter's value there,
    // whose section the section panel now computes.
    double Pick(double px, double width);

    std::optional<ExplorerPass> NextPass(int which) const { return Panel(which).NextPass(); }
    // A pass's points, the shards joined in order: shown if they are of the
    // panel's stamp and finer than what it shows.
    bool Accept(int which, std::uint64_t stamp, int level, std::vector<ExplorerPoint> points);
    bool AcceptBranches(std::uint64_t stamp, std::vector<ExplorerBranchPoint> points);

    // A panel as the page paints it (ExplorerViewJson).
    std::string ViewJson(int which, double width, double height, std::optional<DrawPoint> pointer,
                         std::optional<std::array<DrawPoint, 2>> dragging) const;

private:
    static std::size_t Index(int which) { return which == kSection ? 1 : 0; }
    ExplorerModel& Edit(int which);
    // Runs a change and restamps the panel if its generation moved.
    template <typename Change>
    void Changing(int which, Change change);

    std::optional<ExplorerModel> diagram_;
    std::optional<ExplorerModel> section_;
    std::array<std::uint64_t, 2> stamps_{1, 1};
};

// A panel's view as JSON: its drawing (DrawingJson), its title, the level it
// shows (-1 for none yet), whether it has all its levels, its stamp, and
// whether back and forward can go.
std::string ExplorerViewJson(const ExplorerModel& model, std::uint64_t stamp, const Drawing& drawing);

// A pass as numbers for a Worker, and back: field, first, step, count, the
// periods left out and recorded, shard, shards, then the nine fields'
// values in reading order (the step counts are 32-bit, exact as doubles).
std::vector<double> ExplorerPassValues(const ExplorerPass& pass);
ExplorerPass ExplorerPassFromValues(std::span<const double> values);

// What a Worker needs to follow the diagram's branches, and back: field,
// axis (0 theta, 1 omega), the range's four sides, then the nine values.
std::vector<double> ExplorerBranchRequestValues(const ExplorerModel& diagram);
ExplorerModel ExplorerDiagramFromValues(std::span<const double> values);

// Branch points as numbers: for each, branch, parameter, stable (0 or 1),
// mark (0 none, 1 fold, 2 doubling), how many values, the values.
std::vector<double> ExplorerBranchValues(const std::vector<ExplorerBranchPoint>& points);
std::vector<ExplorerBranchPoint> ExplorerBranchesFromValues(std::span<const double> values);

}  // namespace pendulum
