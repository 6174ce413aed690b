/*
 * Lets long work run without the GIL and takes it back briefly to look for signals such as Ctrl+C
 * and to call the progress callback. Report notes how far the work is and polls at once the first
 * time, later through the checkpoint. A Python error met there is stored and Stopped thrown
 * through the work; RaiseStopped raises the stored error once the GIL is back. A thread that wants
 * the GIL while the interpreter is finalizing sleeps instead.
 */
#include "pacer.h"

#include <cxxabi.h>
#include <stdexcept>
#include <thread>
#include <utility>

namespace pendulum::python {
namespace {

bool Finalizing()
{
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

[[noreturn]] void WaitForTheProcessToEnd()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

ReleasedGil::ReleasedGil() : state_(PyEval_SaveThread()) {}

void ReleasedGil::Restore()
{
    if (state_ == nullptr)
        return;
    // Emptied first, so that a second call does nothing.
    PyThreadState* state = std::exchange(state_, nullptr);
    if (Finalizing())
        WaitForTheProcessToEnd();
    try {
        PyEval_RestoreThread(state);
    } catch (abi::__forced_unwind&) {
        // Finalizing began while this thread waited for the GIL: never
        // leaving this handler is what keeps the unwinding from going on.
        WaitForTheProcessToEnd();
    }
}

HeldGil::HeldGil()
{
    if (Finalizing())
        WaitForTheProcessToEnd();
    try {
        state_ = PyGILState_Ensure();
    } catch (abi::__forced_unwind&) {
        WaitForTheProcessToEnd();
    }
}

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
    if (!called_ && callback_)
        Poll();  // the first report at once, so that a bar shows from the start
    else
        control_.Checkpoint();
}

void Pacer::Poll()
{
    const HeldGil gil;
    try {
        // Python's signal handlers run only in the main thread; elsewhere this finds nothing.
        if (PyErr_CheckSignals() != 0)
            throw py::error_already_set();
        const auto now = std::chrono::steady_clock::now();
        if (callback_ && reported_ && (!called_ || now >= progressDue_)) {
            // Set before the call, so a slow callback's own time counts towards the interval.
            progressDue_ = now + kProgressInterval;
            called_ = true;
            callback_(done_, total_);
        }
    } catch (py::error_already_set& error) {
        failure_ = std::move(error);
        throw Stopped{};
    }
}

void Pacer::Finish()
{
    if (callback_ && reported_)
        callback_(total_, total_);
}

void Pacer::RaiseStopped()
{
    if (failure_)
        throw std::move(*failure_);
    throw std::logic_error("a computation stopped without a Python error");
}

}  // namespace pendulum::python
