#pragma once

#include <chrono>
#include <cstdio>

namespace pendulum {

// A one-line progress bar on a terminal stream; silent when the stream is not
// a terminal. Redraws at most every 100 ms, so a run's hundred position
// changes cost nothing measurable.
class TerminalProgress {
public:
    explicit TerminalProgress(std::FILE* stream);

    void Show(int percent);
    // Wipes the bar so that what follows starts on a clean line.
    void Finish();

private:
    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace pendulum
