/*
 * Reports progress on a stream, as a bar redrawn in place on a terminal and as occasional log
 * lines elsewhere. Show picks the form from the isatty result taken at construction; Finish wipes
 * a drawn bar.
 */
#include "pendulum/cli/terminal_progress.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace pendulum {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* stream) : TerminalProgress(stream, kLogInterval) {}

TerminalProgress::TerminalProgress(std::FILE* stream, std::chrono::steady_clock::duration logInterval)
    : stream_(stream)
    , terminal_(isatty(fileno(stream)) == 1)
    , logInterval_(logInterval)
{}

void TerminalProgress::Log(int percent, std::chrono::steady_clock::time_point now)
{
    // Excluding 0 keeps the division below defined; at 25% after 30 s the estimate is 30 * 75 / 25
    // = 90 s.
    if (now - lastLog_ < logInterval_ || percent <= 0 || percent >= 100)
        return;
    lastLog_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double left = elapsed * (100 - percent) / percent;
    std::fprintf(stream_, "pendulum-plot: %d%% done, about %.0f s left\n", percent, left);
    std::fflush(stream_);
}

void TerminalProgress::Show(int percent)
{
    const auto now = std::chrono::steady_clock::now();
    if (!terminal_) {
        Log(percent, now);
        return;
    }
    // Until something is drawn, lastDraw_ is not consulted, so the first bar, also after Finish,
    // appears at once.
    if (drawn_ && now - lastDraw_ < kRedrawInterval)
        return;
    lastDraw_ = now;
    drawn_ = true;
    const int clamped = std::clamp(percent, 0, 100);
    // Rounds down: 99% fills 39 of 40 cells, so only 100% shows a full bar.
    const int filled = clamped * kBarWidth / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stream_, "\r[%s] %3d%%", bar.c_str(), clamped);
    std::fflush(stream_);
}

void TerminalProgress::Finish()
{
    if (!drawn_)
        return;
    // The bar line takes 47 columns, the 40 cells plus 7 for brackets, space and percentage, so 48
    // blanks cover it.
    std::fprintf(stream_, "\r%*s\r", kBarWidth + 8, "");
    std::fflush(stream_);
    drawn_ = false;
}

}  // namespace pendulum
