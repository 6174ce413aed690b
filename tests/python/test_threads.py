"""The studies compute without the GIL: Python threads run them side by
side, and Python code goes on meanwhile; a program that ends, or is
interrupted, while a thread computes ends as Python programs do, without
an abort."""

from __future__ import annotations

import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import drivenpendulum

# A chaotic section of about half a second on one core here.
SECTION = {"drive_frequency": "0.6666666666666667", "skip_periods": 0, "periods": 40000}


def _in_threads(*calls):
    results = [None] * len(calls)

    def call(k):
        results[k] = calls[k]()

    threads = [threading.Thread(target=call, args=(k,)) for k in range(len(calls))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results


def test_python_code_runs_while_a_section_computes():
    ticks = 0
    finished = threading.Event()
    worker = threading.Thread(target=lambda: (drivenpendulum.section(**SECTION), finished.set()))
    worker.start()
    while not finished.is_set():
        ticks += 1
        time.sleep(0.001)
    worker.join()
    # With the GIL held, this loop would have stood still for the whole section.
    assert ticks > 50


def test_threads_get_the_same_results_as_one_after_the_other():
    a = dict(SECTION, periods=2000, force_amplitude="1.2")
    b = dict(SECTION, periods=2000)
    one, two = _in_threads(
        lambda: drivenpendulum.section(**a),
        lambda: drivenpendulum.sweep("quality_factor", 1.5, 2.5, 0.25, jobs=1),
    )
    assert one.points.tobytes() == drivenpendulum.section(**a).points.tobytes()
    assert (
        two.points.tobytes()
        == drivenpendulum.sweep("quality_factor", 1.5, 2.5, 0.25, jobs=1).points.tobytes()
    )
    assert drivenpendulum.section(**b).points.tobytes() != one.points.tobytes()


def test_a_second_section_runs_to_its_end_while_the_first_computes():
    # Whatever the load: with the GIL held for the first section's whole
    # computation, the second could neither start nor return before it ends.
    first_done = threading.Event()
    first_started = threading.Event()

    def first():
        first_started.set()
        drivenpendulum.section(**SECTION)
        first_done.set()

    worker = threading.Thread(target=first)
    worker.start()
    first_started.wait()
    time.sleep(0.02)
    drivenpendulum.section(**dict(SECTION, periods=100))
    second_ended_first = not first_done.is_set()
    worker.join()
    assert second_ended_first


@pytest.mark.skipif((os.cpu_count() or 1) < 2, reason="needs two cores")
def test_two_sections_in_two_threads_take_less_time_than_one_after_the_other():
    # The machine is shared: a few tries, and a wide margin (ideal is 0.5).
    ratios = []
    for _ in range(5):
        start = time.perf_counter()
        drivenpendulum.section(**SECTION)
        drivenpendulum.section(**SECTION)
        serial = time.perf_counter() - start
        start = time.perf_counter()
        _in_threads(
            lambda: drivenpendulum.section(**SECTION), lambda: drivenpendulum.section(**SECTION)
        )
        parallel = time.perf_counter() - start
        ratios.append(parallel / serial)
        if ratios[-1] < 0.85:
            return
    taken = ", ".join(f"{ratio:.2f}" for ratio in ratios)
    # Did the process get two cores at all? Its CPU time over a parallel
    # phase says so, whatever the load average shows. Without them the wall
    # time proves nothing either way; the test above still shows the GIL free.
    cpu_start, start = time.process_time(), time.perf_counter()
    _in_threads(
        lambda: drivenpendulum.section(**SECTION), lambda: drivenpendulum.section(**SECTION)
    )
    used = (time.process_time() - cpu_start) / (time.perf_counter() - start)
    if used < 1.5:
        pytest.skip(
            f"machine busy (the two threads had {used:.2f} cores): they took {taken} of the serial time"
        )
    pytest.fail(f"two threads took {taken} of the serial time with {used:.2f} cores")


def _script(source: str, timeout: float = 120) -> subprocess.CompletedProcess:
    """Runs a program of its own, with the package from where the tests take
    it."""
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(source)],
        capture_output=True,
        text=True,
        timeout=timeout,
        env=os.environ.copy(),
    )


def _ended_cleanly(done: subprocess.CompletedProcess) -> None:
    # An abort is status -6 (SIGABRT) here and 134 through a shell; CPython
    # says "Fatal Python error" and C++ "terminate called" before it. An
    # uncaught KeyboardInterrupt ends a program by SIGINT, as Python should.
    assert done.returncode in (0, 1, -signal.SIGINT), done.stderr
    for words in ("Fatal Python error", "terminate called", "Aborted"):
        assert words not in done.stderr, done.stderr


# Each case once took the interpreter down with "terminate called without
# an active exception" or "Fatal Python error: Aborted".
ENDINGS = {
    # The program ends while daemon threads compute: the interpreter
    # finalizes under them as they poll and as they would take the GIL back.
    "daemon threads computing at exit": """
        import threading, time, drivenpendulum
        for _ in range(2):
            threading.Thread(target=lambda: drivenpendulum.section(periods=3_000_000), daemon=True).start()
        time.sleep(0.3)
        print("ended")
        """,
    # Daemon threads ending one short section after another as the program
    # ends: one of them takes the GIL back while the interpreter finalizes
    # (this aborted every time).
    "daemon threads ending their work as the program ends": """
        import threading, time, drivenpendulum
        for _ in range(4):
            threading.Thread(
                target=lambda: [drivenpendulum.section(periods=50) for _ in range(1000)], daemon=True
            ).start()
        time.sleep(0.2)
        print("ended")
        """,
    # Ctrl+C while another thread computes: the main thread stops with
    # KeyboardInterrupt, the worker's computation ends, and so does the
    # program, having told Python's shutdown of the interrupt.
    "Ctrl+C while another thread computes": """
        import os, signal, threading, drivenpendulum
        worker = threading.Thread(
            target=lambda: drivenpendulum.section(periods=20000, drive_frequency="0.6666666666666667"))
        worker.start()
        threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
        try:
            worker.join()
        finally:
            print("ended")
        """,
    # Ctrl+C while a daemon thread computes: the program ends at once.
    "Ctrl+C while a daemon thread computes": """
        import os, signal, threading, time, drivenpendulum
        threading.Thread(target=lambda: drivenpendulum.map(("force_amplitude", 1, 1.5, 50),
                         ("quality_factor", 1, 2, 50), periods=100000), daemon=True).start()
        threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
        try:
            time.sleep(60)
        finally:
            print("ended")
        """,
}


@pytest.mark.parametrize("source", ENDINGS.values(), ids=ENDINGS.keys())
def test_a_program_ends_without_an_abort_whatever_its_threads_compute(source):
    for _ in range(3):  # the abort came at the end of a race
        done = _script(source)
        _ended_cleanly(done)
        assert "ended" in done.stdout
