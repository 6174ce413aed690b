/*
 * Gathers classified cells into a picture whose memory depends on the number of blocks, not of
 * cells. The constructor groups the cells into at most kMaxBlocks blocks along each axis, Add
 * reduces a cell to a one-byte code in its block, and Figure turns the codes into colours. Codes
 * from 0 up are palette places; those for chaos, failure and an empty block have to be negative.
 * Figure belongs after the last Add, since a map's shades of chaos depend on the largest exponent
 * of the grid.
 */
#include "pendulum/cli/grid_picture.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>

#include "pendulum/cli/plot_axis.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

// A map gives periods up to this their own colours.
constexpr int kLongestOwnClass = 4;

// A basin can meet many attractors; the legend names the first few.
constexpr std::size_t kLegendEntries = 12;

// Wraps round, so colours repeat past the end of the palette: with 10 colours, index 12 would take
// colour 2.
QColor PaletteColor(std::size_t index) { return ToQColor(kClassColors[index % kClassColors.size()]); }

// Chaos shaded by its exponent: darker the more chaotic.
QColor ChaosColor(double lyapunov, double largest)
{
    // Written as negated comparisons so that NaN, too, gets the plain chaos colour. This also
    // keeps the division below from a largest exponent of 0.
    if (!(lyapunov > 0) || !(largest > 0))
        return ToQColor(kChaosColor);
    // An exponent of 0.1 where the largest is 0.2 gives a share of 0.5 and a red of 0.9 - 0.35 =
    // 0.55; the largest itself gets 0.2.
    const double share = std::clamp(lyapunov / largest, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(0.9 - 0.7 * share), 0.1F, 0.1F);
}

// Period 2 with winding 1 reads "period 2, running +1". The plus is added by hand because
// QString::number writes a sign for negative numbers only.
QString PeriodLabel(const CellOutcome& outcome)
{
    QString label = QStringLiteral("period %1").arg(outcome.cycle);
    if (outcome.winding != 0)
        label += QStringLiteral(", running %1%2")
                     .arg(outcome.winding > 0 ? QStringLiteral("+") : QString(),
                          WithMinusSigns(QString::number(outcome.winding)));
    return label;
}

// Rounds up, for a not negative and b above 0: 7 cells in blocks of 3 give (7 + 2) / 3 = 3 blocks.
std::int64_t CeilDivide(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

}  // namespace

GridPicture::GridPicture(GridKind kind, const GridAxis& x, const GridAxis& y, QString title)
    : kind_(kind)
    , x_(x)
    , y_(y)
    , title_(std::move(title))
{
    // The fewest cells per block that keep the blocks within the limit. If the limit were 1000,
    // 2500 cells would take 3 per block and 834 blocks, the last holding a single cell. Both
    // counts must be at least 1, as a count of 0 would make the next divisions divide by 0.
    cellsPerBlockX_ = CeilDivide(x.count, kMaxBlocks);
    cellsPerBlockY_ = CeilDivide(y.count, kMaxBlocks);
    blocksX_ = CeilDivide(x.count, cellsPerBlockX_);
    blocksY_ = CeilDivide(y.count, cellsPerBlockY_);
    const auto blocks = static_cast<std::size_t>(blocksX_ * blocksY_);
    // Blocks that no cell reaches, such as the rows of other shards, keep this code and are left
    // undrawn.
    codes_.assign(blocks, kEmpty);
    if (kind == GridKind::Map)
        exponents_.assign(blocks, 0);
}

void GridPicture::Add(const GridCell& cell)
{
    // The divisions come first and drop the remainder: with 3 cells per block and 834 blocks in a
    // row, iy 7 and ix 10 give 2 * 834 + 3 = 1671. Where a block holds several cells, the last one
    // added decides its colour.
    const auto block = static_cast<std::size_t>(cell.iy / cellsPerBlockY_ * blocksX_ + cell.ix / cellsPerBlockX_);
    if (kind_ == GridKind::Map) {
        codes_[block] = MapCode(cell);
        exponents_[block] = cell.lyapunov;
    } else {
        codes_[block] = BasinCode(cell.outcome);
    }
}

// Besides giving the code, notes what the legend needs: the largest exponent, the classes met, and
// whether there was chaos or a failed run. It does so for each cell, also for one whose block is
// overwritten later.
std::int8_t GridPicture::MapCode(const GridCell& cell)
{
    const CellOutcome& outcome = cell.outcome;
    // With the old value as the first argument, std::max keeps it when the exponent is NaN.
    largestExponent_ = std::max(largestExponent_, cell.lyapunov);
    if (outcome.cycle == 0) {
        anyChaos_ = true;
        return kChaos;
    }
    if (outcome.cycle < 0) {
        anyFailed_ = anyFailed_ || outcome.cycle == kFailedCell;
        return kFailed;
    }
    // Classes in a fixed order, so that the same classes get the same
    // colours in every map: periods 1 to 4, librating and running, then the
    // longer periods together.
    const std::size_t index = outcome.cycle > kLongestOwnClass
                                  ? 2 * static_cast<std::size_t>(kLongestOwnClass)
                                  : static_cast<std::size_t>(outcome.cycle - 1) * 2 + (outcome.winding != 0 ? 1 : 0);
    // Period 3 running has index (3 - 1) * 2 + 1 = 5, and the longer periods share 8. The first
    // cell met of a class gives the label.
    if (!mapClasses_.contains(index))
        mapClasses_.emplace(index, outcome.cycle > kLongestOwnClass
                                       ? QStringLiteral("period %1 or more").arg(kLongestOwnClass + 1)
                                       : PeriodLabel(outcome));
    return static_cast<std::int8_t>(index);
}

std::int8_t GridPicture::BasinCode(const CellOutcome& outcome)
{
    if (outcome.cycle <= 0) {
        const bool chaos = outcome.cycle == 0;
        // A reference to the flag of the case at hand, so that setting it below makes the legend
        // entry appear once.
        bool& seen = chaos ? anyChaos_ : anyFailed_;
        if (!seen)
            AddLegend(ToQColor(chaos ? kChaosColor : kFailedColor),
                      chaos ? QStringLiteral("chaos") : QStringLiteral("run failed"));
        seen = true;
        return chaos ? kChaos : kFailed;
    }
    // Attractors numbered in the order the grid's rows first meet them, which
    // the CSV fixes whatever the shards were.
    const std::int64_t before = attractors_.Count();
    // Label can add a new attractor, so the count taken before the call tells whether this outcome
    // was a new one.
    const auto found = static_cast<std::size_t>(attractors_.Label(outcome));
    if (attractors_.Count() > before)
        AddLegend(PaletteColor(found),
                  PeriodLabel(outcome) + QStringLiteral(" through (%1, %2)")
                                             .arg(WithMinusSigns(QString::number(outcome.theta, 'f', 2)),
                                                  WithMinusSigns(QString::number(outcome.omega, 'f', 2))));
    // Stored already wrapped to the palette, so the code stays small however many attractors there
    // are; the legend colour wraps in the same way and matches.
    return static_cast<std::int8_t>(found % kClassColors.size());
}

void GridPicture::AddLegend(const QColor& color, const QString& label)
{
    if (legend_.size() >= kLegendEntries)
        return;
    // Two attractors whose section points agree to two decimals, such as 0.101 and 0.104, have the
    // same label and share the first one's entry.
    for (const auto& entry : legend_)
        if (entry.label == label)
            return;
    legend_.push_back({color, label});
}

// Must not be asked about an empty block, which would come out as chaos; Figure skips those first.
// The exponents are read for maps alone, because a basin has none.
QColor GridPicture::Color(std::size_t block) const
{
    const std::int8_t code = codes_[block];
    if (code >= 0)
        return PaletteColor(static_cast<std::size_t>(code));
    if (code == kFailed)
        return ToQColor(kFailedColor);
    return kind_ == GridKind::Map ? ChaosColor(exponents_[block], largestExponent_) : ToQColor(kChaosColor);
}

StudyFigure GridPicture::Figure() const
{
    StudyFigure figure;
    figure.style = StudyFigure::Style::Cells;
    figure.title = title_;
    figure.xLabel = FieldWords(x_.field);
    figure.yLabel = FieldWords(y_.field);
    figure.cellSize = QSizeF(x_.Spacing(), y_.Spacing());
    // Values lie at the centres of their cells, so the range goes half a cell further on both
    // sides: 0 to 10 in steps of 1 becomes -0.5 to 10.5.
    figure.xRange = {x_.first - x_.Spacing() / 2, x_.last + x_.Spacing() / 2};
    figure.yRange = {y_.first - y_.Spacing() / 2, y_.last + y_.Spacing() / 2};
    figure.xTicksAtPi = kRunFields[static_cast<std::size_t>(x_.field)].real == &RunParameters::startTheta;
    // Separate rectangles need one cell per block and a limited number of them; otherwise the grid
    // becomes an image with one pixel per block.
    const bool cellByCell = cellsPerBlockX_ == 1 && cellsPerBlockY_ == 1 && blocksX_ * blocksY_ <= kMaxCellRectangles;
    QImage image;
    if (!cellByCell) {
        image = QImage(static_cast<int>(blocksX_), static_cast<int>(blocksY_), QImage::Format_ARGB32);
        if (image.isNull())
            throw std::bad_alloc();
        // A new QImage has undefined contents, and the pixels of empty blocks are not written
        // below.
        image.fill(Qt::transparent);
    }
    for (std::int64_t by = 0; by < blocksY_; ++by) {
        for (std::int64_t bx = 0; bx < blocksX_; ++bx) {
            const auto block = static_cast<std::size_t>(by * blocksX_ + bx);
            if (codes_[block] == kEmpty)
                continue;
            if (cellByCell) {
                // One cell per block here, so the block's indexes are also the cell's.
                figure.points.emplace_back(x_.Value(bx), y_.Value(by));
                figure.colors.push_back(Color(block));
            } else {
                // Image rows count downwards and y upwards: of 100 rows, block row 0 goes to pixel
                // row 99.
                image.setPixelColor(static_cast<int>(bx), static_cast<int>(blocksY_ - 1 - by), Color(block));
            }
        }
    }
    if (!cellByCell) {
        // Whole blocks of cells: the last block of a row or a column may
        // reach past the grid, where the figure clips it.
        const double left = x_.first - x_.Spacing() / 2;
        const double bottom = y_.first - y_.Spacing() / 2;
        figure.cellImage = image;
        // Takes whole blocks: 2500 cells of width 1 from 0 on, in 834 blocks of 3, reach from -0.5
        // to 2501.5, while xRange ends at 2499.5.
        figure.cellImageX = {left, left + static_cast<double>(blocksX_ * cellsPerBlockX_) * x_.Spacing()};
        figure.cellImageY = {bottom, bottom + static_cast<double>(blocksY_ * cellsPerBlockY_) * y_.Spacing()};
    }
    // A map's legend is put together only now, because the text for chaos depends on the largest
    // exponent; a basin's has grown in the order its attractors were met.
    if (kind_ == GridKind::Map) {
        for (const auto& [index, label] : mapClasses_)
            figure.legend.push_back({PaletteColor(index), label});
        if (anyChaos_)
            figure.legend.push_back({ToQColor(kChaosColor), largestExponent_ > 0
                                                                ? QStringLiteral("chaos (redder: smaller exponent)")
                                                                : QStringLiteral("chaos")});
        if (anyFailed_)
            figure.legend.push_back({ToQColor(kFailedColor), QStringLiteral("run failed")});
    } else {
        figure.legend = legend_;
    }
    // A map has at most 9 classes, chaos and failure, 11 entries in all. With kLongestOwnClass at
    // 5 there could be 13, and the entry for failed runs would be the first to go.
    if (figure.legend.size() > kLegendEntries)
        figure.legend.resize(kLegendEntries);
    return figure;
}

}  // namespace pendulum
