#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pendulum/app/paced_window.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/web/plot_area_canvas.h"

namespace pendulum {

// What the page shows of the window at one moment.
struct PageFrame {
    std::span<const std::uint8_t> plotArea;  // PlotAreaCanvas::Pixels()
    const std::string& omegaReadout;         // five characters
    const std::string& thetaReadout;
    int progressMinimum;
    int progressMaximum;
    int progressPosition;
    // How the area differs from the frame before: wholly, or only in the
    // pixels of changes, pairs of words (the pixel's index, its 4 bytes as a
    // word of this machine's order). A run changes a few hundred pixels a
    // frame, and a copy of the whole area on every frame cost the page more
    // than a tenth of its run.
    bool wholeArea;
    std::span<const std::uint32_t> changes;
    // The steps sampled since the frame before, for the companion view: the
    // step number, theta wrapped as the plot has it, and omega, three values
    // each.
    std::span<const double> sampledSteps;
    // The run's drive once the fields are read: frequency and amplitude.
    const RunParameters* parameters;
};

// The page around the run: its clock, its screen and its Escape key. In the
// browser the run works in a Worker and these reach the page by messages.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual double NowMilliseconds() = 0;
    virtual void Present(const PageFrame& frame) = 0;
    virtual bool StopRequested() = 0;
    // The page's second Worker, where there is one, working out a long
    // run's drive beside it (RunOptions::driveElsewhere).
    virtual std::unique_ptr<DriveBlocks> DriveElsewhere(double /*driveFrequency*/, double /*forceAmplitude*/,
                                                        double /*startPhase*/, std::int64_t /*steps*/)
    {
        return nullptr;
    }
};

// How a run in the page ended: the record of what it reached, and the error
// box's text when it failed.
struct PageRunOutcome {
    RunRecord record;
    std::optional<std::string> error;
};

// The main window as the page has it: the fields' texts come with each run,
// the plotting area is a PlotAreaCanvas, and what a run changes reaches the
// page paced as in the window (PacedWindow). Escape, seen when a frame is
// presented, stops the run. The frames carry the sampled steps on to the
// page's companion view, which keeps them beside the page.
class PageWindow final : public PacedWindow {
public:
    PageWindow(TextInk& textInk, PageHost& host);

    // One press of "Run" with these field texts and decimal separator.
    PageRunOutcome Run(const FieldTexts& fields, const std::string& decimalSeparator);
    // "Clear": the plotting area as before any run.
    void Clear();
    // The plotting area as another window showed it.
    void Adopt(std::span<const std::uint8_t> pixels);
    const PlotAreaCanvas& Surface() const { return canvas_; }

    FieldTexts ReadFieldTexts() const override { return fields_; }
    std::string DecimalSeparator() const override { return decimalSeparator_; }
    PlotCanvas& Canvas() override { return canvas_; }

protected:
    double NowMilliseconds() override { return host_.NowMilliseconds(); }
    // Shows the area, the read-outs as last repainted and the progress.
    void PresentFrame() override;

private:
    PlotAreaCanvas canvas_;
    std::vector<std::uint32_t> changes_;  // PageFrame::changes
    PageHost& host_;
    FieldTexts fields_;
    std::string decimalSeparator_ = ".";
    std::vector<double> sampledSteps_;
    const RunRecord* running_ = nullptr;
};

}  // namespace pendulum
