"""The driven, damped pendulum: the window's exact 80-bit run and the
studies of ``pendulum-plot`` (Poincare sections, bifurcation sweeps,
Lyapunov exponents, parameter maps, basins of attraction and periodic
orbits), with NumPy arrays for results.

The equation of motion, in units of time where a small swing's angular
frequency is 1 (a small swing's period is 2 pi)::

    d2theta/dt2 = -(1/q) dtheta/dt - sin(theta) + A cos(phi),  dphi/dt = w

theta is the angle from the bottom (radians), omega = dtheta/dt (radians
per unit of time), q the quality factor (``quality_factor``), A the drive
torque's amplitude over the moment of inertia (``force_amplitude``), w the
drive's angular frequency (``drive_frequency``, radians per unit of time:
a drive period is 2 pi / w) and phi the drive phase, 0 at t = 0. The run
takes steps of dt = 0.0001 (``TIME_STEP``).

Every function takes the nine fields of the window as keywords (or in a
``fields`` mapping), each as a number or as a text exactly as typed into
the field; a field not given keeps its default text::

    >>> import drivenpendulum
    >>> drivenpendulum.run().theta
    21.574406764623994
    >>> drivenpendulum.run(force_amplitude="1.2", step_count=500000).sampled
    7500

The texts are read as the window reads them, with ``decimal_separator``
(".", unless given; the default texts are read with "." whatever it is),
so a run from the same texts gives the same bits as ``pendulum-plot``. A
number is taken as it is: a float is the double the run uses, with no text
in between.

The functions compute without the GIL, so threads can run several at
once; ``progress``, if given, is called as ``progress(done, total)`` at
the start, at most four times a second, and with ``(total, total)`` at the
end, and Ctrl+C stops a computation within about a twentieth of a second
(it is looked for every 50 ms of work). A run
that fails raises a :class:`RunError` with the run's message and what it
reached; arguments of the wrong type raise TypeError, of the wrong value
(work that could never fit in memory included) ValueError, before
anything runs, each naming the argument and its value.

``from drivenpendulum import *`` takes every name but ``map``, which would
hide the builtin: call it as ``drivenpendulum.map``.
"""

from __future__ import annotations

import sys as _sys

from . import _build

try:
    import numpy as _numpy  # noqa: F401 - the results are NumPy arrays
except ImportError as _error:
    raise ImportError(
        "NumPy is required: drivenpendulum returns its results as NumPy arrays; "
        "install it (Debian: apt install python3-numpy; in a virtual environment: pip install numpy)"
    ) from _error

try:
    from . import _core
except ImportError as _error:
    if _sys.implementation.name != "cpython" or _sys.version_info[:2] != _build.PYTHON_VERSION:
        raise ImportError(
            f"this build is for CPython {_build.PYTHON_VERSION[0]}.{_build.PYTHON_VERSION[1]} "
            f"({_build.PYTHON_EXECUTABLE}); you are running {_sys.implementation.name} "
            f"{_sys.version_info[0]}.{_sys.version_info[1]} at {_sys.executable}: run it with "
            f"that interpreter, or build the module for this one (docs/python.md)"
        ) from _error
    raise

import inspect
from collections.abc import Mapping, Sequence
from typing import Any, Callable, Optional, TypeVar, Union

import numpy as np

from . import _arguments, _results
from ._arguments import FIELDS, Axis, Field, FieldValue, Progress, Window
from ._errors import (
    DivisionByZeroError,
    FloatOverflowError,
    InvalidOperationError,
    InvalidTextError,
    MathError,
    RunError,
    raise_run_error,
)
from ._results import (
    BranchResult,
    CurveResult,
    GridResult,
    LyapunovResult,
    Orbit,
    OrbitResult,
    RunResult,
    SectionResult,
    StudyResult,
    SweepResult,
    UnstableOrbitsResult,
    make_result,
)

__version__: str = _core.__version__

# Shown as drivenpendulum.X, where users meet them.
for _public in (
    RunError,
    InvalidTextError,
    MathError,
    DivisionByZeroError,
    InvalidOperationError,
    FloatOverflowError,
    RunResult,
    StudyResult,
    SectionResult,
    LyapunovResult,
    SweepResult,
    GridResult,
    Orbit,
    OrbitResult,
    BranchResult,
    CurveResult,
    UnstableOrbitsResult,
    Field,
):
    _public.__module__ = __name__

__all__ = [
    "FIELDS",
    "Field",
    "RunError",
    "InvalidTextError",
    "MathError",
    "DivisionByZeroError",
    "InvalidOperationError",
    "FloatOverflowError",
    "RunResult",
    "StudyResult",
    "SectionResult",
    "LyapunovResult",
    "SweepResult",
    "GridResult",
    "Orbit",
    "OrbitResult",
    "BranchResult",
    "CurveResult",
    "UnstableOrbitsResult",
    "run",
    "section",
    "lyapunov",
    "sweep",
    "basin",
    "BASIN_X",
    "BASIN_Y",
    "orbit",
    "branch",
    "curve",
    "unstable_orbits",
    "STABILITIES",
    "POINT_KINDS",
    "FEIGENBAUM_DELTA",
    "TIME_STEP",
    "Axis",
    "Window",
]

STABILITIES: tuple[str, ...] = _core.STABILITIES
POINT_KINDS: tuple[str, ...] = _core.POINT_KINDS
FEIGENBAUM_DELTA: float = _core.FEIGENBAUM_DELTA
TIME_STEP: float = _core.TIME_STEP


_DEFAULTS = _core.DEFAULTS
_SECTION_SKIP, _SECTION_PERIODS = _DEFAULTS["section"]
_SWEEP_SKIP, _SWEEP_PERIODS = _DEFAULTS["sweep"]
_GRID_SKIP, _GRID_PERIODS = _DEFAULTS["grid"]
_LYAPUNOV_SKIP, _LYAPUNOV_PERIODS = _DEFAULTS["lyapunov"]

_FIELD_WIDTH = max(len(f.name) for f in FIELDS)
_FIELDS_DOC = (
    """The fields (keyword, default text, the window's words, and what it is
    in the equation of motion, with its unit); the two step counts take an
    int or a text, the others a float or a text:

"""
    + "\n".join(
        f"        {f.name:<{_FIELD_WIDTH}}  {f.default_text!r:<12} {f.description}:\n"
        f"        {'':<{_FIELD_WIDTH}}  {f.meaning}"
        for f in FIELDS
    )
    + """

    ``fields`` may give them as a mapping instead, by keyword or by
    pendulum-plot's option name ("force-amplitude"). decimal_separator
    reads their texts (and writes a run's read-outs)."""
)

_STUDY_DOC = (
    """integrator, one of (its setting in brackets):

"""
    + "\n".join(
        f"        {name!r}{f' [{setting}]' if setting else ''}: " + " ".join(about.split("\n"))
        for name, about, setting in _core.INTEGRATORS
    )
    + """

    skip_periods drive periods are left out as transient, then ``periods``
    recorded. The start is the window's: omega starts 0.00001 above
    start_omega; the step counts are not used. The result says which
    integrator made the numbers."""
)

_BATCH_DOC = """jobs: runs at once, every core the process may run on when None; the
    results do not depend on it. shard=(k, n) computes only the k-th of n equal blocks, as
    ``pendulum-plot --shard k/n``."""

_ORBIT_DOC = f"""The orbit to start from is found by Newton from ``guess`` (theta,
    omega), or else from the attractor's section point after
    ``skip_periods``; its period is ``period``, or else the attractor's as
    detected over ``periods`` (within ``period_tolerance``). The section is
    at drive phase ``phase``. Newton and continuation need a smooth section
    map: the integrator is {_core.ORBIT_INTEGRATORS!r}, with
    ``steps_per_period`` steps a period. The integrator's name and setting
    come back with the result."""

_Function = TypeVar("_Function", bound=Callable[..., Any])


def _documented(function: _Function, like: Optional[Callable[..., Any]] = None) -> _Function:
    """Shows the nine field keywords, which the function takes through
    ``**field_values``, in its signature (with the keyword-only options of
    ``like`` for a function that hands its ``**options`` on), and fills in
    its help."""
    signature = inspect.signature(function)
    own = [p for p in signature.parameters.values() if p.kind is not inspect.Parameter.VAR_KEYWORD]
    if like is not None:
        own += [
            p
            for p in inspect.signature(like).parameters.values()
            if p.kind is inspect.Parameter.KEYWORD_ONLY
        ]
    split = next(
        (i for i, p in enumerate(own) if p.kind is inspect.Parameter.KEYWORD_ONLY), len(own)
    )
    fields = [
        inspect.Parameter(
            f.name,
            inspect.Parameter.KEYWORD_ONLY,
            default=None,
            annotation="Union[float, str, None]" if f.is_real else "Union[int, str, None]",
        )
        for f in FIELDS
    ]
    function.__signature__ = signature.replace(  # type: ignore[attr-defined]
        parameters=own[:split] + fields + own[split:]
    )
    doc = function.__doc__ or ""
    for key, text in (
        ("{fields}", _FIELDS_DOC),
        ("{study}", _STUDY_DOC),
        ("{batch}", _BATCH_DOC),
        ("{orbit}", _ORBIT_DOC),
    ):
        doc = doc.replace(key, text)
    function.__doc__ = doc
    return function


def _common(
    function: str,
    field_values: Mapping[str, object],
    fields: object,
    decimal_separator: object,
    progress: object,
) -> dict[str, Any]:
    return {
        "fields": _arguments.field_values(function, field_values, fields),
        "decimal_separator": _arguments.decimal_separator(decimal_separator),
        "progress": _arguments.progress(progress),
    }


def _integration(
    integrator: object, steps_per_period: object, tolerance: object
) -> dict[str, Any]:
    return {
        "integrator": _arguments.integrator(integrator),
        "steps_per_period": _arguments.whole(
            "steps_per_period", steps_per_period, *_arguments.INT32_RANGE
        ),
        "tolerance": _arguments.real("tolerance", tolerance),
    }


def _periods(skip_periods: object, periods: object) -> dict[str, Any]:
    return {
        "skip_periods": _arguments.whole("skip_periods", skip_periods, 0),
        "periods": _arguments.whole("periods", periods, 1),
    }


def _section_options(
    phase: object, skip_periods: object, periods: object, period_tolerance: object
) -> dict[str, Any]:
    return {
        "phase": _arguments.real("phase", phase),
        **_periods(skip_periods, periods),
        "period_tolerance": _arguments.real("period_tolerance", period_tolerance),
    }


def _finish(cls: type, raw: dict[str, Any], **extra: Any) -> Any:
    """The result, or the run error with the result so far."""
    result = make_result(cls, raw, **extra) if raw["parameters"] is not None else None
    if raw["error"] is not None:
        raise_run_error(raw["error"], result)
    return result


@_documented
def run(
    *,
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    keep_samples: bool = True,
    **field_values: FieldValue,
) -> RunResult:
    """One "Run" of the window: read the fields, step from 0 to the step
    count in 80-bit arithmetic, sample the steps the plotting rate asks for.

    Returns a :class:`RunResult`: the final state (``theta``, ``omega``,
    ``drive_phase``), ``plot_interval``, the counts, the read-outs and the
    sampled steps as a structured array ``samples`` (``step``, ``x``, ``y``,
    ``progress``, ``omega``, ``theta``): bit for bit what
    ``pendulum-plot --csv`` and its JSON line hold for the same texts.
    ``keep_samples=False`` keeps none, for runs with too many to hold.

    {fields}

    Raises InvalidTextError for a text that does not read (naming its
    field), and DivisionByZeroError, InvalidOperationError or
    FloatOverflowError for a run that fails; their ``result`` is what the
    run reached (None when the fields did not read). Raises ValueError,
    before any step, for a step count below 0 and for samples that would
    not fit in the machine's memory.
    """
    options = _common("run", field_values, fields, decimal_separator, progress)
    raw = _core.run(
        options["fields"], options["decimal_separator"], options["progress"], bool(keep_samples)
    )
    return _finish(RunResult, raw)


@_documented
def section(
    *,
    phase: float = 0.0,
    skip_periods: int = _SECTION_SKIP,
    periods: int = _SECTION_PERIODS,
    integrator: str = _DEFAULTS["integrator"],
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    tolerance: float = _DEFAULTS["tolerance"],
    period_tolerance: float = _DEFAULTS["period_tolerance"],
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> SectionResult:
    """A stroboscopic Poincare section, as ``pendulum-plot section``: one
    point per drive period where the drive phase reaches ``phase``
    (radians) modulo 2 pi.

    Returns a :class:`SectionResult` with the points as a structured array
    (``period``, ``theta``, ``omega``, ``unwrapped_theta``) and the period
    detected in them: the smallest p up to 64 for which every point repeats
    p periods later within ``period_tolerance``, 0 for none.

    {study}

    {fields}

    A run that fails raises its RunError with the points so far.
    """
    options = _section_options(phase, skip_periods, periods, period_tolerance)
    raw = _core.section(
        **_common("section", field_values, fields, decimal_separator, progress),
        **_integration(integrator, steps_per_period, tolerance),
        **options,
    )
    options.pop("period_tolerance")
    return _finish(SectionResult, raw, **options)


@_documented
def lyapunov(
    *,
    skip_periods: int = _LYAPUNOV_SKIP,
    periods: int = _LYAPUNOV_PERIODS,
    renormalize_every: int = _DEFAULTS["renormalize_every"],
    integrator: str = _DEFAULTS["integrator"],
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    tolerance: float = _DEFAULTS["tolerance"],
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> LyapunovResult:
    """Both Lyapunov exponents, as ``pendulum-plot lyapunov``: two tangent
    vectors re-orthonormalised by Gram-Schmidt, on the exact step's map
    (every ``renormalize_every`` steps) or the continuous system's
    variational equations (every period).

    Returns a :class:`LyapunovResult`: ``largest`` and ``sum`` per unit of
    time, ``largest_per_period``, ``sum_expected`` (log(1 - dt/q)/dt for
    the exact step, -1/q for the others: a check of the computation), and
    the running estimates after every period.

    {study}

    {fields}
    """
    options: dict[str, Any] = {
        **_periods(skip_periods, periods),
        "renormalize_every": _arguments.whole(
            "renormalize_every", renormalize_every, 1, _arguments.INT32_RANGE[1]
        ),
    }
    raw = _core.lyapunov(
        **_common("lyapunov", field_values, fields, decimal_separator, progress),
        **_integration(integrator, steps_per_period, tolerance),
        **options,
    )
    return _finish(LyapunovResult, raw, **options)


@_documented
def sweep(
    field: str,
    start: Union[float, str, Sequence[float], np.ndarray],
    stop: Union[float, str, None] = None,
    step: Union[float, str, None] = None,
    *,
    continuation: Optional[str] = None,
    phase: float = 0.0,
    skip_periods: int = _SWEEP_SKIP,
    periods: int = _SWEEP_PERIODS,
    integrator: str = _DEFAULTS["integrator"],
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    tolerance: float = _DEFAULTS["tolerance"],
    period_tolerance: float = _DEFAULTS["period_tolerance"],
    jobs: Optional[int] = None,
    shard: Optional[tuple[int, int]] = None,
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> SweepResult:
    """A bifurcation diagram, as ``pendulum-plot sweep --sweep
    FIELD=START:STOP:STEP``: the real ``field`` takes the values start,
    start + step, ... up to stop, and each value's Poincare section is
    recorded with its detected period.

    start, stop and step are numbers, or texts read as the tool reads them
    (always with "."); or ``start`` is the values themselves, a sequence or
    a 1-D array (``np.linspace(1.0, 1.5, 501)``), without stop and step.
    continuation="up" or "down" starts each value from
    the state the value before ended in, walking the range that way (one
    job), to follow one attractor and show hysteresis.

    {study}

    {batch}

    {fields}

    A value whose run fails does not stop the sweep: ``failures`` has its
    message, ``points`` what it got before.
    """
    options = _section_options(phase, skip_periods, periods, period_tolerance)
    k, n = _arguments.shard(shard)
    if continuation is not None and not isinstance(continuation, str):
        raise TypeError(
            f"continuation must be 'up', 'down' or None, not {type(continuation).__name__}"
        )
    given = _arguments.values("start", start)
    if given is not None:
        if stop is not None or step is not None:
            raise TypeError("sweep() takes stop and step only with a start, not with values")
        ends: dict[str, Any] = {"start": given[0], "stop": given[-1], "step": 0.0}
    else:
        if stop is None or step is None:
            raise TypeError("sweep() needs start, stop and step, or the values as start")
        ends = {
            "start": _arguments.study_number("start", start),
            "stop": _arguments.study_number("stop", stop),
            "step": _arguments.study_number("step", step),
        }
    raw = _core.sweep(
        **_common("sweep", field_values, fields, decimal_separator, progress),
        **_integration(integrator, steps_per_period, tolerance),
        **options,
        field=_arguments.field_index(field, real=True),
        **ends,
        values=given,
        continuation=continuation,
        jobs=_arguments.jobs(jobs),
        shard=k,
        shards=n,
    )
    options.pop("period_tolerance")
    return _finish(SweepResult, raw, continuation=continuation, **options)


def _grid(kind: str, given: dict[str, Any]) -> GridResult:
    """Maps and basins: the one function behind both, on the arguments
    either was given (its locals)."""
    g = given
    options = _section_options(g["phase"], g["skip_periods"], g["periods"], g["period_tolerance"])
    k, n = _arguments.shard(g["shard"])
    x_axis, x_values = _arguments.grid_axis("x", g["x"])
    y_axis, y_values = _arguments.grid_axis("y", g["y"])
    lyapunov = g["lyapunov"]
    raw = _core.grid(
        kind=kind,
        **_common(kind, g["field_values"], g["fields"], g["decimal_separator"], g["progress"]),
        **_integration(g["integrator"], g["steps_per_period"], g["tolerance"]),
        **options,
        x=x_axis,
        y=y_axis,
        x_values=x_values,
        y_values=y_values,
        lyapunov_periods=0 if lyapunov is None else _arguments.whole("lyapunov", lyapunov, 1),
        jobs=_arguments.jobs(g["jobs"]),
        shard=k,
        shards=n,
    )
    options.pop("period_tolerance")
    return _finish(GridResult, raw, kind=kind, **options)


@_documented
def map(  # noqa: A001 - the command's name
    x: Axis,
    y: Axis,
    *,
    lyapunov: Optional[int] = None,
    phase: float = 0.0,
    skip_periods: int = _GRID_SKIP,
    periods: int = _GRID_PERIODS,
    integrator: str = _DEFAULTS["integrator"],
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    tolerance: float = _DEFAULTS["tolerance"],
    period_tolerance: float = _DEFAULTS["period_tolerance"],
    jobs: Optional[int] = None,
    shard: Optional[tuple[int, int]] = None,
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> GridResult:
    """A map over two real fields, as ``pendulum-plot map``: x and y are
    (field, first, last, count), count values from first to last, ends
    included, or (field, values) with the values one by one; each cell is a
    run from the same start, classified by its Poincare section: its period
    and winding, chaos (0), or a failed run (-1). ``lyapunov=PERIODS`` adds
    the largest exponent of each chaotic cell over that many periods.
    Shards split the rows.

    {study}

    {batch}

    {fields}
    """
    return _grid("map", locals())


@_documented
def basin(
    x: Optional[Axis] = None,
    y: Optional[Axis] = None,
    *,
    lyapunov: Optional[int] = None,
    phase: float = 0.0,
    skip_periods: int = _GRID_SKIP,
    periods: int = _GRID_PERIODS,
    integrator: str = _DEFAULTS["integrator"],
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    tolerance: float = _DEFAULTS["tolerance"],
    period_tolerance: float = _DEFAULTS["period_tolerance"],
    jobs: Optional[int] = None,
    shard: Optional[tuple[int, int]] = None,
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> GridResult:
    """Basins of attraction, as ``pendulum-plot basin``: a grid of starting
    states at fixed parameters, each cell classified by the attractor its
    run ends on (period, winding and section point), with the attractors
    labelled (``labels``, ``attractors``). x and y are as for
    :func:`map`; by default theta over a turn and omega from -3 to 3 in
    100 x 100 cells (``drivenpendulum.BASIN_X``, ``drivenpendulum.BASIN_Y``).

    {study}

    {batch}

    {fields}
    """
    return _grid("basin", locals())


BASIN_X: tuple[str, float, float, int] = _results.axis(_DEFAULTS["basin_x"])
BASIN_Y: tuple[str, float, float, int] = _results.axis(_DEFAULTS["basin_y"])


def _orbit_common(function: str, given: Mapping[str, Any]) -> dict[str, Any]:
    """What the orbit functions share, from the arguments the function was
    given (its locals)."""
    g = given
    return {
        **_common(function, g["field_values"], g["fields"], g["decimal_separator"], g["progress"]),
        "integrator": _arguments.integrator(g["integrator"]),
        "steps_per_period": _arguments.whole(
            "steps_per_period", g["steps_per_period"], *_arguments.INT32_RANGE
        ),
        "phase": _arguments.real("phase", g["phase"]),
    }


def _start(
    period: object, guess: object, skip_periods: object, periods: object, period_tolerance: object
) -> dict[str, Any]:
    return {
        "period": _arguments.orbit_period(period),
        "guess": _arguments.guess(guess),
        **_periods(skip_periods, periods),
        "period_tolerance": _arguments.real("period_tolerance", period_tolerance),
    }


def _steps(step: object, max_step: object, max_points: object) -> dict[str, Any]:
    return {
        "step": _arguments.real("step", step),
        "max_step": _arguments.real("max_step", max_step),
        "max_points": _arguments.whole("max_points", max_points, 2),
    }


def _direction(direction: object) -> str:
    if not isinstance(direction, str):
        raise TypeError(f"direction must be 'up' or 'down', not {type(direction).__name__}")
    return direction


_ORBIT_SKIP, _ORBIT_PERIODS = _DEFAULTS["orbit"]


@_documented
def orbit(
    period: Optional[int] = None,
    guess: Optional[tuple[float, float]] = None,
    *,
    phase: float = 0.0,
    skip_periods: int = _ORBIT_SKIP,
    periods: int = _ORBIT_PERIODS,
    integrator: str = "rk4",
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    period_tolerance: float = _DEFAULTS["period_tolerance"],
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> OrbitResult:
    """A periodic orbit, stable or not, as ``pendulum-plot orbit``: the
    state x with P^k(x) = x + (2 pi m, 0) for the section map P, found by
    Newton with the Jacobian of P^k from the variational equations.

    Returns an :class:`OrbitResult` whose ``orbit`` is an :class:`Orbit`:
    its points, multipliers and stability.

    {orbit}

    {fields}

    An orbit Newton does not find raises RunError saying why.
    """
    options = _start(period, guess, skip_periods, periods, period_tolerance)
    raw = _core.orbit(
        **_orbit_common("orbit", locals()),
        **options,
    )
    raw["orbit"] = _results.orbit(raw["orbit"])
    return _finish(OrbitResult, raw)


@_documented
def branch(
    along: Window,
    *,
    direction: str = "up",
    cascade: Optional[int] = None,
    period: Optional[int] = None,
    guess: Optional[tuple[float, float]] = None,
    step: float = 1e-3,
    max_step: float = 0.02,
    max_points: int = 20000,
    phase: float = 0.0,
    skip_periods: int = _ORBIT_SKIP,
    periods: int = _ORBIT_PERIODS,
    integrator: str = "rk4",
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    period_tolerance: float = _DEFAULTS["period_tolerance"],
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> BranchResult:
    """A branch of periodic orbits followed in one parameter, as
    ``pendulum-plot branch``: ``along`` is (field, low, high), the field
    force_amplitude, drive_frequency or quality_factor starting at its
    value and moving first in ``direction`` ("up" or "down"), by
    pseudo-arclength continuation with steps from ``step`` up to
    ``max_step``, through folds. Folds (a multiplier through +1) and period
    doublings (through -1) are located to within 1e-10 of it. With
    ``cascade=K`` the branch of twice the period is taken at each doubling
    where an orbit loses its stability, down to period K.

    Returns a :class:`BranchResult`.

    {orbit}

    {fields}
    """
    options: dict[str, Any] = {
        **_start(period, guess, skip_periods, periods, period_tolerance),
        **_steps(step, max_step, max_points),
        "along": _arguments.window("along", along),
        "direction": _direction(direction),
        "cascade": 0 if cascade is None else _arguments.whole("cascade", cascade, 2),
    }
    raw = _core.branch(
        **_orbit_common("branch", locals()),
        **options,
    )
    return _finish(BranchResult, raw)


@_documented
def curve(
    along: Window,
    across: Window,
    *,
    kind: str = "doubling",
    direction: str = "up",
    period: Optional[int] = None,
    guess: Optional[tuple[float, float]] = None,
    step: float = 1e-3,
    max_step: float = 0.02,
    max_points: int = 20000,
    phase: float = 0.0,
    skip_periods: int = _ORBIT_SKIP,
    periods: int = _ORBIT_PERIODS,
    integrator: str = "rk4",
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    period_tolerance: float = _DEFAULTS["period_tolerance"],
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> CurveResult:
    """A fold or a period doubling (``kind`` "fold" or "doubling")
    followed in two parameters, as ``pendulum-plot curve``: the orbit is
    followed along ``along`` (field, low, high) to the first point of that
    kind, which is then followed in the plane of ``along`` and ``across``
    both ways, until each side leaves the box.

    Returns a :class:`CurveResult`.

    {orbit}

    {fields}
    """
    if not isinstance(kind, str):
        raise TypeError(f"kind must be 'doubling' or 'fold', not {type(kind).__name__}")
    options: dict[str, Any] = {
        **_start(period, guess, skip_periods, periods, period_tolerance),
        **_steps(step, max_step, max_points),
        "along": _arguments.window("along", along),
        "across": _arguments.window("across", across),
        "kind": kind,
        "direction": _direction(direction),
    }
    raw = _core.curve(
        **_orbit_common("curve", locals()),
        **options,
    )
    return _finish(CurveResult, raw)


@_documented
def unstable_orbits(
    *,
    max_period: int = 6,
    seeds: int = 200,
    phase: float = 0.0,
    skip_periods: int = 100,
    periods: int = 5000,
    jobs: Optional[int] = None,
    integrator: str = "rk4",
    steps_per_period: int = _DEFAULTS["steps_per_period"],
    fields: Optional[Mapping[str, FieldValue]] = None,
    decimal_separator: str = ".",
    progress: Progress = None,
    **field_values: FieldValue,
) -> UnstableOrbitsResult:
    """The periodic orbits of periods 1 to ``max_period`` embedded in the
    attractor, as ``pendulum-plot orbits``: Newton from the ``seeds``
    closest returns of each period among the attractor's ``periods``
    section points after ``skip_periods``; each orbit once, with its
    multipliers.

    Returns an :class:`UnstableOrbitsResult`.

    {fields}
    """
    raw = _core.unstable_orbits(
        **_orbit_common("unstable_orbits", locals()),
        max_period=_arguments.whole("max_period", max_period, 1, 64),
        seeds=_arguments.whole("seeds", seeds, 1, _arguments.INT32_RANGE[1]),
        **_periods(skip_periods, periods),
        jobs=_arguments.jobs(jobs),
    )
    return _finish(UnstableOrbitsResult, raw)
