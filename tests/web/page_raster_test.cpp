/*
 * Runs the same field texts through two windows, one drawing on a Qt raster and one on the page's
 * own surface, and compares the two plotting areas. The desktop side reports a failed run by
 * throwing, the page side in the outcome it returns, so the test first checks that both failed or
 * neither did. QtText gives the page glyphs in the font named by RasterCanvas, so that a
 * difference points at the drawing and not at the typeface.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <ostream>
#include <string>

#include "pendulum/app/window_layout.h"
#include "pendulum/qt/plot_area_image.h"
#include "pendulum/qt/raster_canvas.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/sim/plot_area.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/web/page_window.h"
#include "tests/support/unwatched_window.h"

namespace pendulum {
namespace {

// The desktop's text as a TextInk: Qt's face, widths and glyphs.
class QtText final : public TextInk {
public:
    std::int32_t Width(std::string_view text) override
    {
        return QFontMetrics(RasterCanvas::PlotFont())
            .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    void Draw(std::string_view text, std::int32_t width, std::span<std::uint8_t> ink) override
    {
        // The image starts transparent, so after drawing, a pixel's alpha alone tells whether a
        // glyph touched it.
        QImage glyphs(width, kTextCellHeight, QImage::Format_ARGB32);
        glyphs.fill(Qt::transparent);
        QPainter painter(&glyphs);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        const QFont font = RasterCanvas::PlotFont();
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText places the baseline, not the top; moving down by the ascent puts the top of the
        // font at row 0.
        painter.drawText(QPoint(0, QFontMetrics(font).ascent()),
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        painter.end();
        // The mask is stored row by row, width bytes to a row: with width 10, pixel (3, 2) is byte
        // 2 * 10 + 3 = 23. Any alpha above zero becomes 1.
        for (int y = 0; y < kTextCellHeight; ++y) {
            for (int x = 0; x < width; ++x)
                ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    qAlpha(glyphs.pixel(x, y)) != 0;
        }
    }
};

// The clock stands still and no stop is asked for, so a run goes on to its own end or error.
// Frames are dropped because the test reads the page's surface afterwards.
class SilentHost final : public PageHost {
public:
    double NowMilliseconds() override { return 0; }
    void Present(const PageFrame&) override {}
    bool StopRequested() override { return false; }
};

// The desktop's side: a window drawing on the raster of the client area.
using RasterWindow = UnwatchedWindow<RasterCanvas>;

// Each change pairs an option name with the text that replaces its default; an empty list runs the
// defaults.
struct Case {
    const char* name;
    std::vector<std::pair<std::string_view, std::string>> changes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const Case& runCase, std::ostream* out) { *out << runCase.name; }

class PageRasterTest : public testing::TestWithParam<Case> {};

// With the same text, the page's plotting area is the desktop's, pixel for
// pixel: the frame's lines, its text cells and every point.
TEST_P(PageRasterTest, ThePlottingAreaIsTheDesktops)
{
    FieldTexts texts = DefaultFieldTexts();
    for (const auto& [option, text] : GetParam().changes)
        texts[static_cast<std::size_t>(FieldNamed(option).value())] = text;

    RasterWindow desktop(texts, QSize(kClientWidth, kClientHeight));
    std::optional<std::string> desktopError;
    // The error is kept rather than passed on, so what was drawn before the failure is still
    // compared below.
    try {
        RunSimulation(desktop);
    } catch (const RunError& error) {
        desktopError = error.Message();
    }
    QtText text;
    SilentHost host;
    PageWindow page(text, host);
    const PageRunOutcome outcome = page.Run(texts, ".");
    EXPECT_EQ(outcome.error.has_value(), desktopError.has_value());

    const QImage expected = PlotAreaImage(desktop.Drawn().Image());
    const std::span<const std::uint8_t> pixels = page.Surface().Pixels();
    int differing = 0;
    for (int y = 0; y < kPlotArea.height; ++y) {
        for (int x = 0; x < kPlotArea.width; ++x) {
            // Four bytes to a pixel, in the order red, green, blue, alpha: pixel (2, 1) starts at
            // (kPlotArea.width + 2) * 4. The page's alpha has to be 255 throughout.
            const std::size_t i = (static_cast<std::size_t>(y) * kPlotArea.width + static_cast<std::size_t>(x)) * 4;
            const QRgb want = expected.pixel(x, y);
            if (qRed(want) != pixels[i] || qGreen(want) != pixels[i + 1] || qBlue(want) != pixels[i + 2] ||
                pixels[i + 3] != 255) {
                // Only the first five differences are reported one by one, but all are counted for
                // the final check.
                if (++differing <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// The last argument makes each case's name part of its test name, so the names have to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Runs, PageRasterTest,
    testing::Values(Case{"DefaultTexts", {}},
                    Case{"TallScaleAndSteepTicks", {{"vertical-scale", "2.5"}, {"step-count", "400000"}}},
                    Case{"FrameOnlyThenBadScale", {{"vertical-scale", "1e30"}}},
                    Case{"SampledFromTheStart",
                         {{"omitted-steps", "0"}, {"step-count", "300000"}, {"force-amplitude", "1.2"}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pendulum
