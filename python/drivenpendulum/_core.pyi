# The compiled part of the package: what the Python layer calls, with the
# arguments it has checked. Each function returns a dict of plain values and
# NumPy structured arrays, "error" a (kind, message, field) triple or None.
from typing import Any, Callable, Optional, Sequence, Union

_Value = Union[str, float, int, None]
_Progress = Optional[Callable[[int, int], Any]]
_Axis = tuple[int, float, float, int]
_Window = tuple[int, float, float]

__version__: str
FIELDS: tuple[tuple[str, str, str, str, bool], ...]
TIME_STEP: float
DEFAULTS: dict[str, Any]
INTEGRATORS: list[tuple[str, str, str]]
MIN_STEPS_PER_PERIOD: int
MIN_TOLERANCE: float
MAX_GRID_COUNT: int
MAX_DETECTED_PERIOD: int
FAILED_CELL: int
STABILITIES: tuple[str, ...]
POINT_KINDS: tuple[str, ...]
MAX_ORBIT_PERIOD: int
FEIGENBAUM_DELTA: float
ORBIT_INTEGRATORS: str

def read_study_number(
    text: str,
) -> tuple[Optional[float], Optional[tuple[str, str, Optional[str]]]]: ...
def decimal_separator_fault(separator: str) -> Optional[str]: ...
def run(
    fields: Sequence[_Value], decimal_separator: str, progress: _Progress, keep_samples: bool
) -> dict[str, Any]: ...
def section(
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    tolerance: float,
    phase: float,
    skip_periods: int,
    periods: int,
    period_tolerance: float,
    progress: _Progress,
) -> dict[str, Any]: ...
def lyapunov(
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    tolerance: float,
    skip_periods: int,
    periods: int,
    renormalize_every: int,
    progress: _Progress,
) -> dict[str, Any]: ...
def sweep(
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    tolerance: float,
    phase: float,
    skip_periods: int,
    periods: int,
    period_tolerance: float,
    field: int,
    start: float,
    stop: float,
    step: float,
    values: Optional[Sequence[float]],
    continuation: Optional[str],
    jobs: Optional[int],
    shard: int,
    shards: int,
    progress: _Progress,
) -> dict[str, Any]: ...
def grid(
    kind: str,
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    tolerance: float,
    phase: float,
    skip_periods: int,
    periods: int,
    period_tolerance: float,
    x: Optional[_Axis],
    y: Optional[_Axis],
    x_values: Optional[Sequence[float]],
    y_values: Optional[Sequence[float]],
    lyapunov_periods: int,
    jobs: Optional[int],
    shard: int,
    shards: int,
    progress: _Progress,
) -> dict[str, Any]: ...
def orbit(
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    phase: float,
    period: Optional[int],
    guess: Optional[tuple[float, float]],
    skip_periods: int,
    periods: int,
    period_tolerance: float,
    progress: _Progress,
) -> dict[str, Any]: ...
def branch(
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    phase: float,
    along: _Window,
    direction: str,
    cascade: int,
    period: Optional[int],
    guess: Optional[tuple[float, float]],
    step: float,
    max_step: float,
    max_points: int,
    skip_periods: int,
    periods: int,
    period_tolerance: float,
    progress: _Progress,
) -> dict[str, Any]: ...
def curve(
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    phase: float,
    along: _Window,
    across: _Window,
    kind: str,
    direction: str,
    period: Optional[int],
    guess: Optional[tuple[float, float]],
    step: float,
    max_step: float,
    max_points: int,
    skip_periods: int,
    periods: int,
    period_tolerance: float,
    progress: _Progress,
) -> dict[str, Any]: ...
def unstable_orbits(
    fields: Sequence[_Value],
    decimal_separator: str,
    integrator: str,
    steps_per_period: int,
    phase: float,
    max_period: int,
    seeds: int,
    skip_periods: int,
    periods: int,
    jobs: Optional[int],
    progress: _Progress,
) -> dict[str, Any]: ...
