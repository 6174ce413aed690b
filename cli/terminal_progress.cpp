#include "cli/terminal_progress.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace pendulum {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* stream) : stream_(stream), enabled_(isatty(fileno(stream)) == 1) {}

void TerminalProgress::Show(int percent)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < kRedrawInterval)
        return;
    lastDraw_ = now;
    drawn_ = true;
    const int clamped = std::clamp(percent, 0, 100);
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
    std::fprintf(stream_, "\r%*s\r", kBarWidth + 8, "");
    std::fflush(stream_);
    drawn_ = false;
}

}  // namespace pendulum
