#include "pendulum/study/study_control.h"

#include <utility>

namespace pendulum {

StudyControl::StudyControl(std::function<void()> poll)
    : owner_(std::this_thread::get_id())
    , poll_(std::move(poll))
    , due_(std::chrono::steady_clock::now() + kPollInterval)
{}

void StudyControl::Checkpoint()
{
    if (StopRequested())
        throw StudyStopped();
    if (poll_ && std::this_thread::get_id() == owner_)
        PollIfDue();
}

void StudyControl::PollIfDue()
{
    if (!poll_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < due_)
        return;
    due_ = now + kPollInterval;
    try {
        poll_();
    } catch (...) {
        // The other threads stop at their next checkpoint, so that the
        // caller does not wait for their cells to end.
        RequestStop();
        throw;
    }
}

}  // namespace pendulum
