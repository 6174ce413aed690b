"""Failures: a run's errors are exceptions with the run's message and what
it reached, as pendulum-plot reports them; bad arguments are TypeError or
ValueError before anything runs."""

from __future__ import annotations

import math

import numpy as np
import pytest

import drivenpendulum
from conftest import assert_same_bits, column

# Field texts that fail, each with the exception it raises; the message and
# the state reached come from the tool.
RUN_FAILURES = {
    "a real text": ({"start_theta": "abc"}, drivenpendulum.InvalidTextError),
    "an integer text": ({"step_count": "2.5"}, drivenpendulum.InvalidTextError),
    "a later text, the earlier ones read": (
        {"force_amplitude": "1.5.", "vertical_scale": "x"},
        drivenpendulum.InvalidTextError,
    ),
    "no plotting rate": ({"plot_rate": "0"}, drivenpendulum.DivisionByZeroError),
    "no damping": (
        {"quality_factor": "0", "step_count": "1000"},
        drivenpendulum.DivisionByZeroError,
    ),
    "no steps": ({"step_count": "0"}, drivenpendulum.InvalidOperationError),
    "a frame beyond the pixels": (
        {"vertical_scale": "1e300"},
        drivenpendulum.InvalidOperationError,
    ),
    "mid-run, points sampled": (
        {"omitted_steps": "-1000", "quality_factor": "-0.0001"},
        drivenpendulum.InvalidOperationError,
    ),
    "omega beyond the doubles": (
        {"quality_factor": "-1e-313", "step_count": "1000"},
        drivenpendulum.FloatOverflowError,
    ),
}


@pytest.mark.parametrize("texts, error", RUN_FAILURES.values(), ids=RUN_FAILURES.keys())
def test_a_failing_run_raises_the_tools_message_with_what_it_reached(tool, texts, error):
    table, summary = tool(fields=texts, expect_status=1)
    with pytest.raises(error) as raised:
        drivenpendulum.run(**texts)
    failure = raised.value
    assert failure.message == summary["error"]
    # A text that does not read is named by its field, the others not.
    if error is drivenpendulum.InvalidTextError:
        assert failure.field == next(iter(texts))  # the first text in reading order
        assert str(failure) == f"{failure.field}: {failure.message}"
    else:
        assert failure.field is None and str(failure) == failure.message
    result = failure.result
    if summary["theta"] is None and summary["plotInterval"] is None and result is None:
        return  # nothing was read: nothing to carry
    assert result.plot_interval == summary["plotInterval"]
    assert (result.steps, result.sampled) == (summary["steps"], summary["sampled"])
    for name, key in (("theta", "theta"), ("omega", "omega"), ("drive_phase", "drivePhase")):
        value, expected = getattr(result, name), summary[key]
        if expected is None:  # not reached, or not finite (the JSON's null)
            assert value is None or not math.isfinite(value)
        else:
            assert_same_bits(np.array([value]), np.array([expected]))
    assert (result.readout_theta, result.readout_omega) == (
        summary["readoutTheta"],
        summary["readoutOmega"],
    )
    assert_same_bits(result.samples["theta"], column(table, "theta"))


def test_fields_that_do_not_read_carry_no_result():
    with pytest.raises(drivenpendulum.InvalidTextError) as raised:
        drivenpendulum.run(start_omega="1,5")
    assert raised.value.result is None
    assert raised.value.message == "'1,5' is not a valid floating point value."


def test_a_failing_section_raises_with_its_points_so_far(tool):
    texts = {"quality_factor": "-2", "drive_frequency": "0.6666666666666667"}
    table, summary = tool(
        "section",
        "--integrator",
        "exact",
        "--skip-periods",
        "0",
        "--periods",
        "50",
        fields=texts,
        expect_status=1,
    )
    with pytest.raises(drivenpendulum.InvalidOperationError) as raised:
        drivenpendulum.section(integrator="exact", skip_periods=0, periods=50, **texts)
    assert raised.value.message == summary["error"]
    points = raised.value.result.points
    assert 0 < len(points) == len(table) < 50
    assert_same_bits(points["omega"], column(table, "omega"))


def test_a_sweep_keeps_going_past_values_that_fail():
    result = drivenpendulum.sweep(
        "quality_factor",
        "-0.01",
        "0.02",
        "0.01",
        integrator="exact",
        skip_periods=0,
        periods=3,
        drive_frequency="0.6666666666666667",
    )
    failed = result.values["failed"]
    assert failed.tolist()[:2] == [True, True] and not failed[-1]
    assert set(result.failures) == set(result.values["index"][failed].tolist())
    assert all(message.endswith(".") for message in result.failures.values())


def _call(function, *arguments, **options):
    return lambda: getattr(drivenpendulum, function)(*arguments, **options)


BAD_ARGUMENTS = {
    "a list for a field": (
        _call("run", start_theta=[1]),
        TypeError,
        "start_theta must be a text or a number",
    ),
    "a bool for a field": (_call("run", force_amplitude=True), TypeError, "not bool"),
    "a float step count": (
        _call("run", step_count=2.5),
        TypeError,
        "step_count must be a text or an int",
    ),
    "a step count beyond 32 bits": (_call("run", step_count=2**31), ValueError, "2147483648"),
    "a field that is not finite": (
        _call("run", quality_factor=math.nan),
        ValueError,
        "must be finite",
    ),
    "an unknown keyword": (
        _call("run", amplitude=1.2),
        TypeError,
        "unexpected keyword argument 'amplitude'",
    ),
    "an unknown field in the mapping": (
        _call("run", fields={"amplitude": "1"}),
        ValueError,
        "unknown field",
    ),
    "a field given twice": (
        _call("run", fields={"force-amplitude": "1"}, force_amplitude=1),
        TypeError,
        "twice",
    ),
    "fields that are no mapping": (_call("run", fields=["1"]), TypeError, "mapping"),
    "a long separator": (_call("run", decimal_separator=",,"), ValueError, "single character"),
    "a separator that is no character": (
        _call("run", decimal_separator="\udc80"),
        ValueError,
        "surrogates not allowed",
    ),
    "a digit for the separator": (
        _call("run", decimal_separator="5"),
        ValueError,
        "cannot be a digit",
    ),
    "a progress that cannot be called": (
        _call("run", progress=5),
        TypeError,
        "progress must be a callable",
    ),
    "no periods": (_call("section", periods=0), ValueError, "periods must be from 1"),
    "an unknown integrator": (
        _call("section", integrator="euler"),
        ValueError,
        "'exact', 'rk4' or 'adaptive'",
    ),
    "too few rk4 steps": (_call("section", steps_per_period=3), ValueError, "at least 4"),
    "a tolerance of 1": (
        _call("section", integrator="adaptive", tolerance=1.0),
        ValueError,
        "tolerance must be",
    ),
    "a study without end": (_call("section", drive_frequency="0"), ValueError, "more than 2^40"),
    "a period shorter than a step": (
        _call("lyapunov", drive_frequency="1e5"),
        ValueError,
        "shorter than one",
    ),
    "an integer field swept": (
        _call("sweep", "step_count", 1, 2, 1),
        ValueError,
        "not a real field",
    ),
    "a sweep backwards": (
        _call("sweep", "force_amplitude", 1.5, 1.0, 0.1),
        ValueError,
        "positive step",
    ),
    "a sweep text that does not read": (
        _call("sweep", "force_amplitude", "1,0", 1.5, 0.1),
        ValueError,
        "'1,0'",
    ),
    "an unknown continuation": (
        _call("sweep", "force_amplitude", 1, 1.1, 0.1, continuation="left"),
        ValueError,
        "'up'",
    ),
    "no jobs": (
        _call("sweep", "force_amplitude", 1, 1.1, 0.1, jobs=0),
        ValueError,
        "jobs must be from 1",
    ),
    "a shard past the last": (
        _call("sweep", "force_amplitude", 1, 1.1, 0.1, shard=(3, 2)),
        ValueError,
        "1 <= k <= n",
    ),
    "an axis of three": (
        _call("map", ("force_amplitude", 1, 2), ("quality_factor", 1, 2, 2)),
        TypeError,
        "count",
    ),
    "one field on both axes": (
        _call("map", ("force_amplitude", 1, 2, 2), ("force_amplitude", 1, 2, 2)),
        ValueError,
        "two different fields",
    ),
    "an axis without values": (
        _call("basin", x=("start_theta", 1, 2, 0)),
        ValueError,
        "count must be from 1",
    ),
    "an axis backwards": (
        _call("basin", x=("start_theta", 2, 1, 5)),
        ValueError,
        "last not below its first",
    ),
    # a chaotic cell's exponent that would run without end
    "an endless exponent in a map": (
        _call(
            "map",
            ("force_amplitude", 1.5, 1.5, 1),
            ("quality_factor", 2, 2, 1),
            lyapunov=2**31 - 1,
        ),
        ValueError,
        "more than 2^40",
    ),
    # impossible work, refused before it starts
    "a negative step count": (
        _call("run", step_count=-5),
        ValueError,
        "step_count must be from 0",
    ),
    "a negative step count as a text": (
        _call("run", step_count="-5"),
        ValueError,
        "step_count must be at least 0, not -5",
    ),
    "samples beyond the memory": (
        _call("run", step_count=2**31 - 1, plot_rate=1e9),
        ValueError,
        "keep_samples=False",
    ),
    "a map of 10^10 cells": (
        _call("map", ("force_amplitude", 1, 2, 100000), ("quality_factor", 1, 2, 100000)),
        ValueError,
        "more than this machine's memory",
    ),
    "a sweep beyond the memory": (
        _call("sweep", "force_amplitude", 1, 2, 1e-9, periods=10**6),
        ValueError,
        "shards of the range",
    ),
    "a section beyond the memory": (
        _call("section", periods=2**55),
        ValueError,
        "ask for fewer periods",
    ),
    "values that are not finite": (
        _call("sweep", "force_amplitude", [1.0, math.inf]),
        ValueError,
        "start must all be finite, not inf",
    ),
    "values with a step": (
        _call("sweep", "force_amplitude", [1.0, 1.1], 2, 0.1),
        TypeError,
        "not with values",
    ),
    "an axis of values in two dimensions": (
        _call("map", ("force_amplitude", [[1.0, 1.1]]), ("quality_factor", 1, 2, 2)),
        ValueError,
        "1-D array",
    ),
    "a study number that does not read names its argument": (
        _call("sweep", "force_amplitude", "1.0", "1,5", 0.1),
        drivenpendulum.InvalidTextError,
        "stop: '1,5' is not a valid floating point value.",
    ),
    "a period tolerance of nothing": (
        _call("section", period_tolerance=0),
        ValueError,
        "a period tolerance needs a number above 0 up to 1",
    ),
    "a period tolerance that takes every point for every other": (
        _call("sweep", "force_amplitude", 1, 1.1, 0.1, period_tolerance=1e308),
        ValueError,
        "a period tolerance needs a number above 0 up to 1",
    ),
}


@pytest.mark.parametrize("call, error, words", BAD_ARGUMENTS.values(), ids=BAD_ARGUMENTS.keys())
def test_bad_arguments_raise_type_or_value_error_saying_what_is_wrong(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
