#include "cli/grid_figure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

#include "cli/command_line.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/text_conversion.h"
#include "plot/to_qt.h"
#include "run/csv_rows.h"

namespace pendulum {
namespace {

// Two points of section that are one orbit within this: runs end on an
// orbit to far better than this, distinct orbits lie far further apart.
constexpr double kSameAttractor = 1e-2;

// A map gives periods up to this their own colours.
constexpr int kLongestOwnClass = 4;

QColor PaletteColor(std::size_t index) { return ToQColor(kClassColors[index % kClassColors.size()]); }

std::optional<double> ReadNumber(std::string_view text)
{
    try {
        return StoreDouble(TextToReal(text, "."));
    } catch (const RunError&) {
        return std::nullopt;
    }
}

// Chaos shaded by its exponent: darker the more chaotic.
QColor ChaosColor(double lyapunov, double largest)
{
    if (!(lyapunov > 0) || !(largest > 0))
        return ToQColor(kChaosColor);
    const double share = std::clamp(lyapunov / largest, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(0.9 - 0.7 * share), 0.1F, 0.1F);
}

struct Legend {
    std::vector<StudyFigure::LegendEntry> entries;
    void Add(const QColor& color, const QString& label)
    {
        for (const auto& entry : entries)
            if (entry.label == label)
                return;
        entries.push_back({color, label});
    }
};

QString PeriodLabel(const CellOutcome& outcome)
{
    QString label = QStringLiteral("period %1").arg(outcome.cycle);
    if (outcome.winding != 0)
        label += QStringLiteral(", running %1%2")
                     .arg(outcome.winding > 0 ? QStringLiteral("+") : QString(),
                          WithMinusSigns(QString::number(outcome.winding)));
    return label;
}

void ColorMap(const std::vector<GridCell>& cells, std::vector<QColor>& colors, Legend& legend)
{
    double largest = 0;
    for (const GridCell& cell : cells)
        largest = std::max(largest, cell.lyapunov);
    // Classes in a fixed order, so that the same classes get the same
    // colours in every map: periods 1 to 4, librating and running, then the
    // longer periods together.
    const auto classIndex = [](const CellOutcome& outcome) {
        if (outcome.cycle > kLongestOwnClass)
            return 2 * static_cast<std::size_t>(kLongestOwnClass);
        return static_cast<std::size_t>(outcome.cycle - 1) * 2 + (outcome.winding != 0 ? 1 : 0);
    };
    std::map<std::size_t, QString> present;
    for (const GridCell& cell : cells) {
        const CellOutcome& outcome = cell.outcome;
        if (outcome.cycle > 0) {
            colors.push_back(PaletteColor(classIndex(outcome)));
            present.emplace(classIndex(outcome), outcome.cycle > kLongestOwnClass
                                                     ? QStringLiteral("period %1 or more").arg(kLongestOwnClass + 1)
                                                     : PeriodLabel(outcome));
        } else {
            colors.push_back(outcome.cycle == 0 ? ChaosColor(cell.lyapunov, largest) : ToQColor(kFailedColor));
        }
    }
    for (const auto& [index, label] : present)
        legend.Add(PaletteColor(index), label);
    if (std::any_of(cells.begin(), cells.end(), [](const GridCell& c) { return c.outcome.cycle == 0; }))
        legend.Add(ToQColor(kChaosColor),
                   largest > 0 ? QStringLiteral("chaos (redder: smaller exponent)") : QStringLiteral("chaos"));
    if (std::any_of(cells.begin(), cells.end(), [](const GridCell& c) { return c.outcome.cycle == kFailedCell; }))
        legend.Add(ToQColor(kFailedColor), QStringLiteral("run failed"));
}

bool SameAttractor(const CellOutcome& a, const CellOutcome& b)
{
    const double dTheta = std::fabs(std::remainder(a.theta - b.theta, 2 * std::numbers::pi));
    return a.cycle == b.cycle && a.winding == b.winding && dTheta < kSameAttractor &&
           std::fabs(a.omega - b.omega) < kSameAttractor;
}

void ColorBasin(const std::vector<GridCell>& cells, std::vector<QColor>& colors, Legend& legend)
{
    // Attractors numbered in the order the grid's rows first meet them, which
    // the CSV fixes whatever the shards were.
    std::vector<CellOutcome> attractors;
    for (const GridCell& cell : cells) {
        const CellOutcome& outcome = cell.outcome;
        if (outcome.cycle <= 0) {
            colors.push_back(ToQColor(outcome.cycle == 0 ? kChaosColor : kFailedColor));
            legend.Add(colors.back(), outcome.cycle == 0 ? QStringLiteral("chaos") : QStringLiteral("run failed"));
            continue;
        }
        auto found = std::find_if(attractors.begin(), attractors.end(),
                                  [&](const CellOutcome& known) { return SameAttractor(known, outcome); });
        if (found == attractors.end()) {
            attractors.push_back(outcome);
            found = attractors.end() - 1;
        }
        const auto index = static_cast<std::size_t>(found - attractors.begin());
        colors.push_back(PaletteColor(index));
        legend.Add(colors.back(),
                   PeriodLabel(*found) + QStringLiteral(" through (%1, %2)")
                                             .arg(WithMinusSigns(QString::number(found->theta, 'f', 2)),
                                                  WithMinusSigns(QString::number(found->omega, 'f', 2))));
    }
}

}  // namespace

std::string GridHeader(GridKind kind, const GridAxis& x, const GridAxis& y, const std::string& integratorLine,
                       const QString& title)
{
    return std::string(kind == GridKind::Map ? "# map" : "# basin") + " --x " + x.Spec() + " --y " + y.Spec() + "\n" +
           integratorLine + "# title: " + title.toStdString() + "\n" + "iy,ix,x,y,cycle,winding,theta,omega,lyapunov\n";
}

void AppendGridRow(std::string& csv, const GridCell& cell)
{
    AppendCsvRow(csv, cell.iy,
                 {static_cast<double>(cell.ix), cell.x, cell.y, static_cast<double>(cell.outcome.cycle),
                  static_cast<double>(cell.outcome.winding), cell.outcome.theta, cell.outcome.omega, cell.lyapunov});
}

std::optional<GridTable> ReadGridCsv(std::string_view csv, std::string& error)
{
    GridTable table;
    bool sawGrid = false;
    std::size_t lineNumber = 0;
    while (!csv.empty()) {
        const std::size_t end = csv.find('\n');
        const std::string_view line = csv.substr(0, end);
        csv = end == std::string_view::npos ? std::string_view() : csv.substr(end + 1);
        ++lineNumber;
        if (line.starts_with("# map --x ") || line.starts_with("# basin --x ")) {
            table.kind = line.starts_with("# map") ? GridKind::Map : GridKind::Basin;
            const std::size_t xAt = line.find("--x ") + 4;
            const std::size_t yAt = line.find(" --y ");
            if (yAt == std::string_view::npos)
                break;
            bool ok = true;
            for (const auto& [spec, axis] :
                 {std::pair{line.substr(xAt, yAt - xAt), &table.x}, std::pair{line.substr(yAt + 5), &table.y}}) {
                const std::size_t equals = spec.find('=');
                const std::optional<int> field = equals == std::string_view::npos
                                                     ? std::nullopt
                                                     : FieldOptionIndex("--" + std::string(spec.substr(0, equals)));
                std::optional<GridAxis> parsed;
                if (field)
                    parsed = ParseGridAxis(*field, spec.substr(equals + 1), error);
                if (!parsed) {
                    ok = false;
                    break;
                }
                *axis = *parsed;
            }
            if (!ok)
                break;
            sawGrid = true;
            continue;
        }
        if (line.starts_with("# integrator: ")) {
            table.integrator = std::string(line.substr(14));
            continue;
        }
        if (line.starts_with("# title: ")) {
            const std::string_view title = line.substr(9);
            table.title = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
            continue;
        }
        if (line.empty() || line.starts_with("iy,"))
            continue;
        double numbers[10];
        std::size_t count = 0;
        std::string_view rest = line;
        while (count < 10) {
            const std::size_t comma = rest.find(',');
            const std::optional<double> number = ReadNumber(rest.substr(0, comma));
            if (!number)
                break;
            numbers[count++] = *number;
            if (comma == std::string_view::npos)
                break;
            rest = rest.substr(comma + 1);
        }
        if (count != 9) {
            error = "line " + std::to_string(lineNumber) + " is not a row of a map or a basin";
            return std::nullopt;
        }
        GridCell cell;
        cell.iy = static_cast<std::int64_t>(numbers[0]);
        cell.ix = static_cast<std::int64_t>(numbers[1]);
        cell.x = numbers[2];
        cell.y = numbers[3];
        cell.outcome = {static_cast<int>(numbers[4]), static_cast<int>(numbers[5]), numbers[6], numbers[7]};
        cell.lyapunov = numbers[8];
        table.cells.push_back(cell);
    }
    if (!sawGrid) {
        if (error.empty())
            error = "no '# map --x ...' or '# basin --x ...' line: not the CSV of a map or a basin";
        return std::nullopt;
    }
    return table;
}

StudyFigure GridFigure(GridKind kind, const GridAxis& x, const GridAxis& y, const std::vector<GridCell>& cells,
                       const QString& title)
{
    StudyFigure figure;
    figure.style = StudyFigure::Style::Cells;
    figure.title = title;
    figure.xLabel = FieldWords(x.field);
    figure.yLabel = FieldWords(y.field);
    figure.cellSize = QSizeF(x.Spacing(), y.Spacing());
    figure.xRange = {x.first - x.Spacing() / 2, x.last + x.Spacing() / 2};
    figure.yRange = {y.first - y.Spacing() / 2, y.last + y.Spacing() / 2};
    figure.xTicksAtPi = kRunFields[static_cast<std::size_t>(x.field)].real == &RunParameters::startTheta;
    for (const GridCell& cell : cells)
        figure.points.emplace_back(cell.x, cell.y);
    Legend legend;
    if (kind == GridKind::Map)
        ColorMap(cells, figure.colors, legend);
    else
        ColorBasin(cells, figure.colors, legend);
    // A basin can meet many attractors; the legend names the first few.
    if (legend.entries.size() > 12)
        legend.entries.resize(12);
    figure.legend = std::move(legend.entries);
    return figure;
}

}  // namespace pendulum
