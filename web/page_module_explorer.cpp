// The "Explore" panel's side of the module. The page's own instance keeps
// the panel's models (pendulum_explorer_open and the rest); each of the
// explorer's Workers computes shards of passes and the branches
// (pendulum_explorer_compute, pendulum_explorer_branches), and stops as soon
// as the page has moved on from what it computes.

#include <emscripten.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pendulum/app/explorer_model.h"
#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/study_control.h"
#include "pendulum/web/page_explorer.h"
#include "pendulum/web/text_block.h"

// clang-format off
// Whether the page has moved on from a panel's stamp: read from the page's
// shared memory, where it has some (false where not: the pass runs out and
// the page drops it).
EM_JS(int, pendulum_explorer_stale, (int which, double stamp), {
    return Module.explorerStale && Module.explorerStale(which, stamp) ? 1 : 0;
});
// clang-format on

namespace pendulum {
namespace {

PageExplorer& Explorer()
{
    static PageExplorer explorer;
    return explorer;
}

// What the last call hands back: numbers, a text, an error's message.
std::vector<double>& Numbers()
{
    static std::vector<double> numbers;
    return numbers;
}

std::string& Text()
{
    static std::string text;
    return text;
}

std::string& Failure()
{
    static std::string failure;
    return failure;
}

// Stops the work once the page has moved on from its stamp.
StudyControl StaleControl(int which, double stamp)
{
    return StudyControl([which, stamp] {
        if (pendulum_explorer_stale(which, stamp) != 0)
            throw StudyStopped();
    });
}

std::optional<DrawPoint> PointIf(int has, double x, double y)
{
    return has != 0 ? std::optional<DrawPoint>(DrawPoint{x, y}) : std::nullopt;
}

}  // namespace
}  // namespace pendulum

extern "C" {

// What the panel offers and says, as JSON: the parameters across, each with
// its option and description, in kExplorerAcross's order; the branches'
// tooltip and status texts; the wheel's zoom a notch and the longest drag that
// clicks.
EMSCRIPTEN_KEEPALIVE const char* pendulum_explorer_table()
{
    std::string& json = pendulum::Text();
    json = "{\"across\":[";
    for (const pendulum::ExplorerAcross& across : pendulum::kExplorerAcross) {
        const pendulum::RunField& row =
            pendulum::kRunFields[static_cast<std::size_t>(*pendulum::FieldNamed(across.option))];
        if (json.back() != '[')
            json += ',';
        json += "{\"option\":" + pendulum::QuotedJson(across.option) +
                ",\"description\":" + pendulum::QuotedJson(row.description) + '}';
    }
    json += "],\"followingBranches\":" + pendulum::QuotedJson(pendulum::kExplorerFollowingBranches) +
            ",\"branchesShown\":" + pendulum::QuotedJson(pendulum::kExplorerBranchesShown) +
            ",\"branchesTip\":" + pendulum::QuotedJson(pendulum::kExplorerBranchesTip) +
            ",\"wheelZoom\":" + std::to_string(pendulum::kExplorerWheelZoom) +
            ",\"click\":" + std::to_string(pendulum::kExplorerClick) + '}';
    return json.c_str();
}

// Opens the panel with the nine field texts and the decimal separator, as a
// text block; fields that do not read leave the defaults, as in the window.
EMSCRIPTEN_KEEPALIVE void pendulum_explorer_open(const char* texts, int length)
{
    pendulum::TextBlock block(texts, length);
    pendulum::FieldTexts fields;
    for (std::string& field : fields)
        field = block.Next();
    const std::string separator = block.Next();
    pendulum::RunParameters parameters = pendulum::ReadRunParameters(pendulum::DefaultFieldTexts());
    try {
        parameters = pendulum::ReadRunParameters(fields, separator);
    } catch (const pendulum::RunError&) {
    }
    pendulum::Explorer().Open(parameters);
}

// A panel (0 the diagram, 1 the section) at a canvas's size, with the
// pointer and a zoom rectangle being dragged where there are (ViewJson).
EMSCRIPTEN_KEEPALIVE const char* pendulum_explorer_view(int which, double width, double height, int hasPointer,
                                                        double pointerX, double pointerY, int hasDrag, double fromX,
                                                        double fromY, double toX, double toY)
{
    std::optional<std::array<pendulum::DrawPoint, 2>> dragging;
    if (hasDrag != 0)
        dragging = std::array<pendulum::DrawPoint, 2>{pendulum::DrawPoint{fromX, fromY}, pendulum::DrawPoint{toX, toY}};
    pendulum::Text() = pendulum::Explorer().ViewJson(which, width, height,
                                                     pendulum::PointIf(hasPointer, pointerX, pointerY), dragging);
    return pendulum::Text().c_str();
}

EMSCRIPTEN_KEEPALIVE double pendulum_explorer_stamp(int which)
{
    return static_cast<double>(pendulum::Explorer().Stamp(which));
}

// The panel's next pass as numbers (ExplorerPassValues, at
// pendulum_explorer_numbers): returns its level, -1 when the panel has all.
EMSCRIPTEN_KEEPALIVE int pendulum_explorer_next_pass(int which)
{
    const std::optional<pendulum::ExplorerPass> pass = pendulum::Explorer().NextPass(which);
    if (!pass)
        return -1;
    pendulum::Numbers() = pendulum::ExplorerPassValues(*pass);
    return pass->level;
}

EMSCRIPTEN_KEEPALIVE const double* pendulum_explorer_numbers() { return pendulum::Numbers().data(); }
EMSCRIPTEN_KEEPALIVE int pendulum_explorer_numbers_length() { return static_cast<int>(pendulum::Numbers().size()); }
EMSCRIPTEN_KEEPALIVE const char* pendulum_explorer_failure() { return pendulum::Failure().c_str(); }

// A pass's points (x, y pairs), its shards joined in order: 1 when shown.
EMSCRIPTEN_KEEPALIVE int pendulum_explorer_accept(int which, double stamp, int level, const double* xy, int count)
{
    std::vector<pendulum::ExplorerPoint> points(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {xy[2 * i], xy[2 * i + 1]};
    return pendulum::Explorer().Accept(which, static_cast<std::uint64_t>(stamp), level, std::move(points)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void pendulum_explorer_zoom_to(int which, double fromX, double fromY, double toX, double toY,
                                                    double width, double height)
{
    pendulum::Explorer().ZoomTo(which, {fromX, fromY}, {toX, toY}, width, height);
}

EMSCRIPTEN_KEEPALIVE void pendulum_explorer_zoom_about(int which, double x, double y, double factor, double width,
                                                       double height)
{
    pendulum::Explorer().ZoomAbout(which, {x, y}, factor, width, height);
}

// A drag's step of the pointer; its first (startsDrag 1) is the one Back
// returns to.
EMSCRIPTEN_KEEPALIVE void pendulum_explorer_pan(int which, double dx, double dy, double width, double height,
                                                int startsDrag)
{
    pendulum::Explorer().Pan(which, dx, dy, width, height, startsDrag != 0);
}

EMSCRIPTEN_KEEPALIVE void pendulum_explorer_back() { pendulum::Explorer().Back(); }
EMSCRIPTEN_KEEPALIVE void pendulum_explorer_forward() { pendulum::Explorer().Forward(); }
EMSCRIPTEN_KEEPALIVE void pendulum_explorer_across(int row)
{
    pendulum::Explorer().Across(static_cast<std::size_t>(row));
}
EMSCRIPTEN_KEEPALIVE void pendulum_explorer_up(int omega)
{
    pendulum::Explorer().Up(omega != 0 ? pendulum::ExplorerAxis::kOmega : pendulum::ExplorerAxis::kTheta);
}

// A click on the diagram: the value there goes to the section panel; as
// JSON, the field it belongs in (its index in reading order), the text
// for it with the page's separator (a text block), and what the status line
// says.
EMSCRIPTEN_KEEPALIVE const char* pendulum_explorer_pick(double x, double width, const char* block, int length)
{
    const std::string separator = pendulum::TextBlock(block, length).Next();
    pendulum::PageExplorer& explorer = pendulum::Explorer();
    const double value = explorer.Pick(x, width);
    const int field = explorer.Panel(pendulum::PageExplorer::kDiagram).Field();
    pendulum::Text() = "{\"field\":" + std::to_string(field) +
                       ",\"text\":" + pendulum::QuotedJson(pendulum::ExplorerValueText(value, separator)) +
                       ",\"status\":" + pendulum::QuotedJson(pendulum::ExplorerPickedStatus(field, value)) + '}';
    return pendulum::Text().c_str();
}

// What a Worker needs to follow the diagram's branches, as numbers
// (ExplorerBranchRequestValues, at pendulum_explorer_numbers): their count.
EMSCRIPTEN_KEEPALIVE int pendulum_explorer_branch_request()
{
    pendulum::Numbers() =
        pendulum::ExplorerBranchRequestValues(pendulum::Explorer().Panel(pendulum::PageExplorer::kDiagram));
    return static_cast<int>(pendulum::Numbers().size());
}

EMSCRIPTEN_KEEPALIVE int pendulum_explorer_accept_branches(double stamp, const double* values, int count)
{
    return pendulum::Explorer().AcceptBranches(
               static_cast<std::uint64_t>(stamp),
               pendulum::ExplorerBranchesFromValues(std::span<const double>(values, static_cast<std::size_t>(count))))
               ? 1
               : 0;
}

// The diagram as the views' Save writes it: its points, its SVG.
EMSCRIPTEN_KEEPALIVE const char* pendulum_explorer_csv()
{
    pendulum::Text() = pendulum::Explorer().Panel(pendulum::PageExplorer::kDiagram).PointsCsv();
    return pendulum::Text().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pendulum_explorer_svg(double width, double height)
{
    const pendulum::ExplorerModel& diagram = pendulum::Explorer().Panel(pendulum::PageExplorer::kDiagram);
    pendulum::Text() = pendulum::DrawingSvg(diagram.Draw(width, height), width, height, diagram.Title());
    return pendulum::Text().c_str();
}

// In a Worker: a shard of a pass (ExplorerPassValues) with the section's
// theta (axis 0) or omega (1) up. Returns the number of points, their x, y
// pairs at pendulum_explorer_numbers; -1 when the page moved on from the
// panel's stamp; -2 when the pass failed (pendulum_explorer_failure).
EMSCRIPTEN_KEEPALIVE int pendulum_explorer_compute(const double* values, int count, int axis, int which, double stamp)
{
    try {
        const pendulum::ExplorerPass pass =
            pendulum::ExplorerPassFromValues(std::span<const double>(values, static_cast<std::size_t>(count)));
        pendulum::StudyControl control = pendulum::StaleControl(which, stamp);
        const std::vector<pendulum::ExplorerPoint> points = pendulum::ComputeExplorerPass(
            pass, axis == 0 ? pendulum::ExplorerAxis::kTheta : pendulum::ExplorerAxis::kOmega, 1, &control);
        std::vector<double>& numbers = pendulum::Numbers();
        numbers.clear();
        numbers.reserve(2 * points.size());
        for (const pendulum::ExplorerPoint& point : points)
            numbers.insert(numbers.end(), {point.x, point.y});
        return static_cast<int>(points.size());
    } catch (const pendulum::StudyStopped&) {
        return -1;
    } catch (...) {
        pendulum::Failure() = pendulum::CurrentErrorMessage();
        return -2;
    }
}

// In a Worker: the branches over a diagram (ExplorerBranchRequestValues).
// Returns how many numbers (ExplorerBranchValues) are at
// pendulum_explorer_numbers; -1 as for a pass; -2 when none were found,
// pendulum_explorer_failure then saying so as the status line does.
EMSCRIPTEN_KEEPALIVE int pendulum_explorer_branches(const double* values, int count, double stamp)
{
    try {
        const pendulum::ExplorerModel diagram =
            pendulum::ExplorerDiagramFromValues(std::span<const double>(values, static_cast<std::size_t>(count)));
        pendulum::StudyControl control = pendulum::StaleControl(pendulum::PageExplorer::kDiagram, stamp);
        pendulum::Numbers() = pendulum::ExplorerBranchValues(pendulum::ComputeExplorerBranches(diagram, &control));
        return static_cast<int>(pendulum::Numbers().size());
    } catch (const pendulum::StudyStopped&) {
        return -1;
    } catch (...) {
        pendulum::Failure() = pendulum::ExplorerNoBranchesStatus(pendulum::CurrentErrorMessage());
        return -2;
    }
}

}  // extern "C"
