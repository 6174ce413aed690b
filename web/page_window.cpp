#include "web/page_window.h"

#include <cstring>

#include "run/error_box_text.h"
#include "run/real_to_text.h"

namespace pendulum {

PageWindow::PageWindow(TextInk& textInk, PageHost& host) : canvas_(textInk), host_(host)
{
    // A fresh window's read-outs hold five blanks.
    setReadout_.fill(ReadoutText(""));
    shownReadout_ = setReadout_;
}

PageRunOutcome PageWindow::Run(const FieldTexts& fields, const std::string& decimalSeparator)
{
    fields_ = fields;
    decimalSeparator_ = decimalSeparator;
    lastFrame_ = host_.NowMilliseconds();
    PageRunOutcome outcome;
    try {
        RunSimulation(*this, &outcome.record);
    } catch (...) {
        outcome.error = ErrorBoxText(CurrentErrorMessage());
    }
    // Whatever the run changed is on screen when it ends, however it ends.
    shownReadout_ = setReadout_;
    PresentFrame();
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
    setReadout_[Index(readout)] = ReadoutText(text);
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
    const double now = host_.NowMilliseconds();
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
    host_.Present({canvas_.Pixels(), shownReadout_[Index(Readout::Omega)], shownReadout_[Index(Readout::Theta)],
                   progressMinimum_, progressMaximum_, progressPosition_, whole, changes_});
}

}  // namespace pendulum
