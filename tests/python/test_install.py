"""`cmake --install` puts a package that imports on its own."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import ROOT


def test_the_installed_module_runs_the_default_run(tmp_path):
    build = Path(os.environ.get("PENDULUM_BUILD_DIR", ROOT / "build"))
    if not (build / "CMakeCache.txt").exists():
        pytest.skip("no CMake build to install from (set PENDULUM_BUILD_DIR)")
    subprocess.run(
        ["cmake", "--install", str(build), "--component", "python", "--prefix", str(tmp_path)],
        check=True,
        capture_output=True,
    )
    packages = list(tmp_path.glob("lib*/python3*/*-packages/drivenpendulum/__init__.py"))
    assert len(packages) == 1, list(tmp_path.rglob("*"))
    done = subprocess.run(
        [
            sys.executable,
            "-c",
            "import drivenpendulum; print(drivenpendulum.__file__); print(drivenpendulum.run().theta)",
        ],
        env={**os.environ, "PYTHONPATH": str(packages[0].parent.parent)},
        cwd=tmp_path,
        capture_output=True,
        text=True,
        check=True,
    )
    where, theta = done.stdout.split()
    assert Path(where).is_relative_to(tmp_path)
    assert theta == "21.574406764623994"
