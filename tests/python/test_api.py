"""What a user reads and meets: the signatures and help name every field
with its meaning and unit and state the equation of motion; the stubs
declare what there is; the import says what to do when it cannot work;
the results speak of time, axes and attractors."""

from __future__ import annotations

import ast
import builtins
import inspect
import os
import pydoc
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np

import pytest

import drivenpendulum
from drivenpendulum import _core

FUNCTIONS = [
    drivenpendulum.run,
    drivenpendulum.section,
    drivenpendulum.lyapunov,
    drivenpendulum.sweep,
    drivenpendulum.map,
    drivenpendulum.basin,
    drivenpendulum.orbit,
    drivenpendulum.branch,
    drivenpendulum.curve,
    drivenpendulum.unstable_orbits,
]


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
def test_help_shows_every_field_with_its_default_text(function):
    parameters = inspect.signature(function).parameters
    text = pydoc.render_doc(function, renderer=pydoc.plaintext)
    for field in drivenpendulum.FIELDS:
        assert parameters[field.name].kind is inspect.Parameter.KEYWORD_ONLY
        assert (
            f"{field.name}  " in text
            and repr(field.default_text) in text
            and field.description in text
            and field.meaning in text
        )
    assert "{" not in function.__doc__, "a placeholder left in the help"
    # Every keyword is spelt out with its type: no **options to hide a typo.
    assert not any(p.kind is inspect.Parameter.VAR_KEYWORD for p in parameters.values())
    assert all(p.annotation is not inspect.Parameter.empty for p in parameters.values())


def test_help_states_the_equation_of_motion_and_the_units():
    text = pydoc.render_doc(drivenpendulum, renderer=pydoc.plaintext)
    assert "d2theta/dt2 = -(1/q) dtheta/dt - sin(theta) + A cos(phi),  dphi/dt = w" in text
    meanings = {field.name: field.meaning for field in drivenpendulum.FIELDS}
    assert "radians per unit of time" in meanings["drive_frequency"]
    assert "angular" in meanings["drive_frequency"]
    assert "radians" in meanings["start_theta"]
    assert drivenpendulum.TIME_STEP == 0.0001


def test_a_star_import_hides_no_builtin():
    assert not set(drivenpendulum.__all__) & set(dir(builtins))
    assert callable(drivenpendulum.map)
    names: dict[str, object] = {}
    exec("from drivenpendulum import *", names)
    assert "map" not in names and names["basin"] is drivenpendulum.basin


def test_the_fields_are_the_cores_table_in_reading_order():
    names = [field.name for field in drivenpendulum.FIELDS]
    assert names[0] == "start_theta" and names[-1] == "vertical_scale" and len(names) == 9
    assert [field.option for field in drivenpendulum.FIELDS] == [
        option for option, *_ in _core.FIELDS
    ]
    assert [field.is_real for field in drivenpendulum.FIELDS].count(False) == 2


def test_the_stub_declares_every_function_and_constant_of_the_compiled_part():
    stub = ast.parse((Path(_core.__file__).parent / "_core.pyi").read_text())
    declared = {node.name for node in stub.body if isinstance(node, ast.FunctionDef)}
    declared |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    public = {name for name in dir(_core) if not name.startswith("_")} | {"__version__"}
    assert declared == public


def test_the_package_is_typed():
    assert (Path(drivenpendulum.__file__).parent / "py.typed").exists()


def test_errors_are_the_builtin_kinds_they_resemble():
    assert issubclass(drivenpendulum.InvalidTextError, (drivenpendulum.RunError, ValueError))
    assert issubclass(drivenpendulum.DivisionByZeroError, ZeroDivisionError)
    assert issubclass(drivenpendulum.FloatOverflowError, OverflowError)
    for error in (
        drivenpendulum.DivisionByZeroError,
        drivenpendulum.InvalidOperationError,
        drivenpendulum.FloatOverflowError,
    ):
        assert issubclass(error, drivenpendulum.MathError) and issubclass(error, ArithmeticError)


def _import_in_a_new_interpreter(source: str, package: Path) -> subprocess.CompletedProcess:
    return subprocess.run(
        [sys.executable, "-c", source],
        capture_output=True,
        text=True,
        env={**os.environ, "PYTHONPATH": str(package)},
    )


def test_an_interpreter_without_numpy_is_told_numpy_is_required():
    done = _import_in_a_new_interpreter(
        "import sys; sys.modules['numpy'] = None; import drivenpendulum",
        Path(drivenpendulum.__file__).parent.parent,
    )
    assert "ImportError: NumPy is required" in done.stderr, done.stderr


def test_another_python_is_told_which_one_the_build_is_for(tmp_path):
    """A build for another CPython has a compiled part this one cannot
    load: the package, copied with its compiled part named for 3.99, says
    so instead of speaking of a circular import."""
    package = tmp_path / "drivenpendulum"
    shutil.copytree(Path(drivenpendulum.__file__).parent, package)
    (compiled,) = package.glob("_core.*.so")
    compiled.rename(package / "_core.cpython-399-x86_64-linux-gnu.so")
    (package / "_build.py").write_text(
        'PYTHON_VERSION = (3, 99)\nPYTHON_EXECUTABLE = "/opt/python3.99/bin/python3"\n'
    )
    done = _import_in_a_new_interpreter("import drivenpendulum", tmp_path)
    version = f"{sys.version_info[0]}.{sys.version_info[1]}"
    assert (
        "ImportError: this build is for CPython 3.99 (/opt/python3.99/bin/python3); "
        f"you are running cpython {version} at {sys.executable}"
    ) in done.stderr, done.stderr


def test_the_time_of_samples_and_points():
    r = drivenpendulum.run(step_count=100000)
    np.testing.assert_array_equal(r.t, r.samples["step"] * 0.0001)
    f = 0.6666666666666667
    s = drivenpendulum.section(drive_frequency=f, phase=1.0, skip_periods=3, periods=4)
    # the first crossing after 3 left out: phase 1 reached the 4th time
    np.testing.assert_allclose(s.t, (1.0 + 2 * np.pi * np.arange(3, 7)) / f, rtol=1e-15)
    w = drivenpendulum.sweep("drive_frequency", [0.5, 0.8], skip_periods=0, periods=2)
    np.testing.assert_allclose(
        w.t, 2 * np.pi * np.array([1, 2, 1, 2]) / w.points["value"], rtol=1e-15
    )
    l = drivenpendulum.lyapunov(periods=3)
    np.testing.assert_array_equal(l.t, l.estimates["time"])


def test_a_grid_carries_its_axes_and_the_extent_of_its_cells():
    m = drivenpendulum.map(
        ("force_amplitude", 1.0, 1.5, 6), ("quality_factor", 1, 2, 3), periods=5
    )
    np.testing.assert_array_equal(m.x_values, m.cells["x"][:6])
    np.testing.assert_array_equal(m.y_values, m.cells["y"][::6])
    assert m.extent == pytest.approx((0.95, 1.55, 0.75, 2.25))
    assert m.grid("cycle").shape == (3, 6) and m.labels is None and m.attractors is None
    # A shard's extent covers its own rows.
    half = drivenpendulum.map(
        ("force_amplitude", 1.0, 1.5, 6), ("quality_factor", 1, 2, 3), periods=5, shard=(2, 2)
    )
    assert (half.first_row, half.end_row) == (1, 3)
    assert half.extent[2:] == pytest.approx((1.25, 2.25))


def test_ranges_given_as_values_compute_what_the_ranges_compute():
    w = drivenpendulum.sweep("force_amplitude", 1.0, 1.2, 0.05, periods=5)
    given = drivenpendulum.sweep("force_amplitude", w.values["value"], periods=5)
    assert given.points.tobytes() == w.points.tobytes()
    m = drivenpendulum.map(
        ("force_amplitude", 1.0, 1.5, 4), ("quality_factor", 1, 2, 3), periods=5
    )
    listed = drivenpendulum.map(
        ("force_amplitude", m.x_values), ("quality_factor", list(m.y_values)), periods=5
    )
    assert listed.cells.tobytes() == m.cells.tobytes()
    uneven = drivenpendulum.map(("force_amplitude", [1.0, 1.1, 1.4]), ("quality_factor", 1, 2, 2))
    assert uneven.cells["x"][:3].tolist() == [1.0, 1.1, 1.4]


def test_a_basin_labels_its_attractors_as_its_cells_end():
    b = drivenpendulum.basin(
        ("start_theta", -3, 3, 12), ("start_omega", -2, 2, 12), force_amplitude=1.35
    )
    labels = b.labels
    assert labels is not None and b.attractors is not None
    assert labels.shape == (144,) and b.grid("label").shape == (12, 12)
    # Labels from 0 in the order the rows meet them; cells of one label end
    # on one orbit: the same period and winding, section points together.
    periodic = labels[labels >= 0]
    assert periodic[0] == 0 and np.all(np.diff(np.maximum.accumulate(periodic)) <= 1)
    for attractor in b.attractors:
        mine = b.cells[labels == attractor["label"]]
        assert len(mine) == attractor["cells"] > 0
        assert set(mine["cycle"]) == {attractor["period"]}
        assert set(mine["winding"]) == {attractor["winding"]}
        turn = np.remainder(mine["theta"] - attractor["theta"] + np.pi, 2 * np.pi) - np.pi
        assert np.all(np.abs(turn) < 1e-2) and np.all(
            np.abs(mine["omega"] - attractor["omega"]) < 1e-2
        )
    assert np.all((labels >= 0) | (labels == -1) & (b.cells["cycle"] == 0) | (labels == -2))
    assert len(b.attractors) >= 2  # this drive has more than one attractor


def test_the_default_texts_read_whatever_separator_the_users_texts_take():
    dotted = drivenpendulum.run(force_amplitude="1.2", step_count=20000)
    comma = drivenpendulum.run(force_amplitude="1,2", step_count=20000, decimal_separator=",")
    assert comma.samples.tobytes() == dotted.samples.tobytes()
    assert comma.readout_theta == dotted.readout_theta.replace(".", ",")
