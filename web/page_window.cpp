/*
 * Runs one simulation at a time and passes its picture, readouts and samples to the host page. Run
 * hooks callbacks into the run record and hands this window to RunSimulation. PresentFrame sends
 * what has gathered since the previous frame, and during a run it can throw RunStopped, which
 * unwinds towards the catch in Run.
 */
#include "pendulum/web/page_window.h"

#include <cstring>

#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/pendulum_stepper.h"

namespace pendulum {

PageWindow::PageWindow(TextInk& textInk, PageHost& host) : canvas_(textInk), host_(host) {}

PageRunOutcome PageWindow::Run(const FieldTexts& fields, const std::string& decimalSeparator)
{
    fields_ = fields;
    decimalSeparator_ = decimalSeparator;
    PageRunOutcome outcome;
    // Each sample takes three consecutive doubles: step, wrapped angle, omega.
    outcome.record.onSampled = [this](const StepReport& report) {
        sampledSteps_.insert(sampledSteps_.end(),
                             {static_cast<double>(report.step), WrapAngle(report.theta), report.omega});
    };
    running_ = &outcome.record;
    sampledSteps_.clear();
    BeginPacedRun();
    RunOptions options;
    options.driveElsewhere = [this](double driveFrequency, double forceAmplitude, double startPhase,
                                    std::int64_t steps) {
        return host_.DriveElsewhere(driveFrequency, forceAmplitude, startPhase, steps);
    };
    try {
        RunSimulation(*this, &outcome.record, options);
    } catch (...) {
        outcome.error = ErrorBoxText(CurrentErrorMessage());
    }
    // Whatever the run changed is on screen when it ends, however it ends.
    EndPacedRun();
    // The record is a local of this call, so a pointer left behind would dangle when Clear or
    // Adopt next presents.
    running_ = nullptr;
    // The callback captures this window, while the returned record may outlive it.
    outcome.record.onSampled = nullptr;
    return outcome;
}

void PageWindow::Clear()
{
    canvas_.Clear();
    PresentNow();
}

void PageWindow::Adopt(std::span<const std::uint8_t> pixels)
{
    canvas_.Adopt(pixels);
    PresentNow();
}

void PageWindow::PresentFrame()
{
    const bool whole = canvas_.AllChanged();
    changes_.clear();
    if (!whole) {
        const std::span<const std::uint8_t> pixels = canvas_.Pixels();
        // Colours are read now, so a pixel painted twice is listed twice with its final colour.
        // Index 10 takes bytes 40 to 43.
        for (const std::uint32_t index : canvas_.ChangedPixels()) {
            std::uint32_t word = 0;
            std::memcpy(&word, &pixels[std::size_t{index} * 4], sizeof word);
            changes_.push_back(index);
            changes_.push_back(word);
        }
    }
    canvas_.ForgetChanges();
    const RunParameters* parameters = running_ && running_->parameters ? &*running_->parameters : nullptr;
    const std::string omega = ShownReadout(Readout::Omega);
    const std::string theta = ShownReadout(Readout::Theta);
    host_.Present({canvas_.Pixels(), omega, theta, ProgressMinimum(), ProgressMaximum(), ProgressPosition(), whole,
                   changes_, sampledSteps_, parameters});
    // Emptied only after the host has been handed the samples, so each goes out with one frame.
    sampledSteps_.clear();
    if (Running() && host_.StopRequested())
        throw RunStopped{};
}

}  // namespace pendulum
