#include "web/page_window.h"

#include <algorithm>
#include <cstring>

#include "pendulum/sim/pendulum_stepper.h"
#include "run/error_box_text.h"
#include "run/real_to_text.h"

namespace pendulum {

PageWindow::PageWindow(TextInk& textInk, PageHost& host) : canvas_(textInk), host_(host)
{
    // A fresh window's read-outs hold five blanks.
    setReadout_.fill(ReadoutState::OfText(ReadoutText("")));
    shownReadout_ = setReadout_;
}

PageRunOutcome PageWindow::Run(const FieldTexts& fields, const std::string& decimalSeparator)
{
    fields_ = fields;
    decimalSeparator_ = decimalSeparator;
    lastFrame_ = host_.NowMilliseconds();
    lastReading_ = lastFrame_;
    asksPerReading_ = 1;
    asksSinceReading_ = 0;
    PageRunOutcome outcome;
    outcome.record.onSampled = [this](const StepReport& report) {
        sampledSteps_.insert(sampledSteps_.end(),
                             {static_cast<double>(report.step), WrapAngle(report.theta), report.omega});
    };
    running_ = &outcome.record;
    sampledSteps_.clear();
    try {
        RunSimulation(*this, &outcome.record);
    } catch (...) {
        outcome.error = ErrorBoxText(CurrentErrorMessage());
    }
    // Whatever the run changed is on screen when it ends, however it ends.
    shownReadout_ = setReadout_;
    PresentFrame();
    running_ = nullptr;
    outcome.record.onSampled = nullptr;
    return outcome;
}

void PageWindow::Clear()
{
    canvas_.Clear();
    PresentFrame();
}

void PageWindow::Adopt(std::span<const std::uint8_t> pixels)
{
    canvas_.Adopt(pixels);
    PresentFrame();
}

void PageWindow::RepaintReadout(Readout readout)
{
    shownReadout_[Index(readout)] = setReadout_[Index(readout)];
    MaybePresentFrame();
}

void PageWindow::SetReadoutText(Readout readout, const std::string& text)
{
    setReadout_[Index(readout)] = ReadoutState::OfText(ReadoutText(text));
}

void PageWindow::SetReadoutValue(Readout readout, double value, const std::string& decimalSeparator)
{
    ReadoutState& state = setReadout_[Index(readout)];
    state.fromValue = true;
    state.value = value;
    state.decimalSeparator = decimalSeparator;
}

std::string PageWindow::Text(const ReadoutState& readout)
{
    return readout.fromValue ? ReadoutText(RealToText(readout.value, readout.decimalSeparator)) : readout.text;
}

void PageWindow::SetProgressPosition(int position)
{
    // Called on every step; the position changes a hundred times a run.
    if (position == progressPosition_)
        return;
    progressPosition_ = position;
    MaybePresentFrame();
}

void PageWindow::MaybePresentFrame()
{
    if (++asksSinceReading_ < asksPerReading_)
        return;
    asksSinceReading_ = 0;
    const double now = host_.NowMilliseconds();
    // Asks that come faster than a reading span are read half as often, and
    // slower ones twice as often: a frame comes at most about a span late.
    if (now - lastReading_ < kReadingMilliseconds)
        asksPerReading_ = std::min(asksPerReading_ * 2, kMostAsksPerReading);
    else
        asksPerReading_ = std::max(asksPerReading_ / 2, 1);
    lastReading_ = now;
    if (now - lastFrame_ < kFrameMilliseconds)
        return;
    lastFrame_ = now;
    PresentFrame();
    if (host_.StopRequested())
        throw RunStopped{};
}

void PageWindow::PresentFrame()
{
    const bool whole = canvas_.AllChanged();
    changes_.clear();
    if (!whole) {
        const std::span<const std::uint8_t> pixels = canvas_.Pixels();
        for (const std::uint32_t index : canvas_.ChangedPixels()) {
            std::uint32_t word = 0;
            std::memcpy(&word, &pixels[std::size_t{index} * 4], sizeof word);
            changes_.push_back(index);
            changes_.push_back(word);
        }
    }
    canvas_.ForgetChanges();
    const RunParameters* parameters = running_ && running_->parameters ? &*running_->parameters : nullptr;
    const std::string omega = Text(shownReadout_[Index(Readout::Omega)]);
    const std::string theta = Text(shownReadout_[Index(Readout::Theta)]);
    host_.Present({canvas_.Pixels(), omega, theta, progressMinimum_, progressMaximum_, progressPosition_, whole,
                   changes_, sampledSteps_, parameters});
    sampledSteps_.clear();
}

}  // namespace pendulum
