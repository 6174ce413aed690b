#pragma once

// The main window during a run, paced as every front end paces it. A run
// sets the read-outs and the progress bar on every step it samples, tens of
// thousands of times a second, and draws its points as it goes; a screen
// shows sixty frames a second. The window keeps what the run set and brings
// the screen up to date at most once per frame (kFrameMilliseconds), and
// completely when the run ends. A read-out's text is made only for a frame
// that shows it, and the clock is read only as often as the pace needs: where
// the run asks many times a millisecond, one ask in up to 64.
//
// A front end derives from it and draws: NowMilliseconds() is its clock,
// PresentFrame() puts ShownReadout(), the progress and whatever its canvas
// changed on its screen (and may end the run by throwing RunStopped).

#include <array>
#include <string>

#include "pendulum/run/run_window.h"

namespace pendulum {

class PacedWindow : public RunWindow {
public:
    static constexpr double kFrameMilliseconds = 16;

    // What the run calls.
    void RepaintReadout(Readout readout) final;
    void SetReadoutText(Readout readout, const std::string& text) final;
    void SetReadoutValue(Readout readout, double value, const std::string& decimalSeparator) final;
    void SetProgressMinimum(int minimum) final { progressMinimum_ = minimum; }
    void SetProgressMaximum(int maximum) final { progressMaximum_ = maximum; }
    void SetProgressPosition(int position) final;

    // What a frame shows: a read-out's five characters as last repainted,
    // and the progress bar.
    std::string ShownReadout(Readout readout) const;
    int ProgressMinimum() const { return progressMinimum_; }
    int ProgressMaximum() const { return progressMaximum_; }
    int ProgressPosition() const { return progressPosition_; }
    bool Running() const { return running_; }

    // For measurements only: 0 brings the screen up to date at every call
    // of the run, as an unpaced window would.
    void SetFrameInterval(double milliseconds) { frameMilliseconds_ = milliseconds; }

protected:
    // The read-outs and the progress bar as the window shows them before any
    // run: five blanks, an empty bar.
    PacedWindow();

    // Around a run. Outside one, what the run's calls set is shown at once.
    // A window whose read-outs the user may type into starts with their
    // texts: the run's first repaint shows them again.
    void BeginPacedRun();
    void BeginPacedRun(const std::string& omegaText, const std::string& thetaText);
    // Every read-out then shows what the run set last, and one more frame
    // presents it all.
    void EndPacedRun();
    // What "Clear" and a window that adopts another's picture do to the
    // read-outs: nothing; to the screen: a frame.
    void PresentNow() { PresentFrame(); }

    virtual double NowMilliseconds() = 0;
    virtual void PresentFrame() = 0;

private:
    // A read-out as the run set it: a text, or a sampled value whose text is
    // made only when a frame shows it.
    struct ReadoutState {
        std::string text;
        bool fromValue = false;
        double value = 0;
        std::string decimalSeparator;
    };
    static std::size_t Index(Readout readout) { return readout == Readout::Omega ? 0 : 1; }
    static std::string Text(const ReadoutState& readout);
    // A frame, when one is due.
    void MaybePresentFrame();

    static constexpr double kReadingMilliseconds = 0.25;
    static constexpr int kMostAsksPerReading = 64;

    bool running_ = false;
    // Per read-out: what the run set last, and what it last had repainted,
    // which is what the screen shows during a run.
    std::array<ReadoutState, 2> setReadout_;
    std::array<ReadoutState, 2> shownReadout_;
    int progressMinimum_ = 0;
    int progressMaximum_ = 100;
    int progressPosition_ = 0;
    double frameMilliseconds_ = kFrameMilliseconds;
    double lastFrame_ = 0;
    double lastReading_ = 0;
    int asksPerReading_ = 1;
    int asksSinceReading_ = 0;
};

}  // namespace pendulum
