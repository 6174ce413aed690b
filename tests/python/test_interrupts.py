"""Ctrl+C and progress reach every computation while it computes: inside a
cell of a map, a value of a sweep, a drive period of any length, a Newton
step of an orbit, on every integrator, not only between them; and progress
comes at the start and with (total, total) at the end of every function.

Each case starts work that would take minutes, sends SIGINT after a short
while and measures how long the computation takes to stop. The bound
asserted, half a second, is generous, for a loaded machine; the figures go
to the output (pytest -s shows them), and are a twentieth of a second or
less here."""

from __future__ import annotations

import os
import signal
import threading
import time
from pathlib import Path

import pytest

import drivenpendulum

# Every call below would take minutes to end by itself.
LONG = 3_000_000
INTEGRATORS = ("exact", "rk4", "adaptive")
CALLS = {
    "run": lambda integrator: drivenpendulum.run(step_count=2**31 - 1, keep_samples=False),
    "section": lambda integrator: drivenpendulum.section(integrator=integrator, periods=LONG),
    "lyapunov": lambda integrator: drivenpendulum.lyapunov(integrator=integrator, periods=LONG),
    "sweep": lambda integrator: drivenpendulum.sweep(
        "force_amplitude", 1.5, 1.6, 0.1, integrator=integrator, periods=LONG
    ),
    # one cell alone: the stop must come from inside it
    "map": lambda integrator: drivenpendulum.map(
        ("force_amplitude", 1.5, 1.5, 1),
        ("quality_factor", 2, 2, 1),
        integrator=integrator,
        skip_periods=0,
        periods=LONG,
        jobs=1,
    ),
    # cells on every core, each long
    "basin": lambda integrator: drivenpendulum.basin(
        x=("start_theta", 0, 1, 2), y=("start_omega", 0, 1, 2), integrator=integrator, periods=LONG
    ),
    # a chaotic cell's exponent, after a short section
    "map with exponents": lambda integrator: drivenpendulum.map(
        ("force_amplitude", 1.5, 1.5, 1),
        ("quality_factor", 2, 2, 1),
        integrator=integrator,
        skip_periods=0,
        periods=1,
        lyapunov=LONG,
    ),
    # many cells on every core, each of them a few seconds
    "map of 50 x 50": lambda integrator: drivenpendulum.map(
        ("force_amplitude", 1, 1.5, 50),
        ("quality_factor", 1, 2, 50),
        integrator=integrator,
        periods=100_000,
    ),
    # a drive period of 63,000 time units: one crossing takes minutes
    "section of a slow drive": lambda integrator: drivenpendulum.section(
        integrator=integrator,
        drive_frequency=1e-4,
        steps_per_period=100_000_000,
        skip_periods=0,
        periods=2,
    ),
    # Newton and continuation on periods of millions of steps
    "orbit": lambda integrator: drivenpendulum.orbit(
        1, (0.0, 0.0), steps_per_period=20_000_000, skip_periods=0
    ),
    "branch": lambda integrator: drivenpendulum.branch(
        ("force_amplitude", 1.0, 1.5),
        period=1,
        guess=(0.0, 0.0),
        steps_per_period=20_000_000,
        force_amplitude=1.2,
    ),
    "curve": lambda integrator: drivenpendulum.curve(
        ("force_amplitude", 1.0, 1.5),
        ("drive_frequency", 0.6, 0.7),
        period=1,
        guess=(0.0, 0.0),
        steps_per_period=20_000_000,
        force_amplitude=1.2,
    ),
    "unstable orbits": lambda integrator: drivenpendulum.unstable_orbits(
        periods=LONG, drive_frequency="0.6666666666666667"
    ),
}
# The run has one integrator, the window's; the orbits one, rk4, which
# gives them the smooth section map they need.
ONE_INTEGRATOR = {
    "run": "exact",
    "orbit": "rk4",
    "branch": "rk4",
    "curve": "rk4",
    "unstable orbits": "rk4",
}
CASES = [
    (name, integrator)
    for name in CALLS
    for integrator in ((ONE_INTEGRATOR[name],) if name in ONE_INTEGRATOR else INTEGRATORS)
]
FIGURES: dict[str, float] = {}


@pytest.mark.parametrize(
    "name, integrator", CASES, ids=[f"{name}-{integrator}" for name, integrator in CASES]
)
def test_ctrl_c_stops_a_long_computation_from_inside(name, integrator):
    signalled = []

    def interrupt():
        signalled.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(0.5, interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            CALLS[name](integrator)
        stopped = time.monotonic()
    finally:
        timer.cancel()
    figure = stopped - signalled[0]
    FIGURES[f"{name}, {integrator}"] = figure
    print(f"\n{name} ({integrator}) stopped {figure * 1000:.0f} ms after Ctrl+C")
    assert figure < 0.5


# Every function, briefly: the progress it reports, from the start to the end.
BRIEF = {
    "run": lambda progress: drivenpendulum.run(step_count=1000, progress=progress),
    "section": lambda progress: drivenpendulum.section(periods=20, progress=progress),
    "lyapunov": lambda progress: drivenpendulum.lyapunov(periods=2000, progress=progress),
    "sweep": lambda progress: drivenpendulum.sweep(
        "force_amplitude", 1.0, 1.5, 0.1, periods=5, progress=progress
    ),
    "map": lambda progress: drivenpendulum.map(
        ("force_amplitude", 1, 1.5, 3), ("quality_factor", 1, 2, 3), periods=5, progress=progress
    ),
    "basin": lambda progress: drivenpendulum.basin(
        ("start_theta", -1, 1, 3), ("start_omega", -1, 1, 3), periods=5, progress=progress
    ),
    "orbit": lambda progress: drivenpendulum.orbit(force_amplitude=1.35, progress=progress),
    "branch": lambda progress: drivenpendulum.branch(
        ("force_amplitude", 1.3, 1.4), force_amplitude=1.35, progress=progress
    ),
    "curve": lambda progress: drivenpendulum.curve(
        ("force_amplitude", 1.0, 1.6),
        ("drive_frequency", 0.5, 0.75),
        force_amplitude="1.35",
        progress=progress,
    ),
    "unstable_orbits": lambda progress: drivenpendulum.unstable_orbits(
        max_period=1, seeds=5, periods=200, progress=progress
    ),
}


@pytest.mark.parametrize("call", BRIEF.values(), ids=BRIEF.keys())
def test_progress_starts_at_the_start_and_reaches_its_total(call):
    calls = []
    call(lambda done, total: calls.append((done, total)))
    assert len(calls) >= 2, calls
    first, last = calls[0], calls[-1]
    assert first[0] == 0 and first[1] > 0
    assert last[0] == last[1] > 0
    assert all(0 <= done <= total for done, total in calls)


def test_progress_comes_while_a_single_long_cell_computes():
    """A map of one cell still calls progress every quarter of a second while
    the cell computes: a bar moves, and its callback can stop the work."""
    calls = []

    class Enough(Exception):
        pass

    def progress(done, total):
        calls.append((time.monotonic(), done, total))
        if len(calls) == 3:
            raise Enough

    start = time.monotonic()
    with pytest.raises(Enough):
        drivenpendulum.map(
            ("force_amplitude", 1.5, 1.5, 1),
            ("quality_factor", 2, 2, 1),
            skip_periods=0,
            periods=LONG,
            jobs=1,
            progress=progress,
        )
    assert [(done, total) for _, done, total in calls] == [(0, 1)] * 3
    # at the start, then four a second at the most
    assert all(
        later - earlier >= 0.2 for (earlier, _, _), (later, _, _) in zip(calls[1:], calls[2:])
    )
    assert calls[-1][0] - start < 30


@pytest.mark.skipif(not Path("/proc/self/status").exists(), reason="needs /proc")
def test_periods_of_millions_of_steps_take_no_more_memory():
    """The drive's cosines of a period are kept only while they take a few
    megabytes: a map of 16 cells at five million steps a period once took
    1.3 GB, and a period of 2^31 - 1 steps could not start at all."""

    def peak():
        status = Path("/proc/self/status").read_text()
        return (
            int(next(line for line in status.splitlines() if line.startswith("VmHWM:")).split()[1])
            * 1024
        )

    before = peak()
    drivenpendulum.map(
        ("force_amplitude", 1, 1.5, 4),
        ("drive_frequency", 0.6, 0.7, 4),
        steps_per_period=5_000_000,
        skip_periods=0,
        periods=1,
    )
    assert peak() - before < 100 * 2**20
