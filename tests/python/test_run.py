"""drivenpendulum.run against pendulum-plot: the same texts give the same bits."""

from __future__ import annotations

import os
import signal
import threading
import time

import numpy as np
import pytest

import drivenpendulum
from conftest import assert_same_bits, column

# Field texts as a user types them; each run is compared with the tool's.
RUN_CASES = {
    "default": ({}, "."),
    "comma separator": (
        {"drive_frequency": "0,6666666", "quality_factor": "2,00", "force_amplitude": "1,5"},
        ",",
    ),
    "other attractor": ({"force_amplitude": "1.2", "step_count": "500000"}, "."),
    "nothing omitted, blanks and sign": (
        {
            "start_omega": " -2.5 ",
            "omitted_steps": "0",
            "step_count": "$4E20",
            "plot_rate": "5000",
        },
        ".",
    ),
    "points beside the area": ({"vertical_scale": "3.5", "step_count": "300000"}, "."),
}


@pytest.mark.parametrize("texts, separator", RUN_CASES.values(), ids=RUN_CASES.keys())
def test_a_run_gives_the_tools_numbers_bit_for_bit(tool, texts, separator):
    table, summary = tool("--decimal-separator", separator, fields=texts)
    result = drivenpendulum.run(decimal_separator=separator, **texts)

    assert result.plot_interval == summary["plotInterval"]
    assert (result.steps, result.sampled) == (summary["steps"], summary["sampled"])
    for name, key in (("theta", "theta"), ("omega", "omega"), ("drive_phase", "drivePhase")):
        assert_same_bits(np.array([getattr(result, name)]), np.array([summary[key]]))
    assert (result.readout_theta, result.readout_omega) == (
        summary["readoutTheta"],
        summary["readoutOmega"],
    )

    samples = result.samples
    assert len(samples) == summary["sampled"] == len(table)
    for name in ("step", "x", "y", "progress"):
        assert samples[name].tolist() == column(table, name, np.int64).tolist(), name
    for name in ("omega", "theta"):
        assert_same_bits(samples[name], column(table, name))


def test_the_default_run_ends_on_the_windows_doubles():
    result = drivenpendulum.run()
    assert result.theta == 21.574406764623994
    assert result.omega == 0.8200176005359393
    assert (result.plot_interval, result.steps, result.sampled) == (47, 2000001, 35000)


def test_numbers_are_the_doubles_the_run_uses():
    from_texts = drivenpendulum.run(
        force_amplitude="1.2", quality_factor="2.00", step_count="300000"
    )
    assert from_texts.parameters["force_amplitude"] == 1.2
    # The parameters read from texts, given back as numbers, are that run.
    from_numbers = drivenpendulum.run(**from_texts.parameters)
    assert from_numbers.parameters == from_texts.parameters
    assert_same_bits(from_numbers.samples["theta"], from_texts.samples["theta"])
    assert from_numbers.theta == from_texts.theta
    # A number needs no text that reads back to it.
    odd = 1.2345678901234567
    assert (
        drivenpendulum.run(force_amplitude=odd, step_count=10).parameters["force_amplitude"] == odd
    )


def test_texts_and_numbers_mix_by_mapping_or_keyword_none_the_default():
    by_keyword = drivenpendulum.run(force_amplitude="1.2", step_count=300000, start_theta=None)
    by_mapping = drivenpendulum.run(
        fields={"force-amplitude": "1.2", "step_count": 300000, "plot_rate": None}
    )
    assert by_keyword.theta == by_mapping.theta
    assert by_keyword.sampled == by_mapping.sampled
    assert by_keyword.parameters["start_theta"] == by_mapping.parameters["start_theta"] == 1


def test_a_run_without_samples_keeps_none_and_reaches_the_same_end():
    kept = drivenpendulum.run(step_count=300000)
    bare = drivenpendulum.run(step_count=300000, keep_samples=False)
    assert len(bare.samples) == 0
    assert (bare.theta, bare.sampled, bare.readout_theta) == (
        kept.theta,
        kept.sampled,
        kept.readout_theta,
    )


def test_progress_is_called_a_few_times_a_second_with_percent_done():
    calls = []
    start = time.monotonic()
    drivenpendulum.run(
        step_count=8000000,
        keep_samples=False,
        progress=lambda done, total: calls.append((done, total)),
    )
    elapsed = time.monotonic() - start
    # At the start, at most four times a second, and at the end.
    assert calls[0] == (0, 100) and calls[-1] == (100, 100)
    assert len(calls) <= elapsed * 4 + 2
    assert all(total == 100 and 0 <= done <= 100 for done, total in calls)
    assert [done for done, _ in calls] == sorted(done for done, _ in calls)


class Stop(Exception):
    pass


def test_an_exception_from_progress_stops_the_run_and_passes_on():
    calls = []

    def stop(done, total):
        calls.append(done)
        raise Stop

    with pytest.raises(Stop):
        drivenpendulum.run(step_count=200000000, keep_samples=False, progress=stop)
    assert len(calls) == 1 and calls[0] < 100


def test_ctrl_c_stops_a_long_run():
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    start = time.monotonic()
    try:
        with pytest.raises(KeyboardInterrupt):
            drivenpendulum.run(step_count=200000000, keep_samples=False)  # about 20 s to the end
    finally:
        timer.cancel()
    assert time.monotonic() - start < 10
