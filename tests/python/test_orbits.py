"""Periodic orbits against pendulum-plot: the same options give the same
orbits, branches and special points, bit for bit."""

from __future__ import annotations

import numpy as np
import pytest

import drivenpendulum
from conftest import assert_same_bits, column

ALONG = ("force_amplitude", 1.3, 1.4778)
# The classic drive, 2/3.
F = "0.6666666666666667"


def test_an_orbit_is_the_tools(tool):
    table, summary = tool("orbit", fields={"force_amplitude": "1.35"})
    result = drivenpendulum.orbit(force_amplitude="1.35")
    orbit = result.orbit
    assert (orbit.period, orbit.turns, orbit.stability) == (1, -1, "stable")
    assert orbit.multipliers == tuple(complex(*pair) for pair in summary["multipliers"])
    assert orbit.multiplier_product == summary["multiplierProduct"]
    for name in ("theta", "omega"):
        assert_same_bits(orbit.points[name], column(table, name))
    assert result.guess == tuple(summary["guess"])


def test_a_cascade_is_the_tools(tool):
    table, summary = tool(
        "branch",
        "--along",
        "force-amplitude=1.3:1.4778",
        "--cascade",
        "16",
        fields={"force_amplitude": "1.35", "drive_frequency": F},
    )
    result = drivenpendulum.branch(ALONG, cascade=16, force_amplitude="1.35", drive_frequency=F)
    assert result.field == "force_amplitude"
    assert len(result.rows) == len(table)
    assert_same_bits(result.rows["parameter"], column(table, "parameter"))
    assert_same_bits(result.rows["omega"], column(table, "omega"))
    kinds = [drivenpendulum.POINT_KINDS[k] for k in result.rows["kind"]]
    assert kinds == [row["kind"] for row in table]
    assert result.cascade_doublings == summary["cascadeDoublings"]
    assert len(result.cascade_doublings) == 5
    assert result.feigenbaum_ratios == pytest.approx([2.1152, 14.3914, 4.5549], abs=1e-4)
    doublings = result.special_points()
    assert set(doublings["kind"]) == {drivenpendulum.POINT_KINDS.index("period-doubling")}
    assert np.all(np.abs(doublings["mu1"] + 1) < 1e-10)


def test_a_doubling_curve_and_the_unstable_orbits_are_the_tools(tool):
    table, summary = tool(
        "curve",
        "--along",
        "force-amplitude=1.0:1.6",
        "--across",
        "drive-frequency=0.5:0.75",
        fields={"force_amplitude": "1.35"},
    )
    curve = drivenpendulum.curve(
        ("force_amplitude", 1.0, 1.6), ("drive_frequency", 0.5, 0.75), force_amplitude="1.35"
    )
    assert curve.located == summary["located"]
    assert list(curve.ends) == summary["ends"]
    for name in ("x", "y", "theta"):
        assert_same_bits(curve.rows[name], column(table, name))

    table, summary = tool("orbits", "--max-period", "4", "--seeds", "40")
    found = drivenpendulum.unstable_orbits(max_period=4, seeds=40)
    assert found.by_period == summary["byPeriod"]
    assert all(count >= 1 for count in found.by_period)
    assert_same_bits(found.rows["omega"], column(table, "omega"))
    assert len(found.attractor) == summary["attractorPoints"]


@pytest.mark.parametrize(
    "call, error, words",
    [
        (lambda: drivenpendulum.orbit(integrator="exact"), ValueError, "rk4"),
        (lambda: drivenpendulum.orbit(period=0), ValueError, "period"),
        (lambda: drivenpendulum.orbit(guess=(1,)), TypeError, "guess"),
        (lambda: drivenpendulum.branch(("step_count", 1, 2)), ValueError, "step_count"),
        (lambda: drivenpendulum.branch(ALONG, direction="sideways"), ValueError, "direction"),
        (lambda: drivenpendulum.curve(ALONG, ALONG, kind="cusp"), ValueError, "kind"),
        # The chaotic attractor has no period to take.
        (lambda: drivenpendulum.orbit(), drivenpendulum.RunError, "give period"),
    ],
    ids=[
        "exact",
        "period 0",
        "short guess",
        "a count field",
        "no direction",
        "no kind",
        "chaos without a period",
    ],
)
def test_bad_requests_say_what_is_wrong(call, error, words):
    with pytest.raises(error, match=words):
        call()
