"""What the module's tests share: pendulum-plot as the oracle, and its CSV
and JSON read back into numbers.

The module comes from PYTHONPATH (scripts/test puts build/python there);
the tool from PENDULUM_PLOT, or build/cli/pendulum-plot beside the tests."""

from __future__ import annotations

import csv
import io
import json
import os
import subprocess
import tempfile
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]


class Tool:
    """pendulum-plot, run with the field texts as options."""

    def __init__(self, path: Path) -> None:
        self.path = path

    def __call__(
        self,
        *arguments: str,
        fields: dict[str, str] | None = None,
        expect_status: int = 0,
        header: str = "",
    ):
        """Runs the tool; returns its CSV (without the "# ..." lines) as
        rows of texts and its JSON line as a dict. A shard after the first
        writes no header line: `header` gives it."""
        options = [f"--{name.replace('_', '-')}={text}" for name, text in (fields or {}).items()]
        with tempfile.TemporaryDirectory() as folder:
            csv_path = Path(folder) / "out.csv"
            done = subprocess.run(
                [str(self.path), *arguments, *options, "--csv", str(csv_path)],
                capture_output=True,
                text=True,
                env={**os.environ, "LC_ALL": "C"},
            )
            assert done.returncode == expect_status, done.stderr
            text = csv_path.read_text()
        summary = json.loads(done.stdout.splitlines()[-1])
        rows = ([header] if header else []) + [
            line for line in text.splitlines() if not line.startswith("#")
        ]
        table = list(csv.DictReader(io.StringIO("\n".join(rows))))
        return table, summary


@pytest.fixture(scope="session")
def tool() -> Tool:
    given = os.environ.get("PENDULUM_PLOT")
    path = Path(given) if given else ROOT / "build" / "cli" / "pendulum-plot"
    if not path.exists():
        if given:
            pytest.fail(f"PENDULUM_PLOT={given} does not exist")
        pytest.skip("pendulum-plot is not built (set PENDULUM_PLOT)")
    return Tool(path)


def column(table: list[dict[str, str]], name: str, dtype=np.float64) -> np.ndarray:
    """A CSV column as numbers: the tool writes the shortest text that reads
    back to the same double, so float() gives its bits exactly."""
    return np.array([float(row[name]) for row in table], dtype=dtype)


def assert_same_bits(actual: np.ndarray, expected: np.ndarray) -> None:
    """Equal bit for bit: -0.0 is not 0.0 here, and NaN would equal NaN."""
    actual = np.ascontiguousarray(actual, dtype=np.float64)
    expected = np.ascontiguousarray(expected, dtype=np.float64)
    assert actual.shape == expected.shape
    mismatched = np.flatnonzero(actual.view(np.int64) != expected.view(np.int64))
    if mismatched.size:
        first = mismatched[0]
        raise AssertionError(
            f"{mismatched.size} differ, first at {first}: {actual[first]!r} != {expected[first]!r}"
        )


def pytest_terminal_summary(terminalreporter) -> None:
    """The interrupts' figures, printed with the results even without -s."""
    from test_interrupts import FIGURES

    if FIGURES:
        terminalreporter.write_sep("-", "Ctrl+C to KeyboardInterrupt, per function and integrator")
        for case, seconds in sorted(FIGURES.items(), key=lambda item: -item[1]):
            terminalreporter.write_line(f"{seconds * 1000:6.0f} ms  {case}")
