#pragma once

// The grids of "map" and "basin": their axes, their cells' CSV rows, and
// their picture, which "render" draws again from the CSV alone.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/study_figure.h"
#include "pendulum/study/cell_outcome.h"

namespace pendulum {

enum class GridKind { Map, Basin };

// COUNT values of a field from FIRST to LAST, ends included.
struct GridAxis {
    int field = -1;
    double first = 0;
    double last = 0;
    std::int64_t count = 1;

    double Value(std::int64_t index) const;
    double Spacing() const;
    // "force-amplitude=1:1.5:200", as the command line gives it.
    std::string Spec() const;
};

inline constexpr std::int64_t kMaxGridCount = 100000;

// "FIRST:LAST:COUNT", numbers with "."; nothing with error set otherwise.
std::optional<GridAxis> ParseGridAxis(int field, std::string_view spec, std::string& error);

struct GridCell {
    std::int64_t iy = 0;
    std::int64_t ix = 0;
    double x = 0;
    double y = 0;
    CellOutcome outcome;
    double lyapunov = 0;  // 0 where not computed
};

// The header lines a grid's CSV starts with (shard 1 only), the integrator
// line and the figure's title included, so that the CSV alone redraws it.
std::string GridHeader(GridKind kind, const GridAxis& x, const GridAxis& y, const std::string& integratorLine,
                       const QString& title);
void AppendGridRow(std::string& csv, const GridCell& cell);

// A grid read back from its CSV (shards joined in order).
struct GridTable {
    GridKind kind = GridKind::Map;
    GridAxis x;
    GridAxis y;
    std::string integrator;  // what the "# integrator:" line says
    QString title;
    std::vector<GridCell> cells;
};
std::optional<GridTable> ReadGridCsv(std::string_view csv, std::string& error);

// The picture: each cell in the colour of its class (a map: period,
// running, chaos by exponent) or of its attractor (a basin).
StudyFigure GridFigure(GridKind kind, const GridAxis& x, const GridAxis& y, const std::vector<GridCell>& cells,
                       const QString& title);

}  // namespace pendulum
