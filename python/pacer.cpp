#include "pacer.h"

#include <stdexcept>
#include <utility>

namespace pendulum::python {

Pacer::Pacer(py::object callback)
    : callback_(callback.is_none() ? py::object() : std::move(callback))
    , progressDue_(std::chrono::steady_clock::now() + kProgressInterval)
    , control_([this] { Poll(); })
{}

void Pacer::Report(std::int64_t done, std::int64_t total)
{
    done_ = done;
    total_ = total;
    reported_ = true;
    control_.Checkpoint();
}

void Pacer::Poll()
{
    py::gil_scoped_acquire gil;
    try {
        if (PyErr_CheckSignals() != 0)
            throw py::error_already_set();
        const auto now = std::chrono::steady_clock::now();
        if (callback_ && reported_ && now >= progressDue_) {
            progressDue_ = now + kProgressInterval;
            callback_(done_, total_);
        }
    } catch (py::error_already_set& error) {
        failure_ = std::move(error);
        throw Stopped{};
    }
}

void Pacer::RaiseStopped()
{
    if (failure_)
        throw std::move(*failure_);
    throw std::logic_error("a computation stopped without a Python error");
}

}  // namespace pendulum::python
