"""A thousand calls leave the memory where it was: the arrays, the results
and the exceptions are all freed."""

from __future__ import annotations

import os
from pathlib import Path

import pytest

import drivenpendulum

STATM = Path("/proc/self/statm")


def _resident_bytes() -> int:
    return int(STATM.read_text().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def _calls():
    drivenpendulum.run(step_count=3000, omitted_steps=0, plot_rate=100000)
    drivenpendulum.section(periods=5, skip_periods=0)
    drivenpendulum.sweep("force_amplitude", 1.0, 1.2, 0.1, periods=3, skip_periods=0, jobs=1)
    with pytest.raises(drivenpendulum.InvalidOperationError) as failure:
        drivenpendulum.run(omitted_steps=-1000, quality_factor=-0.0001)
    assert failure.value.result.sampled == 22
    with pytest.raises(drivenpendulum.InvalidTextError):
        drivenpendulum.section(start_theta="abc")


@pytest.mark.skipif(not STATM.exists(), reason="needs /proc")
def test_a_thousand_calls_leave_the_resident_memory_flat():
    for _ in range(100):
        _calls()
    before = _resident_bytes()
    for _ in range(1000):
        _calls()
    grown = _resident_bytes() - before
    # A round allocates about 150 kB of arrays: a leak of any of them would
    # grow by tens of megabytes.
    assert grown < 4 * 2**20, f"grew by {grown / 2**20:.1f} MB"
