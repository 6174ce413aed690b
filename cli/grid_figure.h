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
#include "pendulum/study/grid.h"

namespace pendulum {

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
