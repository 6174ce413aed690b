#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "pendulum/study/study_control.h"

namespace pendulum::python {

namespace py = pybind11;

// How a computation that runs without the GIL hears from Python: its
// study's checkpoints, inside cells and drive periods, poll now and then on
// the calling thread (at most StudyControl::kPollInterval apart), which takes
// the GIL, lets Python handle a pending signal such as Ctrl+C, and calls the
// progress callback, if any, with (done, total): at once on the first
// report, then at most every kProgressInterval, and with (total, total) once
// the work has ended well (Finish). When either raises, the computation is
// stopped with Stopped and the Python error is raised again once it has
// unwound.
class Pacer {
public:
    static constexpr std::chrono::milliseconds kProgressInterval{250};

    // Thrown through the computation; carries nothing, the Pacer keeps the
    // Python error.
    struct Stopped {};

    // With the GIL held, on the thread that runs the computation; `callback`
    // is None or a callable.
    explicit Pacer(py::object callback);
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

    // What a study's options carry to reach this pacer.
    StudyControl* Control() { return &control_; }

    // From the computation, on the calling thread, without the GIL: how far
    // it has come; a poll follows when one is due.
    void Report(std::int64_t done, std::int64_t total);

    // With the GIL held, after work that ended well: the last progress call,
    // (total, total), so that a bar reaches its end.
    void Finish();

    // With the GIL held, after catching Stopped or StudyStopped: raises the
    // Python error.
    [[noreturn]] void RaiseStopped();

private:
    void Poll();

    py::object callback_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    bool reported_ = false;
    bool called_ = false;  // the callback has had the first report
    std::chrono::steady_clock::time_point progressDue_;
    std::optional<py::error_already_set> failure_;
    StudyControl control_;  // last: its poll reads the members above
};

// The GIL given up for work and taken back after it. CPython ends a thread
// that asks for the GIL while the interpreter finalizes (a daemon thread
// still computing when the program ends) by pthread_exit, whose unwinding
// aborts the process once it reaches a destructor, as the GIL's usual guards
// are, or a study's threads. Such a thread waits here instead, without
// unwinding, until the process has ended, as later CPython versions do
// themselves.
class ReleasedGil {
public:
    ReleasedGil();
    ReleasedGil(const ReleasedGil&) = delete;
    ReleasedGil& operator=(const ReleasedGil&) = delete;
    ~ReleasedGil() { Restore(); }
    void Restore();

private:
    PyThreadState* state_;
};

// The GIL taken, on a thread that gave it up, for a while; the same waiting
// when the interpreter finalizes.
class HeldGil {
public:
    HeldGil();
    HeldGil(const HeldGil&) = delete;
    HeldGil& operator=(const HeldGil&) = delete;
    ~HeldGil() { PyGILState_Release(state_); }

private:
    PyGILState_STATE state_;
};

}  // namespace pendulum::python
