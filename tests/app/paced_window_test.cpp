// The paced window both front ends draw: a run's read-outs and progress reach
// the screen at most once per frame and completely at its end, a read-out
// shows the step before the latest during a run, and the clock is read
// seldom where the run asks often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pendulum/app/paced_window.h"
#include "pendulum/plot/null_canvas.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

// A window whose clock moves a fixed time per reading and that keeps every
// frame it is asked to present.
class ScriptedWindow final : public PacedWindow {
public:
    struct Frame {
        double time;
        std::string omega;
        std::string theta;
        int progress;
        bool running;
    };

    double millisecondsPerReading = 1;
    int readings = 0;
    std::vector<Frame> frames;

    explicit ScriptedWindow(FieldTexts texts) : texts_(std::move(texts)) {}

    void Run()
    {
        BeginPacedRun();
        try {
            RunSimulation(*this);
        } catch (...) {
            EndPacedRun();
            throw;
        }
        EndPacedRun();
    }

    FieldTexts ReadFieldTexts() const override { return texts_; }
    std::string DecimalSeparator() const override { return "."; }
    PlotCanvas& Canvas() override { return canvas_; }

protected:
    double NowMilliseconds() override
    {
        ++readings;
        return now_ += millisecondsPerReading;
    }
    void PresentFrame() override
    {
        frames.push_back(
            {now_, ShownReadout(Readout::Omega), ShownReadout(Readout::Theta), ProgressPosition(), Running()});
    }

private:
    FieldTexts texts_;
    NullCanvas canvas_;
    double now_ = 0;
};

FieldTexts Texts(std::string steps)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[static_cast<std::size_t>(*FieldNamed("step-count"))] = std::move(steps);
    texts[static_cast<std::size_t>(*FieldNamed("omitted-steps"))] = std::string(1, '0');
    return texts;
}

TEST(PacedWindowTest, FramesComeAtTheDisplaysPaceAndTheLastShowsTheEnd)
{
    ScriptedWindow window(Texts("200000"));
    window.millisecondsPerReading = 0.5;
    window.Run();
    ASSERT_GE(window.frames.size(), 3u);
    for (std::size_t i = 1; i + 1 < window.frames.size(); ++i)
        EXPECT_GE(window.frames[i].time - window.frames[i - 1].time, PacedWindow::kFrameMilliseconds) << "frame " << i;
    const ScriptedWindow::Frame& last = window.frames.back();
    EXPECT_FALSE(last.running);
    EXPECT_EQ(last.progress, 100);
    // The run's last sampled step, as the window's read-outs show it.
    EXPECT_EQ(last.omega.size(), 5u);
    EXPECT_NE(last.omega, "     ");
    EXPECT_EQ(window.ShownReadout(Readout::Theta), last.theta);
}

TEST(PacedWindowTest, FastAsksReadTheClockSeldomWithoutMissingAFrame)
{
    // A clock that hardly moves: the run asks for frames far more often than
    // a reading is worth.
    ScriptedWindow window(Texts("400000"));
    window.millisecondsPerReading = 0.001;
    window.Run();
    const int asks = 400001;  // the progress bar's moves and the read-outs' repaints, at least once a step
    EXPECT_LT(window.readings, asks / 4);
    for (std::size_t i = 1; i + 1 < window.frames.size(); ++i)
        EXPECT_GE(window.frames[i].time - window.frames[i - 1].time, PacedWindow::kFrameMilliseconds);
}

TEST(PacedWindowTest, OutsideARunWhatIsSetIsShownAtOnce)
{
    ScriptedWindow window(Texts("10"));
    EXPECT_EQ(window.ShownReadout(Readout::Omega), "     ");  // a fresh window's
    window.SetReadoutText(Readout::Omega, "1.2345678");
    EXPECT_EQ(window.ShownReadout(Readout::Omega), "1.234");
    window.SetReadoutValue(Readout::Theta, -0.5, ",");
    EXPECT_EQ(window.ShownReadout(Readout::Theta), "-0,5 ");
    window.SetProgressPosition(40);
    ASSERT_EQ(window.frames.size(), 3u);
    EXPECT_EQ(window.frames.back().progress, 40);
    EXPECT_FALSE(window.frames.back().running);
}

}  // namespace
}  // namespace pendulum
