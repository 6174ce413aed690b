#pragma once

#include <array>
#include <optional>
#include <string>

#include "pendulum/cli/terminal_progress.h"
#include "pendulum/plot/null_canvas.h"
#include "pendulum/qt/raster_canvas.h"
#include "pendulum/run/run_window.h"

namespace pendulum {

// A freshly opened main window without a screen: the fields hold the given
// texts, the read-outs five blanks, the progress bar is empty, and the client
// area is a transparent RasterCanvas on which the run draws; or, when no
// picture is kept, a surface that keeps nothing and needs no Qt application.
class HeadlessWindow final : public RunWindow {
public:
    // How its runs go: nobody watches the read-outs, and a second core for
    // the drive costs a batch more CPU than it saves.
    static RunOptions RunOptionsFor()
    {
        RunOptions options;
        options.readoutsWhileRunning = false;
        options.driveOnSecondCore = false;
        return options;
    }

    HeadlessWindow(FieldTexts fields, std::string decimalSeparator, TerminalProgress* progress = nullptr,
                   bool keepsPicture = true);

    FieldTexts ReadFieldTexts() const override { return fields_; }
    std::string DecimalSeparator() const override { return decimalSeparator_; }
    PlotCanvas& Canvas() override
    {
        if (canvas_)
            return *canvas_;
        return nothing_;
    }
    // Nothing is on a screen, so only the final texts matter (kRunOptions).
    void RepaintReadout(Readout) override {}
    void SetReadoutText(Readout readout, const std::string& text) override;
    void SetProgressMinimum(int minimum) override { progressMinimum_ = minimum; }
    void SetProgressMaximum(int maximum) override { progressMaximum_ = maximum; }
    // Called on every step: a compare and a store unless the position moves.
    void SetProgressPosition(int position) override
    {
        if (position == progressPosition_)
            return;
        progressPosition_ = position;
        if (progress_)
            progress_->Show(position);
    }

    // The picture, when it is kept.
    const RasterCanvas& Surface() const { return *canvas_; }
    // The five characters the read-out shows.
    const std::string& ReadoutShown(Readout readout) const { return readouts_[Index(readout)]; }
    int ProgressPosition() const { return progressPosition_; }

private:
    static std::size_t Index(Readout readout) { return readout == Readout::Omega ? 0 : 1; }

    FieldTexts fields_;
    std::string decimalSeparator_;
    TerminalProgress* progress_;
    std::optional<RasterCanvas> canvas_;
    NullCanvas nothing_;
    std::array<std::string, 2> readouts_;
    int progressMinimum_ = 0;
    int progressMaximum_ = 100;
    int progressPosition_ = 0;
};

}  // namespace pendulum
