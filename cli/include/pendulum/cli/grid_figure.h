#pragma once

// The CSV of the grids of "map" and "basin": their header, their cells' rows,
// and the picture "render" draws again from it alone.

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pendulum/cli/grid_picture.h"
#include "pendulum/study/grid.h"

namespace pendulum {

// The header lines a grid's CSV starts with (shard 1 only), the integrator
// line and the figure's title included, so that the CSV alone redraws it.
std::string GridHeader(GridKind kind, const GridAxis& x, const GridAxis& y, const std::string& integratorLine,
                       const QString& title);
void AppendGridRow(std::string& csv, const GridCell& cell);

// A grid's CSV read back (the shards' files joined in order) as a stream, in
// memory that does not grow with it, into its picture: the header lines
// first, then exactly the grid's cells in row order, every index and value
// as the header has them. Lines of more than kMaxCsvLineBytes and more than
// kMaxCsvOtherLines lines that are not rows are refused. Nothing, with error
// set to a message naming the line, for anything else.
inline constexpr std::size_t kMaxCsvLineBytes = 4096;
inline constexpr int kMaxCsvOtherLines = 8;
std::optional<GridPicture> ReadGridCsv(QIODevice& input, std::string& error);

}  // namespace pendulum
