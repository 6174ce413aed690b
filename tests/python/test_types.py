"""The package as type checkers see it: mypy and pyright find nothing in it,
neither in the sources nor in the package as built with its generated stub,
and they catch a misspelt keyword or an argument of the wrong type in a
program that uses it, while its ordinary use passes.

pyright comes from tests/python/typecheck (npm ci there, as scripts/test
does); without it its checks are skipped, unless PENDULUM_TYPECHECK=required
says they must run."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import drivenpendulum

from conftest import ROOT

BUILT = Path(drivenpendulum.__file__).resolve().parent
PYRIGHT = ROOT / "tests" / "python" / "typecheck" / "node_modules" / ".bin" / "pyright"

# A program of a user: each line marked "# wrong" must be found, no other.
PROGRAM = """\
import numpy as np
import drivenpendulum

r = drivenpendulum.run(force_amplitude="1.2", step_count=500000)
theta: float = r.theta + 1.0
t: np.ndarray = r.t
m = drivenpendulum.map(("force_amplitude", 1.0, 1.5, 3), ("quality_factor", np.linspace(1, 2, 3)), jobs=2)
left, right, bottom, top = m.extent
b = drivenpendulum.basin(force_amplitude=1.35, shard=(1, 4))
w = drivenpendulum.sweep("force_amplitude", np.linspace(1.0, 1.5, 11), skip_periods=200)
drivenpendulum.basin(force_amplitud=1.35)  # wrong
drivenpendulum.map(("force_amplitude", 1, 2, 3), ("quality_factor", 1, 2, 3), jobs="2")  # wrong
drivenpendulum.section(periods=2.5)  # wrong
"""
WRONG = [number for number, line in enumerate(PROGRAM.splitlines(), 1) if line.endswith("# wrong")]


def _mypy(*arguments: str, cwd: Path) -> subprocess.CompletedProcess:
    if shutil.which("mypy") is None:
        pytest.fail("mypy is not installed (scripts/install-deps installs it)")
    return subprocess.run(
        ["mypy", "--no-incremental", "--python-executable", sys.executable, *arguments],
        capture_output=True,
        text=True,
        cwd=cwd,
        env={**os.environ, "MYPYPATH": str(BUILT.parent)},
    )


def _pyright(*paths: str, cwd: Path) -> subprocess.CompletedProcess:
    if not PYRIGHT.exists():
        if os.environ.get("PENDULUM_TYPECHECK") == "required":
            pytest.fail(f"{PYRIGHT} is missing: npm ci in {PYRIGHT.parents[2]}")
        pytest.skip("pyright is not installed (npm ci in tests/python/typecheck)")
    return subprocess.run(
        [str(PYRIGHT), "--pythonpath", sys.executable, *paths],
        capture_output=True,
        text=True,
        cwd=cwd,
        env={**os.environ, "PYTHONPATH": str(BUILT.parent)},
    )


def test_mypy_finds_nothing_in_the_sources_nor_in_the_package_as_built(tmp_path):
    sources = _mypy(str(ROOT / "python" / "drivenpendulum"), cwd=tmp_path)
    assert sources.returncode == 0, sources.stdout
    built = _mypy("-p", "drivenpendulum", cwd=tmp_path)
    assert built.returncode == 0, built.stdout


def test_pyright_finds_nothing_in_the_package_as_built(tmp_path):
    done = _pyright(str(BUILT), cwd=tmp_path)
    assert done.returncode == 0, done.stdout
    assert "0 errors" in done.stdout


def _lines_found(output: str, name: str) -> list[int]:
    return sorted({int(number) for number in re.findall(rf"{name}:(\d+):", output)})


def test_mypy_catches_a_misspelt_keyword_and_a_wrong_type(tmp_path):
    (tmp_path / "program.py").write_text(PROGRAM)
    done = _mypy("program.py", cwd=tmp_path)
    assert _lines_found(done.stdout, "program.py") == WRONG, done.stdout
    assert 'Unexpected keyword argument "force_amplitud"' in done.stdout


def test_pyright_catches_a_misspelt_keyword_and_a_wrong_type(tmp_path):
    (tmp_path / "program.py").write_text(PROGRAM)
    done = _pyright("program.py", cwd=tmp_path)
    assert _lines_found(done.stdout, "program.py") == WRONG, done.stdout
    assert 'No parameter named "force_amplitud"' in done.stdout
