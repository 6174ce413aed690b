/*
 * Setting a read-out stores it in setReadout_, a repaint copies that entry to shownReadout_, and
 * ShownReadout() makes the text from the copy when asked. Repaints and progress changes both end
 * in MaybePresentFrame(), which during a run counts asks, then reads the clock, then checks the
 * frame interval. Outside a run it presents at once. EndPacedRun() presents without asking the
 * pace, so whatever was held back still reaches the screen.
 */
#include "pendulum/app/paced_window.h"

#include <algorithm>

#include "pendulum/run/real_to_text.h"

namespace pendulum {

PacedWindow::PacedWindow()
{
    setReadout_.fill(ReadoutState{ReadoutText(""), false, 0, {}});
    shownReadout_ = setReadout_;
}

void PacedWindow::BeginPacedRun()
{
    running_ = true;
    // Both times start at now, so the first paced frame comes a full frame interval into the run.
    lastFrame_ = NowMilliseconds();
    lastReading_ = lastFrame_;
    asksPerReading_ = 1;
    asksSinceReading_ = 0;
}

void PacedWindow::BeginPacedRun(const std::string& omegaText, const std::string& thetaText)
{
    setReadout_[Index(Readout::Omega)] = ReadoutState{ReadoutText(omegaText), false, 0, {}};
    setReadout_[Index(Readout::Theta)] = ReadoutState{ReadoutText(thetaText), false, 0, {}};
    shownReadout_ = setReadout_;
    BeginPacedRun();
}

void PacedWindow::EndPacedRun()
{
    running_ = false;
    shownReadout_ = setReadout_;
    PresentFrame();
}

void PacedWindow::RepaintReadout(Readout readout)
{
    shownReadout_[Index(readout)] = setReadout_[Index(readout)];
    MaybePresentFrame();
}

void PacedWindow::SetReadoutText(Readout readout, const std::string& text)
{
    setReadout_[Index(readout)] = ReadoutState{ReadoutText(text), false, 0, {}};
    if (!running_)
        RepaintReadout(readout);
}

void PacedWindow::SetReadoutValue(Readout readout, double value, const std::string& decimalSeparator)
{
    ReadoutState& state = setReadout_[Index(readout)];
    // The old text stays in the entry but is ignored while fromValue is set; Text() formats the
    // value later.
    state.fromValue = true;
    state.value = value;
    state.decimalSeparator = decimalSeparator;
    if (!running_)
        RepaintReadout(readout);
}

std::string PacedWindow::Text(const ReadoutState& readout)
{
    return readout.fromValue ? ReadoutText(RealToText(readout.value, readout.decimalSeparator)) : readout.text;
}

std::string PacedWindow::ShownReadout(Readout readout) const { return Text(shownReadout_[Index(readout)]); }

void PacedWindow::SetProgressPosition(int position)
{
    // Called on every step; the position changes a hundred times a run.
    if (position == progressPosition_)
        return;
    progressPosition_ = position;
    MaybePresentFrame();
}

void PacedWindow::MaybePresentFrame()
{
    if (!running_) {
        PresentFrame();
        return;
    }
    // With asksPerReading_ at 4, three asks return here and the fourth reads the clock.
    if (++asksSinceReading_ < asksPerReading_)
        return;
    asksSinceReading_ = 0;
    const double now = NowMilliseconds();
    // Asks that come faster than a reading span are read half as often, and
    // slower ones twice as often: a frame comes at most about a span late.
    if (now - lastReading_ < kReadingMilliseconds)
        asksPerReading_ = std::min(asksPerReading_ * 2, kMostAsksPerReading);
    else
        asksPerReading_ = std::max(asksPerReading_ / 2, 1);
    lastReading_ = now;
    if (now - lastFrame_ < frameMilliseconds_)
        return;
    // Counted from now, not from when the frame was due, so a late frame is not followed by a
    // burst of catch-up frames.
    lastFrame_ = now;
    PresentFrame();
}

}  // namespace pendulum
