#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "pendulum/cli/study_figure.h"
#include "pendulum/study/attractor_catalog.h"
#include "pendulum/study/grid.h"

namespace pendulum {

// The picture of a map or a basin, built cell by cell as the cells come (from
// the run or from the CSV), in memory that does not grow with the grid: each
// cell in the colour of its class (a map: period, running, chaos by its
// exponent) or of its attractor (a basin). A grid wider or taller than
// kMaxBlocks cells is kept in blocks of whole cells, each showing the last
// cell given in it; a grid of more than kMaxCellRectangles blocks is drawn
// as one image of them, every other one cell by cell.
class GridPicture {
public:
    static constexpr std::int64_t kMaxBlocks = 1024;
    static constexpr std::int64_t kMaxCellRectangles = 65536;
    // A basin keeps so many attractors to tell cells apart; any further one
    // gets a colour of its own without being kept.
    static constexpr std::size_t kMaxAttractors = 65536;

    GridPicture(GridKind kind, const GridAxis& x, const GridAxis& y, QString title);

    // The cells in row order, as the grid's CSV holds them (a shard's rows
    // alone, or all).
    void Add(const GridCell& cell);
    StudyFigure Figure() const;
    const GridAxis& XAxis() const { return x_; }
    const GridAxis& YAxis() const { return y_; }

private:
    // What a block shows: nothing yet, a failed run, chaos, or the index of
    // a periodic class (a map) or attractor (a basin) in the palette.
    static constexpr std::int8_t kEmpty = -1;
    static constexpr std::int8_t kFailed = -2;
    static constexpr std::int8_t kChaos = -3;

    std::int8_t MapCode(const GridCell& cell);
    std::int8_t BasinCode(const CellOutcome& outcome);
    void AddLegend(const QColor& color, const QString& label);
    QColor Color(std::size_t block) const;

    GridKind kind_;
    GridAxis x_;
    GridAxis y_;
    QString title_;
    std::int64_t cellsPerBlockX_ = 1;
    std::int64_t cellsPerBlockY_ = 1;
    std::int64_t blocksX_ = 1;
    std::int64_t blocksY_ = 1;
    std::vector<std::int8_t> codes_;
    std::vector<double> exponents_;  // a map's chaotic blocks' exponents
    double largestExponent_ = 0;
    std::map<std::size_t, QString> mapClasses_;  // the map's periodic classes met, by index
    bool anyChaos_ = false;
    bool anyFailed_ = false;
    AttractorCatalog attractors_{kMaxAttractors};
    std::vector<StudyFigure::LegendEntry> legend_;  // a basin's, as met
};

}  // namespace pendulum
