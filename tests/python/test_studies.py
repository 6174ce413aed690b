"""The studies against pendulum-plot's CSV: the same options give the same
rows, bit for bit, with the metadata the tool's JSON line gives."""

from __future__ import annotations

import numpy as np
import pytest

import drivenpendulum
from conftest import assert_same_bits, column

# The chaotic attractor's drive, exactly 2/3.
F = "0.6666666666666667"

INTEGRATORS = {
    "rk4": ({}, []),
    "rk4 coarse": ({"steps_per_period": 50}, ["--steps-per-period", "50"]),
    "adaptive": (
        {"integrator": "adaptive", "tolerance": 1e-8},
        ["--integrator", "adaptive", "--tolerance", "1e-8"],
    ),
    "exact": ({"integrator": "exact"}, ["--integrator", "exact"]),
}


@pytest.mark.parametrize("options, arguments", INTEGRATORS.values(), ids=INTEGRATORS.keys())
def test_a_section_gives_the_tools_rows(tool, options, arguments):
    short = options.get("integrator") == "exact"  # 9 ms a period
    skip, periods = (3, 12) if short else (50, 300)
    table, summary = tool(
        "section",
        *arguments,
        "--skip-periods",
        str(skip),
        "--periods",
        str(periods),
        "--phase",
        "0.5",
        fields={"drive_frequency": F},
    )
    result = drivenpendulum.section(
        drive_frequency=F, skip_periods=skip, periods=periods, phase=0.5, **options
    )

    assert len(result.points) == summary["points"] == periods
    assert result.points["period"].tolist() == column(table, "period", np.int64).tolist()
    for name in ("theta", "omega"):
        assert_same_bits(result.points[name], column(table, name))
    assert result.integrator == summary["integrator"]
    assert result.steps_per_period == summary.get("stepsPerPeriod")
    assert result.tolerance == summary.get("tolerance")


def test_a_sweep_gives_the_tools_rows_whatever_the_jobs(tool):
    spec = ("force_amplitude", "1.0", "1.5", "0.05")
    table, summary = tool(
        "sweep",
        "--sweep",
        "force-amplitude=1.0:1.5:0.05",
        "--skip-periods",
        "60",
        "--periods",
        "40",
        fields={"drive_frequency": F},
    )
    for jobs in (1, 2):
        result = drivenpendulum.sweep(
            *spec, drive_frequency=F, skip_periods=60, periods=40, jobs=jobs
        )
        points = result.points
        assert len(points) == summary["points"] == len(table)
        for name in ("index", "period", "cycle"):
            assert points[name].tolist() == column(table, name, np.int64).tolist(), name
        assert points["continued"].tolist() == [row["continued"] == "1" for row in table]
        for name in ("value", "theta", "omega"):
            assert_same_bits(points[name], column(table, name))
        assert (result.count, result.first, result.end) == (
            summary["values"],
            summary["first"],
            summary["end"],
        )
        assert result.failures == {}
        assert result.field == "force_amplitude"
        assert result.values["index"].tolist() == list(range(11))
        assert result.values["points"].tolist() == [40] * 11


def test_a_continued_sweep_walks_its_shard_as_the_tool_does(tool):
    table, summary = tool(
        "sweep",
        "--sweep",
        "force-amplitude=1.30:1.50:0.02",
        "--continue",
        "down",
        "--shard",
        "2/3",
        "--skip-periods",
        "30",
        "--periods",
        "20",
        fields={"drive_frequency": F},
        header="index,value,continued,cycle,period,theta,omega",
    )
    result = drivenpendulum.sweep(
        "force-amplitude",
        "1.30",
        "1.50",
        "0.02",
        continuation="down",
        shard=(2, 3),
        drive_frequency=F,
        skip_periods=30,
        periods=20,
    )
    assert (result.first, result.end, result.jobs) == (summary["first"], summary["end"], 1)
    assert result.points["index"].tolist() == column(table, "index", np.int64).tolist()
    assert result.values["continued"].tolist() == [False] + [True] * (len(result.values) - 1)
    assert_same_bits(result.points["omega"], column(table, "omega"))


MAPS = {
    "map with exponents": (
        "map",
        ("force_amplitude", "1.0", "1.5", 5),
        ("drive_frequency", "0.5", "0.8", 4),
        [
            "--x",
            "force-amplitude=1.0:1.5:5",
            "--y",
            "drive-frequency=0.5:0.8:4",
            "--lyapunov",
            "30",
        ],
        {"lyapunov": 30},
    ),
    "basin": (
        "basin",
        ("start_theta", -3, 3, 4),
        ("start_omega", "-2", "2", 3),
        ["--x", "start-theta=-3:3:4", "--y", "start-omega=-2:2:3", "--force-amplitude", "1.35"],
        {"force_amplitude": "1.35"},
    ),
}


@pytest.mark.parametrize("command, x, y, arguments, options", MAPS.values(), ids=MAPS.keys())
def test_a_grid_gives_the_tools_cells(tool, command, x, y, arguments, options):
    table, summary = tool(
        command,
        *arguments,
        "--skip-periods",
        "60",
        "--periods",
        "30",
        fields={"drive_frequency": F},
    )
    result = getattr(drivenpendulum, command)(
        x, y, drive_frequency=F, skip_periods=60, periods=30, **options
    )
    cells = result.cells
    assert len(cells) == summary["cells"] == len(table)
    for name in ("iy", "ix", "cycle", "winding"):
        assert cells[name].tolist() == column(table, name, np.int64).tolist(), name
    for name in ("x", "y", "theta", "omega", "lyapunov"):
        assert_same_bits(cells[name], column(table, name))
    assert {str(cycle): count for cycle, count in result.cycles.items()} == summary["cycles"]
    assert result.grid("cycle").shape == (y[3], x[3])
    assert result.grid("ix")[1].tolist() == list(range(x[3]))


def test_lyapunov_gives_the_tools_estimates(tool):
    table, summary = tool(
        "lyapunov", "--periods", "150", "--skip-periods", "20", fields={"drive_frequency": F}
    )
    result = drivenpendulum.lyapunov(drive_frequency=F, periods=150, skip_periods=20)
    assert result.estimates["period"].tolist() == column(table, "period", np.int64).tolist()
    for name in ("time", "largest", "sum"):
        assert_same_bits(result.estimates[name], column(table, name))
    for name, key in (
        ("largest", "largest"),
        ("largest_per_period", "largestPerPeriod"),
        ("sum", "sum"),
        ("sum_expected", "sumExpected"),
        ("drive_period", "drivePeriod"),
    ):
        assert_same_bits(np.array([getattr(result, name)]), np.array([summary[key]]))


def test_a_section_detects_the_period_the_sweep_detects(tool):
    # At A = 1.35 (q = 2, f = 2/3) the attractor is periodic; at 1.5 chaotic.
    table, _ = tool(
        "sweep", "--sweep", "force-amplitude=1.35:1.5:0.15", fields={"drive_frequency": F}
    )
    cycles = {float(row["value"]): int(row["cycle"]) for row in table}
    assert cycles[1.35] > 0 and cycles[1.5] == 0
    for value, cycle in cycles.items():
        result = drivenpendulum.section(
            drive_frequency=F, force_amplitude=value, skip_periods=100, periods=50
        )
        assert result.cycle == cycle


def test_a_shard_is_its_block_of_the_whole():
    whole = drivenpendulum.map(
        ("force_amplitude", 1.0, 1.5, 3),
        ("quality_factor", 1.5, 2.5, 5),
        periods=20,
        skip_periods=20,
    )
    for k in (1, 2, 3):
        part = drivenpendulum.map(
            ("force_amplitude", 1.0, 1.5, 3),
            ("quality_factor", 1.5, 2.5, 5),
            periods=20,
            skip_periods=20,
            shard=(k, 3),
        )
        block = whole.cells[part.first_row * 3 : part.end_row * 3]
        assert part.cells.tobytes() == block.tobytes()


def test_a_basin_without_axes_takes_the_tools_default_grid(tool):
    table, summary = tool("basin", "--shard", "1/50", "--skip-periods", "20", "--periods", "10")
    result = drivenpendulum.basin(shard=(1, 50), skip_periods=20, periods=10)
    assert (result.x, result.y) == (drivenpendulum.BASIN_X, drivenpendulum.BASIN_Y)
    assert result.x[0] == "start_theta" and result.y[0] == "start_omega"
    assert summary["x"] == "start-theta=%r:%r:%d" % result.x[1:]
    assert_same_bits(result.cells["x"], column(table, "x"))
    assert_same_bits(result.cells["y"], column(table, "y"))
    assert result.cells["cycle"].tolist() == column(table, "cycle", np.int64).tolist()
