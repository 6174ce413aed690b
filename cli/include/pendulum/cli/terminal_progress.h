#pragma once

#include <chrono>
#include <cstdio>

namespace pendulum {

// A one-line progress bar on a terminal stream, redrawn at most every 100 ms,
// so a run's hundred position changes cost nothing measurable. On anything
// else (a batch log, a pipe) a plain line every few seconds with the share
// done and the time left, so that long work is not silent.
class TerminalProgress {
public:
    static constexpr std::chrono::seconds kLogInterval{5};

    explicit TerminalProgress(std::FILE* stream);
    // The log lines' interval given, for a stream that is not a terminal.
    TerminalProgress(std::FILE* stream, std::chrono::steady_clock::duration logInterval);

    void Show(int percent);
    // Wipes the bar so that what follows starts on a clean line.
    void Finish();

private:
    void Log(int percent, std::chrono::steady_clock::time_point now);

    std::FILE* stream_;
    bool terminal_;
    std::chrono::steady_clock::duration logInterval_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_;
    std::chrono::steady_clock::time_point lastLog_ = start_;
};

}  // namespace pendulum
