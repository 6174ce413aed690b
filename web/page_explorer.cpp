/*
 * Keeps the diagram's and the section's models, and turns passes and branches into flat arrays of
 * doubles and back. Open must come first, since access to a panel's model throws std::logic_error
 * until then. A change of range runs through Changing, which raises the panel's stamp if the
 * model's generation moved; replacing a model later on raises it directly. Results come back with
 * the stamp they were asked at and are dropped if it is no longer the panel's. The reading
 * functions check counts and lengths, and throw std::invalid_argument on a bad one.
 */
#include "pendulum/web/page_explorer.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

// How many numbers stand before the nine field values: a pass has 8 + 9 = 17 in all, a branch
// request 6 + 9 = 15. The writers' lists and the readers' indices below must agree with these.
constexpr std::size_t kPassHead = 8;
constexpr std::size_t kBranchRequestHead = 6;

// Only the position tells which field a number belongs to; ParametersFrom walks the same table in
// the same order.
void AppendParameters(std::vector<double>& values, const RunParameters& parameters)
{
    for (const RunField& row : kRunFields)
        values.push_back(row.IsReal() ? parameters.*row.real : static_cast<double>(parameters.*row.integer));
}

// A whole number of the page's own making; anything else is a fault of the
// page, said rather than cast.
std::int64_t Whole(double value, double low, double high)
{
    // Written as a negation so that NaN, for which every comparison is false, is refused too. The
    // check has to come before the cast, because casting a double that does not fit the integer
    // type is undefined.
    if (!(value >= low && value <= high) || value != std::floor(value))
        throw std::invalid_argument("the page sent a count out of range: " + std::to_string(value));
    return static_cast<std::int64_t>(value);
}

RunParameters ParametersFrom(std::span<const double> values)
{
    // The callers pass all that follows the head, so this also refuses arrays that are too long: a
    // pass of 18 numbers leaves 10 here and throws.
    if (values.size() != kRunFields.size())
        throw std::invalid_argument("the page sent " + std::to_string(values.size()) + " field values, not 9");
    RunParameters parameters;
    for (std::size_t i = 0; i < kRunFields.size(); ++i) {
        const RunField& row = kRunFields[i];
        if (row.IsReal())
            parameters.*row.real = values[i];
        else
            parameters.*row.integer = static_cast<std::int32_t>(Whole(values[i], INT32_MIN, INT32_MAX));
    }
    return parameters;
}

int FieldFrom(double value)
{
    const int field = static_cast<int>(Whole(value, 0, kFieldCount - 1));
    // The field across is set through its row's real member, as in Pick, so a row with an integer
    // member cannot serve.
    if (!kRunFields[static_cast<std::size_t>(field)].IsReal())
        throw std::invalid_argument("the page sent a field that is not a real one");
    return field;
}

}  // namespace

void PageExplorer::Open(const RunParameters& parameters)
{
    // The first opening leaves the stamps at their starting 1. Later ones never touch the section,
    // and they replace the diagram only if ForParameters returns a new one.
    if (!diagram_) {
        diagram_ = OpeningDiagram(parameters, *FieldNamed(kExplorerAcross[0].option), ExplorerAxis::kOmega);
        section_ = OpeningSection(parameters);
        return;
    }
    if (std::optional<ExplorerModel> anew = diagram_->ForParameters(parameters)) {
        diagram_ = std::move(*anew);
        ++stamps_[0];
    }
}

const ExplorerModel& PageExplorer::Panel(int which) const
{
    // Both models are set together in Open, so testing one is enough.
    if (!diagram_)
        throw std::logic_error("the explorer is not open");
    return which == kSection ? *section_ : *diagram_;
}

// Changes made through this reference do not restamp the panel by themselves. Range changes go
// through Changing; Accept and AcceptBranches need no new stamp, as they only deliver results.
ExplorerModel& PageExplorer::Edit(int which)
{
    if (!diagram_)
        throw std::logic_error("the explorer is not open");
    return which == kSection ? *section_ : *diagram_;
}

template <typename Change>
void PageExplorer::Changing(int which, Change change)
{
    ExplorerModel& model = Edit(which);
    // Generations are compared only within one model. The stamp counts on when a model is
    // replaced, so it is the stamp that the page is given.
    const std::uint64_t generation = model.Generation();
    change(model);
    if (model.Generation() != generation)
        ++stamps_[Index(which)];
}

void PageExplorer::ZoomTo(int which, DrawPoint corner, DrawPoint opposite, double width, double height)
{
    Changing(which, [&](ExplorerModel& model) { model.ZoomTo(corner, opposite, width, height); });
}

void PageExplorer::ZoomAbout(int which, DrawPoint at, double factor, double width, double height)
{
    Changing(which, [&](ExplorerModel& model) { model.ZoomAbout(at, factor, width, height); });
}

void PageExplorer::Pan(int which, double dx, double dy, double width, double height, bool startsDrag)
{
    Changing(which, [&](ExplorerModel& model) { model.Pan(dx, dy, width, height, startsDrag); });
}

void PageExplorer::Back()
{
    Changing(kDiagram, [](ExplorerModel& model) { model.Back(); });
}

void PageExplorer::Forward()
{
    Changing(kDiagram, [](ExplorerModel& model) { model.Forward(); });
}

void PageExplorer::Across(std::size_t row)
{
    const ExplorerModel& shown = Panel(kDiagram);
    // A row past the end of the table counts as row 0.
    const int field = *FieldNamed(kExplorerAcross[row < kExplorerAcross.size() ? row : 0].option);
    // shown refers to the model being replaced. The new one is complete before the assignment, and
    // shown must not be used for the old values after it. The range is not passed on, and the
    // stamp rises even if the same row is chosen again.
    diagram_ = OpeningDiagram(shown.Parameters(), field, shown.Axis());
    ++stamps_[0];
}

void PageExplorer::Up(ExplorerAxis axis)
{
    const ExplorerModel& shown = Panel(kDiagram);
    diagram_ = OpeningDiagram(shown.Parameters(), shown.Field(), axis);
    ++stamps_[0];
}

double PageExplorer::Pick(double px, double width)
{
    const ExplorerModel& shown = Panel(kDiagram);
    const double value = shown.XAt(px, width);
    RunParameters parameters = shown.Parameters();
    parameters.*kRunFields[static_cast<std::size_t>(shown.Field())].real = value;
    // The section keeps its present range, so sections of different values are seen at the same
    // zoom. The diagram and its stamp stay as they are.
    section_ = ExplorerModel::Section(parameters, section_->Range());
    ++stamps_[1];
    return value;
}

bool PageExplorer::Accept(int which, std::uint64_t stamp, int level, std::vector<ExplorerPoint> points)
{
    // A pass asked at stamp 3 that arrives after a zoom has made it 4 ends here.
    if (stamp != Stamp(which))
        return false;
    ExplorerPass pass;
    // The page sends no generation. The matching stamp has shown that the points belong to the
    // present one, so that is filled in for the model.
    pass.generation = Panel(which).Generation();
    pass.level = level;
    return Edit(which).Accept(pass, std::move(points));
}

bool PageExplorer::AcceptBranches(std::uint64_t stamp, std::vector<ExplorerBranchPoint> points)
{
    if (stamp != Stamp(kDiagram))
        return false;
    return Edit(kDiagram).AcceptBranches(Panel(kDiagram).Generation(), std::move(points));
}

std::string PageExplorer::ViewJson(int which, double width, double height, std::optional<DrawPoint> pointer,
                                   std::optional<std::array<DrawPoint, 2>> dragging) const
{
    const ExplorerModel& model = Panel(which);
    return ExplorerViewJson(model, Stamp(which), model.Draw(width, height, pointer, dragging));
}

std::string ExplorerViewJson(const ExplorerModel& model, std::uint64_t stamp, const Drawing& drawing)
{
    std::string json = "{\"drawing\":" + DrawingJson(drawing);
    json += ",\"title\":" + QuotedJson(model.Title());
    json += ",\"level\":" + std::to_string(model.ShownLevel());
    // Complete means that the model has no further pass to ask for.
    json += model.NextPass() ? ",\"complete\":false" : ",\"complete\":true";
    json += ",\"stamp\":" + std::to_string(stamp);
    json += model.CanGoBack() ? ",\"canBack\":true" : ",\"canBack\":false";
    json += model.CanGoForward() ? ",\"canForward\":true" : ",\"canForward\":false";
    json += ",\"points\":" + std::to_string(model.Points().size());
    json += '}';
    return json;
}

// Generation and level are not sent: Accept takes the level and the stamp as arguments of its own.
std::vector<double> ExplorerPassValues(const ExplorerPass& pass)
{
    std::vector<double> values{static_cast<double>(pass.field),
                               pass.first,
                               pass.step,
                               static_cast<double>(pass.count),
                               static_cast<double>(pass.skipPeriods),
                               static_cast<double>(pass.periods),
                               static_cast<double>(pass.shard),
                               static_cast<double>(pass.shards)};
    AppendParameters(values, pass.parameters);
    return values;
}

ExplorerPass ExplorerPassFromValues(std::span<const double> values)
{
    if (values.size() < kPassHead)
        throw std::invalid_argument("the page sent a pass of " + std::to_string(values.size()) + " numbers");
    // Below 2^53, so whole numbers up to here are exact as doubles, and they fit 64 bits.
    constexpr double kLarge = 1e15;
    ExplorerPass pass;
    pass.field = FieldFrom(values[0]);
    pass.first = values[1];
    pass.step = values[2];
    pass.count = Whole(values[3], 1, kLarge);
    pass.skipPeriods = Whole(values[4], 0, kLarge);
    pass.periods = Whole(values[5], 1, kLarge);
    // Read before the shard, which it bounds: shards count from 1, so of 4 shards 1 to 4 are
    // accepted and 5 throws.
    pass.shards = static_cast<int>(Whole(values[7], 1, 1024));
    pass.shard = static_cast<int>(Whole(values[6], 1, pass.shards));
    pass.parameters = ParametersFrom(values.subspan(kPassHead));
    return pass;
}

std::vector<double> ExplorerBranchRequestValues(const ExplorerModel& diagram)
{
    const ExplorerRange& range = diagram.Range();
    std::vector<double> values{static_cast<double>(diagram.Field()),
                               diagram.Axis() == ExplorerAxis::kTheta ? 0.0 : 1.0,
                               range.xMin,
                               range.xMax,
                               range.yMin,
                               range.yMax};
    AppendParameters(values, diagram.Parameters());
    return values;
}

ExplorerModel ExplorerDiagramFromValues(std::span<const double> values)
{
    if (values.size() < kBranchRequestHead)
        throw std::invalid_argument("the page sent a diagram of " + std::to_string(values.size()) + " numbers");
    // Whole lets only 0 and 1 through, so a 2 or a 0.5 throws instead of passing for omega.
    const ExplorerAxis axis = Whole(values[1], 0, 1) == 0 ? ExplorerAxis::kTheta : ExplorerAxis::kOmega;
    return ExplorerModel::Diagram(ParametersFrom(values.subspan(kBranchRequestHead)), FieldFrom(values[0]), axis,
                                  {values[2], values[3], values[4], values[5]});
}

std::vector<double> ExplorerBranchValues(const std::vector<ExplorerBranchPoint>& points)
{
    std::vector<double> values;
    for (const ExplorerBranchPoint& point : points) {
        // A record is five numbers and then its values, so a point with two values takes seven. No
        // total is written; the reader goes on until the array ends.
        values.insert(values.end(), {static_cast<double>(point.branch), point.parameter, point.stable ? 1.0 : 0.0,
                                     static_cast<double>(point.mark), static_cast<double>(point.values.size())});
        values.insert(values.end(), point.values.begin(), point.values.end());
    }
    return values;
}

std::vector<ExplorerBranchPoint> ExplorerBranchesFromValues(std::span<const double> values)
{
    std::vector<ExplorerBranchPoint> points;
    std::size_t at = 0;
    while (at < values.size()) {
        // at never passes the size, so this unsigned subtraction cannot wrap.
        if (values.size() - at < 5)
            throw std::invalid_argument("the page sent a branch point cut short");
        ExplorerBranchPoint point;
        point.branch = static_cast<int>(Whole(values[at], 0, 1 << 20));
        point.parameter = values[at + 1];
        point.stable = values[at + 2] != 0;
        point.mark = static_cast<ExplorerBranchPoint::Mark>(Whole(values[at + 3], 0, 2));
        // A rough bound that keeps the cast in range; the exact check follows once at is past the
        // head. In an array of 12 whose first point has 2 values, at goes from 0 to 5 to 7, and
        // the 5 numbers left can only be a point without values.
        const auto count = static_cast<std::size_t>(Whole(values[at + 4], 0, static_cast<double>(values.size())));
        at += 5;
        if (values.size() - at < count)
            throw std::invalid_argument("the page sent a branch point cut short");
        point.values.assign(values.begin() + static_cast<std::ptrdiff_t>(at),
                            values.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        points.push_back(std::move(point));
    }
    return points;
}

}  // namespace pendulum
