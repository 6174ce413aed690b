#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pendulum/plot/plot_canvas.h"
#include "pendulum/run/real_to_text.h"
#include "pendulum/sim/drive_ahead.h"
#include "pendulum/sim/run_parameters.h"

namespace pendulum {

enum class Readout {
    Omega,  // MaskEdit2, beside "running omega"
    Theta,  // MaskEdit3, beside "running theta"
};

// Thrown by a window from any of its calls during a run when the user asks
// the run to stop: the run ends there as at its end, with the frame drawn
// once more over the points and the read-outs at the last sampled step. A
// stop is no failure.
struct RunStopped {};

// What a run needs of the main window, so that the same RunSimulation drives
// the real window, the headless tool and the tests' fakes.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // The nine field texts in reading order (Edit3, Edit7, Edit1, Edit2,
    // Edit4, Edit10, Edit6, Edit8, Edit5).
    virtual FieldTexts ReadFieldTexts() const = 0;
    // The user's decimal separator, for reading fields and writing read-outs.
    virtual std::string DecimalSeparator() const = 0;
    virtual PlotCanvas& Canvas() = 0;
    // Shows the read-out's current text on screen before it is replaced.
    virtual void RepaintReadout(Readout readout) = 0;
    // The text as RealToText gives it; the read-out cuts or fills it to five.
    virtual void SetReadoutText(Readout readout, const std::string& text) = 0;
    // The read-out of a sampled state: SetReadoutText with the value's text.
    // A window that shows only some of the texts it is given may keep the
    // value and make its text when it shows it.
    virtual void SetReadoutValue(Readout readout, double value, const std::string& decimalSeparator)
    {
        SetReadoutText(readout, RealToText(value, decimalSeparator));
    }
    virtual void SetProgressMinimum(int minimum) = 0;
    virtual void SetProgressMaximum(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
};

// How the caller wants a run carried out, where that changes its cost and
// never its values.
struct RunOptions {
    // False for a window nobody watches during the run: it then gets only
    // the read-out texts of the last sampled step, once, when the run ends
    // or fails, and is spared the formatting of every other sampled step.
    bool readoutsWhileRunning = true;
    // True for a window someone watches, whose run may take its drive
    // cosines ahead on a second core to end sooner; false for a batch
    // caller, for whom that core costs more CPU than it saves.
    bool driveOnSecondCore = true;
    // For a caller whose run cannot start a thread, but may hand the drive
    // of a long run to someone else that works beside it: the run then reads
    // its drive from the source returned, or computes it itself on nullptr.
    // Asked only with driveOnSecondCore and a run long enough to repay it.
    std::function<std::unique_ptr<DriveBlocks>(double driveFrequency, double forceAmplitude, double startPhase,
                                               std::int64_t steps)>
        driveElsewhere;
};

}  // namespace pendulum
