#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/plot_area.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/web/page_window.h"

namespace pendulum {
namespace {

// Text of 5-pixel characters, inked in their first column.
class BarText final : public TextInk {
public:
    std::int32_t Width(std::string_view text) override { return 5 * static_cast<std::int32_t>(text.size()); }
    void Draw(std::string_view, std::int32_t width, std::span<std::uint8_t> ink) override
    {
        for (std::int32_t row = 0; row < kTextCellHeight; ++row) {
            for (std::int32_t column = 0; column < width; column += 5)
                ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(column)] = 1;
        }
    }
};

// A page whose clock moves a fixed time per reading, and that asks to stop
// once it has seen a given number of frames. Like the page, it keeps the
// area as the frames draw it: a whole one, or the changes on the one before.
class ScriptedHost final : public PageHost {
public:
    struct Frame {
        double time;
        std::string omega;
        std::string theta;
        int progress;
        std::vector<std::uint8_t> pixels;  // as the page has them after this frame
        bool whole;
        std::vector<double> sampledSteps;
        std::optional<RunParameters> parameters;
    };

    double millisecondsPerReading = 1;
    int stopAfterFrames = -1;
    std::vector<Frame> frames;
    int framesUnlikeTheArea = 0;

    int readings = 0;

    double NowMilliseconds() override
    {
        ++readings;
        return now_ += millisecondsPerReading;
    }
    void Present(const PageFrame& frame) override
    {
        std::vector<std::uint8_t> pixels;
        if (frame.wholeArea) {
            pixels.assign(frame.plotArea.begin(), frame.plotArea.end());
        } else if (!frames.empty()) {
            pixels = frames.back().pixels;
            for (std::size_t i = 0; i + 1 < frame.changes.size(); i += 2)
                std::memcpy(&pixels[std::size_t{frame.changes[i]} * 4], &frame.changes[i + 1], 4);
        }
        if (!std::ranges::equal(pixels, frame.plotArea))
            ++framesUnlikeTheArea;
        frames.push_back({now_, frame.omegaReadout, frame.thetaReadout, frame.progressPosition, std::move(pixels),
                          frame.wholeArea, std::vector<double>(frame.sampledSteps.begin(), frame.sampledSteps.end()),
                          frame.parameters ? std::optional(*frame.parameters) : std::nullopt});
    }
    bool StopRequested() override { return stopAfterFrames >= 0 && static_cast<int>(frames.size()) >= stopAfterFrames; }

private:
    double now_ = 0;
};

FieldTexts Texts(std::initializer_list<std::pair<std::string_view, std::string>> changes)
{
    FieldTexts texts = DefaultFieldTexts();
    for (const auto& [option, text] : changes)
        texts[static_cast<std::size_t>(FieldNamed(option).value())] = text;
    return texts;
}

Rgb PixelAt(std::span<const std::uint8_t> pixels, std::int32_t clientX, std::int32_t clientY)
{
    const std::size_t i = (static_cast<std::size_t>(clientY - kPlotArea.top) * kPlotArea.width +
                           static_cast<std::size_t>(clientX - kPlotArea.left)) *
                          4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

class PageWindowTest : public testing::Test {
protected:
    BarText text;
    ScriptedHost host;
    PageWindow window{text, host};
};

TEST_F(PageWindowTest, ShowsTheRunAtTheDisplaysPaceAndWholeAtItsEnd)
{
    const PageRunOutcome outcome = window.Run(Texts({{"step-count", "400000"}}), ".");
    ASSERT_FALSE(outcome.error);
    ASSERT_GE(host.frames.size(), 3u);
    for (std::size_t i = 1; i + 1 < host.frames.size(); ++i)
        EXPECT_GE(host.frames[i].time - host.frames[i - 1].time, PageWindow::kFrameMilliseconds) << "frame " << i;

    // The last frame is the run's end: the final read-outs, full progress, and
    // the frame drawn over the points.
    const ScriptedHost::Frame& last = host.frames.back();
    EXPECT_EQ(last.progress, 100);
    EXPECT_EQ(last.pixels,
              std::vector<std::uint8_t>(window.Surface().Pixels().begin(), window.Surface().Pixels().end()));
    EXPECT_EQ(last.omega.size(), 5u);
    EXPECT_EQ(last.theta.size(), 5u);
    EXPECT_NE(last.theta, "     ");
    EXPECT_EQ(outcome.record.reportCount, 400001);

    // Only the first frame brings the whole area; the others, only what
    // changed, and yet the page's area is the run's at every frame.
    EXPECT_TRUE(host.frames.front().whole);
    for (std::size_t i = 1; i < host.frames.size(); ++i)
        EXPECT_FALSE(host.frames[i].whole) << "frame " << i;
    EXPECT_EQ(host.framesUnlikeTheArea, 0);
}

// A run that asks for frames faster than the clock moves a reading span
// reads the clock only every so many asks, and still shows its frames at the
// display's pace.
TEST_F(PageWindowTest, FastAsksReadTheClockSeldom)
{
    host.millisecondsPerReading = 0.2;
    const PageRunOutcome outcome = window.Run(Texts({{"step-count", "400000"}, {"omitted-steps", "0"}}), ".");
    ASSERT_FALSE(outcome.error);
    // Two asks a sampled step, one for each read-out repainted.
    EXPECT_LT(host.readings * 8, outcome.record.sampledCount * 2);
    ASSERT_GE(host.frames.size(), 3u);
    for (std::size_t i = 1; i + 1 < host.frames.size(); ++i)
        EXPECT_GE(host.frames[i].time - host.frames[i - 1].time, PageWindow::kFrameMilliseconds) << "frame " << i;
    EXPECT_EQ(host.frames.back().progress, 100);
}

// The companion beside the plot gets every sampled step once, in the frame
// that first shows it, with the drive it needs to draw the torque.
TEST_F(PageWindowTest, FramesCarryEachSampledStepOnceWithTheDrive)
{
    const PageRunOutcome outcome = window.Run(Texts({{"step-count", "400000"}, {"force-amplitude", "1.2"}}), ".");
    ASSERT_FALSE(outcome.error);
    std::vector<double> carried;
    for (const ScriptedHost::Frame& frame : host.frames) {
        carried.insert(carried.end(), frame.sampledSteps.begin(), frame.sampledSteps.end());
        if (!frame.sampledSteps.empty()) {
            ASSERT_TRUE(frame.parameters);
            EXPECT_EQ(frame.parameters->forceAmplitude, 1.2);
        }
    }
    ASSERT_EQ(carried.size(), static_cast<std::size_t>(3 * outcome.record.sampledCount));
    ASSERT_GT(outcome.record.sampledCount, 100);
    // During the run, not only at its end.
    EXPECT_GT(host.frames[host.frames.size() / 2].sampledSteps.size(), 0U);
    for (std::size_t i = 3; i < carried.size(); i += 3) {
        EXPECT_GT(carried[i], carried[i - 3]);
        EXPECT_GT(carried[i + 1], -kPiRun);
        EXPECT_LE(carried[i + 1], kPiRun);
    }
    EXPECT_LE(carried[carried.size() - 3], 400000);
    // A failed run, and Clear, carry none.
    window.Run(Texts({{"start-theta", "abc"}}), ".");
    window.Clear();
    EXPECT_TRUE(host.frames.back().sampledSteps.empty());
    EXPECT_TRUE(host.frames[host.frames.size() - 2].sampledSteps.empty());
}

TEST_F(PageWindowTest, EscapeEndsTheRunWithTheFrameDrawnAgain)
{
    host.stopAfterFrames = 2;
    const PageRunOutcome outcome = window.Run(DefaultFieldTexts(), ".");
    EXPECT_FALSE(outcome.error) << *outcome.error;
    ASSERT_TRUE(outcome.record.state);
    EXPECT_LT(outcome.record.reportCount, 2000001);
    EXPECT_GT(outcome.record.sampledCount, 0);
    // The horizontal axis runs red through the area again after the stop.
    EXPECT_EQ(PixelAt(window.Surface().Pixels(), 400, 333), kRed);
    EXPECT_LT(host.frames.back().progress, 100);
}

TEST_F(PageWindowTest, AFailureGivesTheErrorBoxTextAndKeepsWhatWasDrawn)
{
    struct Case {
        FieldTexts texts;
        std::string separator;
        std::string message;
    };
    const Case cases[] = {
        {Texts({{"start-theta", "abc"}}), ".", "'abc' is not a valid floating point value."},
        {Texts({{"start-theta", "1.5"}}), ",", "'1.5' is not a valid floating point value."},
        {Texts({{"step-count", "x"}}), ".", "'x' is not a valid integer value."},
    };
    for (const Case& failing : cases) {
        const PageRunOutcome outcome = window.Run(failing.texts, failing.separator);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, failing.message);
        EXPECT_FALSE(outcome.record.state);
    }
    // A run with ',' reads the texts the page's language writes.
    const PageRunOutcome comma = window.Run(Texts({{"drive-frequency", "0,6666666"},
                                                   {"quality-factor", "2,00"},
                                                   {"force-amplitude", "1,5"},
                                                   {"step-count", "20000"},
                                                   {"omitted-steps", "0"}}),
                                            ",");
    EXPECT_FALSE(comma.error) << *comma.error;
    EXPECT_NE(host.frames.back().theta.find(','), std::string::npos) << host.frames.back().theta;
}

TEST_F(PageWindowTest, ClearLeavesTheBareAreaAndAdoptTakesAWholeOne)
{
    window.Run(Texts({{"step-count", "20000"}, {"omitted-steps", "0"}}), ".");
    const std::vector<std::uint8_t> drawn(window.Surface().Pixels().begin(), window.Surface().Pixels().end());
    EXPECT_FALSE(window.Surface().TextCells().empty());

    window.Clear();
    const std::span<const std::uint8_t> bare = window.Surface().Pixels();
    EXPECT_EQ(PixelAt(bare, kPlotArea.left, kPlotArea.top), kBlack);
    EXPECT_EQ(PixelAt(bare, kPlotArea.left + kPlotArea.width - 1, kPlotArea.top + kPlotArea.height - 1), kBlack);
    EXPECT_EQ(PixelAt(bare, 400, 333), kYellow);
    EXPECT_TRUE(window.Surface().TextCells().empty());
    EXPECT_EQ(host.frames.back().pixels, std::vector<std::uint8_t>(bare.begin(), bare.end()));
    EXPECT_TRUE(host.frames.back().whole);

    window.Adopt(std::span<const std::uint8_t>(drawn).first(100));
    EXPECT_EQ(PixelAt(window.Surface().Pixels(), 400, 333), kYellow);
    window.Adopt(drawn);
    EXPECT_EQ(PixelAt(window.Surface().Pixels(), 400, 333), kRed);
    EXPECT_TRUE(host.frames.back().whole);
    EXPECT_EQ(host.frames.back().pixels, drawn);
}

TEST(PlotAreaCanvasTest, ClipsToTheAreaWhereverTheCoordinatesLie)
{
    BarText text;
    PlotAreaCanvas canvas(text);
    const std::vector<std::uint8_t> bare(canvas.Pixels().begin(), canvas.Pixels().end());
    canvas.SetPixel(kPlotArea.left - 1, kPlotArea.top + 5, kRed);
    canvas.SetPixel(INT32_MIN, INT32_MAX, kRed);
    canvas.MovePenTo(INT32_MIN, INT32_MIN);
    canvas.LineTo(INT32_MIN + 10, INT32_MIN);
    canvas.DrawTextAt(INT32_MAX - 3, 100, "far");
    canvas.DrawTextAt(kPlotArea.left - 100, 100, "left");
    EXPECT_TRUE(std::equal(bare.begin(), bare.end(), canvas.Pixels().begin()));

    // A cell across the area's edge is drawn where it overlaps.
    canvas.SetBrushColor(kYellow);
    canvas.DrawTextAt(kPlotArea.left - 3, 100, "ab");
    EXPECT_EQ(PixelAt(canvas.Pixels(), kPlotArea.left + 2, 100), kBlack);  // the second character's ink
    EXPECT_EQ(PixelAt(canvas.Pixels(), kPlotArea.left + 1, 100), kYellow);
}

}  // namespace
}  // namespace pendulum
