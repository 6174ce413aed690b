#include "pendulum/plot/plot_frame.h"

#include <cstdint>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/plot_area.h"

namespace pendulum {
namespace {

// Radians across the width of the angle axis, and from its origin to the
// right end; the second is exactly half the first in 80 bits.
constexpr Extended kTwoPiFrame = 6.283_ext;
constexpr Extended kPiFrame = 3.1415_ext;
static_assert(kTwoPiFrame / 2 == kPiFrame);

// Divisor of the omega tick spacing: 333 rows stand for 3 / 1.16 units.
constexpr Extended kOmegaTickDivisor = 1.16_ext;

// The omega labels' offsets from row 333 per unit of scale. K1 and K2 are the
// 80-bit quotients (j * 111) / 1.16, so the labels "1" to "3" move with exactly
// the same product as the ticks above the axis; M1 to M3 place the negative
// labels a few rows above the ticks below the axis.
constexpr Extended kK1 = 95.68965517241379311_ext;
constexpr Extended kK2 = 191.37931034482758622_ext;
constexpr Extended kK3 = 287.0689655172413793_ext;
constexpr Extended kM1 = 88.93103448275862069_ext;
constexpr Extended kM2 = 184.93103448275862069_ext;
constexpr Extended kM3 = 281.9310344827586207_ext;

// The axes span the plotting area and cross on the mapping's origin row;
// lines leave out their end pixel, so the ends are the first pixels past the
// area. The labels keep their places relative to the axes.
constexpr std::int32_t kAxisLeft = kPlotArea.left;
constexpr std::int32_t kAxisRightEnd = kPlotArea.Right();
constexpr std::int32_t kAxisRow = kPlotOriginY;
constexpr std::int32_t kOmegaAxisTop = kPlotArea.top;
constexpr std::int32_t kOmegaAxisEnd = kPlotArea.Bottom();
constexpr std::int32_t kTickHalfLength = 3;
constexpr std::int32_t kAngleTickTop = kAxisRow - kTickHalfLength;
constexpr std::int32_t kAngleTickEnd = kAxisRow + kTickHalfLength;
constexpr std::int32_t kAngleLabelRow = kAxisRow + 7;
constexpr std::int32_t kAngleTitleColumn = kAxisRightEnd - 57;
constexpr std::int32_t kAngleTitleRow = kAxisRow - 23;
constexpr std::int32_t kOmegaLabelBaseRow = kAxisRow - 6;
constexpr std::int32_t kOmegaTitleRow = kOmegaAxisTop + 5;
constexpr std::int32_t kZeroLabelRow = kAxisRow + 5;
// The operations as the frame's tests list them. The omega ticks' spacing
// takes the axis row as a length, so the whole frame is tied to row 333.
static_assert(kAxisLeft == 13 && kAxisRightEnd == 769 && kAxisRow == 333);
static_assert(kOmegaAxisTop == 24 && kOmegaAxisEnd == 641);
static_assert(kAngleTickTop == 330 && kAngleTickEnd == 336 && kAngleLabelRow == 340);
static_assert(kAngleTitleColumn == 712 && kAngleTitleRow == 310);
static_assert(kOmegaLabelBaseRow == 327 && kOmegaTitleRow == 29 && kZeroLabelRow == 338);

// The frame's pixels per radian, stored as a double like every value the
// frame keeps between operations.
double PixelsPerRadian() { return StoreDouble(static_cast<Extended>(kAxisRightEnd - kAxisLeft) / kTwoPiFrame); }

// Distance in rows of omega tick j from the axis; ((j / 3) * 333) / 1.16 is
// exactly the label offset K_j, which keeps tick and label together.
Extended OmegaTickOffset(int j, double verticalScale)
{
    return ((static_cast<Extended>(j) / 3) * kAxisRow) / kOmegaTickDivisor * verticalScale;
}

}  // namespace

void DrawPlotFrame(PlotCanvas& canvas, double verticalScale)
{
    const Extended s = verticalScale;
    const double p = PixelsPerRadian();
    const Extended pixelsPerRadian = p;
    const Extended a = kPiFrame * pixelsPerRadian;
    const std::int32_t x0 = TruncToInt32Low(kAxisRightEnd - a);
    const std::int32_t tickSpacing = TruncToInt32Low(pixelsPerRadian);

    canvas.SetPenColor(kAxisColor);
    canvas.MovePenTo(kAxisLeft, kAxisRow);
    canvas.LineTo(kAxisRightEnd, kAxisRow);
    for (int sign : {1, -1}) {
        for (int k = 1; k <= 3; ++k) {
            const std::int32_t column = x0 + sign * k * tickSpacing;
            canvas.MovePenTo(column, kAngleTickTop);
            canvas.LineTo(column, kAngleTickEnd);
        }
    }

    canvas.SetBrushColor(kPlotAreaColor);
    const Extended positiveLabelBase = (kAxisRightEnd - 3) - a;
    canvas.DrawTextAt(TruncToInt32Low(positiveLabelBase + pixelsPerRadian), kAngleLabelRow, "1");
    canvas.DrawTextAt(TruncToInt32Low(positiveLabelBase + 2 * pixelsPerRadian), kAngleLabelRow, "2");
    canvas.DrawTextAt(TruncToInt32Low(positiveLabelBase + 3 * pixelsPerRadian), kAngleLabelRow, "3");
    canvas.DrawTextAt(kAngleTitleColumn, kAngleTitleRow, "Angle (rad)");
    const Extended negativeLabelBase = (kAxisRightEnd - 5) - a;
    canvas.DrawTextAt(TruncToInt32Low(negativeLabelBase - pixelsPerRadian), kAngleLabelRow, "-1");
    canvas.DrawTextAt(TruncToInt32Low(negativeLabelBase - 2 * pixelsPerRadian), kAngleLabelRow, "-2");
    canvas.DrawTextAt(TruncToInt32Low(negativeLabelBase - 3 * pixelsPerRadian), kAngleLabelRow, "-3");

    canvas.MovePenTo(x0, kOmegaAxisTop);
    canvas.LineTo(x0, kOmegaAxisEnd);
    for (int j = 1; j <= 3; ++j) {
        const Extended offset = OmegaTickOffset(j, verticalScale);
        const std::int32_t above = TruncToInt32Low(kAxisRow - offset);
        canvas.MovePenTo(x0 - kTickHalfLength, above);
        canvas.LineTo(x0 + kTickHalfLength, above);
        const std::int32_t below = TruncToInt32Low(offset + kAxisRow);
        canvas.MovePenTo(x0 - kTickHalfLength, below);
        canvas.LineTo(x0 + kTickHalfLength, below);
    }

    const std::int32_t positiveLabelColumn = TruncToInt32Low((kAxisRightEnd - 12) - a);
    canvas.DrawTextAt(positiveLabelColumn, TruncToInt32Low(kOmegaLabelBaseRow - kK3 * s), "3");
    canvas.DrawTextAt(positiveLabelColumn, TruncToInt32Low(kOmegaLabelBaseRow - kK2 * s), "2");
    canvas.DrawTextAt(positiveLabelColumn, TruncToInt32Low(kOmegaLabelBaseRow - kK1 * s), "1");
    canvas.DrawTextAt(TruncToInt32Low((kAxisRightEnd + 10) - a), kOmegaTitleRow, "Ang. velocity (rad/sec.)");
    canvas.DrawTextAt(positiveLabelColumn, kZeroLabelRow, "0");
    const std::int32_t negativeLabelColumn = TruncToInt32Low((kAxisRightEnd - 15) - a);
    canvas.DrawTextAt(negativeLabelColumn, TruncToInt32Low(kM1 * s + kAxisRow), "-1");
    canvas.DrawTextAt(negativeLabelColumn, TruncToInt32Low(kM2 * s + kAxisRow), "-2");
    canvas.DrawTextAt(negativeLabelColumn, TruncToInt32Low(kM3 * s + kAxisRow), "-3");
}

}  // namespace pendulum
