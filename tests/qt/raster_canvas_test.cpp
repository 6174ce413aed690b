/*
 * Draws on an off-screen RasterCanvas and reads the resulting QImage back pixel by pixel. The line
 * and pixel tests reduce an image to its list of painted points, so a missing pixel and a stray
 * one both fail. Later tests build on this, from one text cell to the whole frame of
 * DrawPlotFrame, and then hand that canvas's image to PlotAreaImage. Label edges are computed from
 * the font's metrics at run time, while axes, ticks and label corners are fixed pixel positions.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <ostream>
#include <vector>

#include "pendulum/app/window_layout.h"
#include "pendulum/plot/plot_frame.h"
#include "pendulum/qt/plot_area_image.h"
#include "pendulum/qt/raster_canvas.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

// Zero in all four channels. qRgb sets alpha to 255, so the black below is 0xff000000 and can be
// told apart from a pixel that was not painted.
constexpr QRgb kTransparent = 0;
const QRgb kRedPixel = qRgb(255, 0, 0);
const QRgb kYellowPixel = qRgb(255, 255, 0);
const QRgb kBlackPixel = qRgb(0, 0, 0);

// Scans row by row and from left to right, so expected lists follow that order and not the order
// of drawing: a line from column 6 to column 2 is listed as 3, 4, 5, 6.
std::vector<QPoint> PaintedPixels(const QImage& image)
{
    std::vector<QPoint> painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kTransparent)
                painted.emplace_back(x, y);
        }
    }
    return painted;
}

TEST(RasterCanvasTest, StartsTransparent)
{
    RasterCanvas canvas(QSize(kClientWidth, kClientHeight));
    EXPECT_EQ(canvas.Image().size(), QSize(kClientWidth, kClientHeight));
    // Without an alpha channel pixel() would report alpha 255, and unpainted pixels could not let
    // a background show through.
    EXPECT_TRUE(canvas.Image().hasAlphaChannel());
    EXPECT_TRUE(PaintedPixels(canvas.Image()).empty());
}

// `pixels` is in the scan order of PaintedPixels and is empty where the line must leave the image
// untouched.
struct LineCase {
    const char* name;
    QPoint from;
    QPoint to;
    std::vector<QPoint> pixels;
};

// GoogleTest finds this by argument-dependent lookup and prints the two end points for a failing
// case instead of raw bytes.
void PrintTo(const LineCase& line, std::ostream* out)
{
    *out << "(" << line.from.x() << "," << line.from.y() << ")-(" << line.to.x() << "," << line.to.y() << ")";
}

class RasterLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RasterLineTest, PaintsTheRunWithoutItsEndPixel)
{
    const LineCase& line = GetParam();
    // Twelve columns by ten rows, so the last pixel is (11, 9). The clipped cases in the table
    // depend on this size.
    RasterCanvas canvas(QSize(12, 10));
    canvas.SetPenColor(kRed);
    canvas.MovePenTo(line.from.x(), line.from.y());
    canvas.LineTo(line.to.x(), line.to.y());
    EXPECT_EQ(PaintedPixels(canvas.Image()), line.pixels);
    // The list above tells painted from unpainted only, so the colour needs its own check.
    for (const QPoint& pixel : line.pixels)
        EXPECT_EQ(canvas.Image().pixel(pixel), kRedPixel);
}

// The start is painted and the end is not, so a line to its own start paints nothing. On the
// shallow line the exact heights at columns 1 and 3 are 0.5 and 1.5, and the expected pixels take
// them up to 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, RasterLineTest,
    ::testing::Values(LineCase{"rightward", {2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
                      LineCase{"leftward", {6, 3}, {2, 3}, {{3, 3}, {4, 3}, {5, 3}, {6, 3}}},
                      LineCase{"downward", {4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
                      LineCase{"toItsStart", {4, 4}, {4, 4}, {}},
                      LineCase{"diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
                      // One pixel per column on a shallow slope, one per row on a steep one.
                      LineCase{"shallow", {0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
                      LineCase{"steep", {0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
                      // Clipped at the image's edges, on both axes.
                      LineCase{"fromLeftOfTheImage", {-3, 2}, {3, 2}, {{0, 2}, {1, 2}, {2, 2}}},
                      LineCase{"pastTheRightEdge", {10, 9}, {14, 9}, {{10, 9}, {11, 9}}},
                      LineCase{"columnThroughTheWholeRange",
                               {11, -2147483647 - 1},
                               {11, 2147483647},
                               [] {
                                   // The line starts far above the image and ends far below, so
                                   // its column is filled from row 0 to row 9. Its length,
                                   // 4294967295, does not fit in a 32-bit int.
                                   std::vector<QPoint> column;
                                   column.reserve(10);
                                   for (int y = 0; y < 10; ++y)
                                       column.emplace_back(11, y);
                                   return column;
                               }()},
                      // Rows and columns far outside, as the frame passes them at huge
                      // scales: nothing painted, and no time spent walking the line.
                      LineCase{"farAbove", {388, -979030592}, {394, -979030592}, {}},
                      LineCase{"farAboveAndAcross", {-2147483647 - 1, -2147483647 - 1}, {2147483647, -5}, {}}),
    CaseName());

TEST(RasterCanvasTest, LineToLeavesTheEndAsTheCurrentPosition)
{
    RasterCanvas canvas(QSize(10, 10));
    canvas.SetPenColor(kRed);
    canvas.MovePenTo(1, 1);
    canvas.LineTo(4, 1);
    // Starts at (4, 1), the pixel the first line left out, which closes the corner; just (4, 4)
    // stays unpainted.
    canvas.LineTo(4, 4);
    EXPECT_EQ(PaintedPixels(canvas.Image()), (std::vector<QPoint>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

TEST(RasterCanvasTest, SetPixelPaintsInsideAndIgnoresOutside)
{
    RasterCanvas canvas(QSize(10, 10));
    canvas.SetPixel(9, 9, kBlack);
    // The first column past the right edge, then the one before the left edge, then a row far
    // above.
    canvas.SetPixel(10, 9, kBlack);
    canvas.SetPixel(-1, 0, kBlack);
    canvas.SetPixel(0, -1381847629, kBlack);
    EXPECT_EQ(PaintedPixels(canvas.Image()), (std::vector<QPoint>{{9, 9}}));
    EXPECT_EQ(canvas.Image().pixel(9, 9), kBlackPixel);
    canvas.Clear();
    EXPECT_TRUE(PaintedPixels(canvas.Image()).empty());
}

// The advance is the distance to where the next character would start. Both the filled cell and
// the move of the current position are measured by it.
int TextWidth(const char* text)
{
    return QFontMetrics(RasterCanvas::PlotFont()).horizontalAdvance(QString::fromUtf8(text));
}

TEST(RasterCanvasTest, PlotFontHasElevenPixelCharacters)
{
    const QFont font = RasterCanvas::PlotFont();
    // Qt returns -1 here for a font sized in points, so this also shows that the size does not
    // depend on the screen's resolution.
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_GT(TextWidth("-3"), TextWidth("3"));
    EXPECT_GT(TextWidth("3"), 0);
}

// The text's cells: every pixel of width x 13 from the corner is the brush
// colour or the black of a glyph, some are black, and nothing lies beyond.
void ExpectTextCell(const QImage& image, QPoint corner, const char* text)
{
    const int width = TextWidth(text);
    int black = 0;
    for (int y = corner.y(); y < corner.y() + 13; ++y) {
        for (int x = corner.x(); x < corner.x() + width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Two exact colours are allowed, so glyphs with smoothed, blended edges would fail
            // here.
            EXPECT_TRUE(pixel == kYellowPixel || pixel == kBlackPixel) << text << " at " << x << "," << y;
            black += pixel == kBlackPixel;
        }
    }
    EXPECT_GT(black, 0) << text;
    // Four probes, one just past the middle of each side. They rule out yellow and nothing else,
    // because an axis or a tick may touch a label in the frame.
    EXPECT_NE(image.pixel(corner.x() + width, corner.y() + 6), kYellowPixel) << text;
    EXPECT_NE(image.pixel(corner.x() + width / 2, corner.y() + 13), kYellowPixel) << text;
    EXPECT_NE(image.pixel(corner.x() - 1, corner.y() + 6), kYellowPixel) << text;
    EXPECT_NE(image.pixel(corner.x() + width / 2, corner.y() - 1), kYellowPixel) << text;
}

TEST(RasterCanvasTest, TextFillsItsCellsWithTheBrushAndMovesThePosition)
{
    RasterCanvas canvas(QSize(60, 30));
    canvas.SetBrushColor(kYellow);
    canvas.DrawTextAt(5, 4, "-12");
    ExpectTextCell(canvas.Image(), QPoint(5, 4), "-12");

    // The line after the text starts where the text ended.
    canvas.SetPenColor(kRed);
    // Aims two columns past the text on its top row, so there is something to paint if the
    // position moved right by the width and kept its row.
    canvas.LineTo(5 + TextWidth("-12") + 2, 4);
    EXPECT_EQ(canvas.Image().pixel(5 + TextWidth("-12"), 4), kRedPixel);
    EXPECT_EQ(canvas.Image().pixel(5 + TextWidth("-12") - 1, 4), kYellowPixel);
}

TEST(RasterCanvasTest, TextFarOutsideIsClippedButStillMovesThePosition)
{
    RasterCanvas canvas(QSize(60, 30));
    canvas.SetBrushColor(kYellow);
    canvas.DrawTextAt(2, -979030592, "3");
    canvas.DrawTextAt(-2147483647 - 1, 5, "-3");
    // Adding the text's width passes the largest int: with a width of 10, 2147483645 becomes
    // -2147483641.
    canvas.DrawTextAt(2147483647 - 2, 5, "-3");
    EXPECT_TRUE(PaintedPixels(canvas.Image()).empty());
    // The last position wrapped around to the far left: a line from there
    // to the image's left edge paints nothing, one to its middle does.
    canvas.SetPenColor(kRed);
    // Had the position stayed on the right, this line would cross the image and paint columns 1 to
    // 59 of row 5.
    canvas.LineTo(0, 5);
    EXPECT_TRUE(PaintedPixels(canvas.Image()).empty());

    // A cell that starts outside and reaches in is drawn in part.
    canvas.DrawTextAt(-3, -6, "Angle");
    // The cell starts at column -3 and spans rows -6 to 6, so this corner is its fourth column and
    // seventh row.
    EXPECT_EQ(canvas.Image().pixel(0, 0), kYellowPixel);
}

TEST(RasterFrameTest, DrawsRedAxesTicksAndYellowLabelCells)
{
    RasterCanvas canvas(QSize(kClientWidth, kClientHeight));
    DrawPlotFrame(canvas, 1);
    const QImage& image = canvas.Image();

    // ASSERT stops at the first gap, so a missing axis does not report hundreds of pixels.
    for (int x = 13; x <= 768; ++x)
        ASSERT_EQ(image.pixel(x, 333), kRedPixel) << x;
    EXPECT_EQ(image.pixel(12, 333), kTransparent);
    EXPECT_EQ(image.pixel(769, 333), kTransparent);
    for (int y = 24; y <= 640; ++y)
        ASSERT_EQ(image.pixel(391, y), kRedPixel) << y;
    EXPECT_EQ(image.pixel(391, 23), kTransparent);
    EXPECT_EQ(image.pixel(391, 641), kTransparent);

    // Ticks stand 120 columns apart on both sides of column 391, which is left out because the
    // omega axis runs there.
    for (int column : {31, 151, 271, 511, 631, 751}) {
        for (int y = 330; y <= 335; ++y)
            EXPECT_EQ(image.pixel(column, y), kRedPixel) << column << "," << y;
        EXPECT_EQ(image.pixel(column, 329), kTransparent) << column;
        EXPECT_EQ(image.pixel(column, 336), kTransparent) << column;
        EXPECT_EQ(image.pixel(column + 1, 331), kTransparent) << column;
    }
    // The spacing is 96 rows, except that the first tick below the axis is 95 away from row 333,
    // at 428. The two halves are not mirror images.
    for (int row : {45, 141, 237, 428, 524, 620}) {
        for (int x = 388; x <= 393; ++x)
            EXPECT_EQ(image.pixel(x, row), kRedPixel) << x << "," << row;
        EXPECT_EQ(image.pixel(387, row), kTransparent) << row;
        EXPECT_EQ(image.pixel(394, row), kTransparent) << row;
    }

    ExpectTextCell(image, {508, 340}, "1");
    ExpectTextCell(image, {25, 340}, "-3");
    ExpectTextCell(image, {712, 310}, "Angle (rad)");
    ExpectTextCell(image, {401, 29}, "Ang. velocity (rad/sec.)");
    ExpectTextCell(image, {379, 39}, "3");
    ExpectTextCell(image, {379, 338}, "0");
    ExpectTextCell(image, {376, 614}, "-3");
}

TEST(RasterFrameTest, SecondFrameCoversPointsUnderItsLabelsOnly)
{
    RasterCanvas canvas(QSize(kClientWidth, kClientHeight));
    DrawPlotFrame(canvas, 1);
    // A run leaves a black brush behind, so the second frame has to set its own label colour.
    canvas.SetBrushColor(kBlack);
    // The "0" label starts at (379, 338) and is 13 rows high, so this is its bottom right pixel.
    // The other point is one column further and must survive the second frame.
    const QPoint underLabel(379 + TextWidth("0") - 1, 350);
    const QPoint besideLabel(379 + TextWidth("0"), 350);
    canvas.SetPixel(underLabel.x(), underLabel.y(), kBlack);
    canvas.SetPixel(besideLabel.x(), besideLabel.y(), kBlack);
    DrawPlotFrame(canvas, 1);
    EXPECT_EQ(canvas.Image().pixel(underLabel), kYellowPixel);
    EXPECT_EQ(canvas.Image().pixel(besideLabel), kBlackPixel);
}

TEST(PlotAreaImageTest, LaysTheRunLayerOverTheBorderedYellowArea)
{
    RasterCanvas canvas(QSize(kClientWidth, kClientHeight));
    DrawPlotFrame(canvas, 1);
    canvas.SetPixel(600, 100, kBlack);
    canvas.SetPixel(5, 5, kBlack);
    const QImage area = PlotAreaImage(canvas.Image());

    // Canvas columns 13 to 768 and rows 24 to 640, both ends included. The expected positions
    // below therefore subtract 13 and 24 from canvas coordinates.
    ASSERT_EQ(area.size(), QSize(756, 617));
    // The border, except where the angle axis covers it on row 333 and the
    // omega axis on column 391.
    for (int x = 0; x < 756; ++x) {
        const QRgb border = x == 391 - 13 ? kRedPixel : kBlackPixel;
        EXPECT_EQ(area.pixel(x, 0), border) << x;
        EXPECT_EQ(area.pixel(x, 616), border) << x;
    }
    EXPECT_EQ(area.pixel(0, 333 - 24), kRedPixel);
    EXPECT_EQ(area.pixel(755, 333 - 24), kRedPixel);
    EXPECT_EQ(area.pixel(0, 100), kBlackPixel);
    EXPECT_EQ(area.pixel(755, 100), kBlackPixel);
    EXPECT_EQ(area.pixel(1, 1), kYellowPixel);
    EXPECT_EQ(area.pixel(754, 615), kYellowPixel);
    EXPECT_EQ(area.pixel(600 - 13, 100 - 24), kBlackPixel);
    // Just under the plotted point the run layer is transparent, so the yellow area shows through.
    EXPECT_EQ(area.pixel(600 - 13, 101 - 24), kYellowPixel);
}

}  // namespace
}  // namespace pendulum
