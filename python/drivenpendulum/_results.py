"""What the package's functions return: plain records of the numbers the
run or the study reached, their rows as NumPy structured arrays (a column
by its name: ``points["theta"]``)."""

from __future__ import annotations

import dataclasses
from dataclasses import dataclass
from typing import Any, Optional, TypeVar

import numpy as np

from . import _core
from ._arguments import FIELDS

_OPTION_NAMES = {f.option: f.name for f in FIELDS}
_TWO_PI = 2 * np.pi


def _crossing_times(
    phase: float, drive_frequency: np.ndarray, crossings: np.ndarray, continued: np.ndarray
) -> np.ndarray:
    """The time of the n-th section crossing of a run from drive phase 0:
    its first crossing in (0, 2 pi] of phase, then one a period; a run
    continued from a crossing starts on the section, its first a period on."""
    direction = np.where(drive_frequency < 0, -1.0, 1.0)
    first = np.mod(phase * direction, _TWO_PI)
    first = np.where(first <= 0, first + _TWO_PI, first)
    first = np.where(continued, _TWO_PI, first)
    return (first + _TWO_PI * (crossings - 1)) / np.abs(drive_frequency)


def _parameters(raw: Optional[dict[str, Any]]) -> Optional[dict[str, Any]]:
    if raw is None:
        return None
    return {_OPTION_NAMES[option]: value for option, value in raw.items()}


@dataclass(frozen=True)
class RunResult:
    """One run of the window, as ``pendulum-plot`` reports it.

    ``samples`` holds one record per sampled step in step order, with the
    columns of ``pendulum-plot --csv``: ``step``, ``x`` and ``y`` (the
    pixel in the window's client area), ``progress`` (percent), ``omega``
    and ``theta`` (unwrapped); ``t`` is each sample's time, step times dt.
    ``theta``, ``omega`` and ``drive_phase`` are the state at the end (NaN
    where the run did not get that far), and the read-outs the five
    characters the window shows after the run.
    """

    parameters: Optional[dict[str, Any]] = dataclasses.field(repr=False)
    plot_interval: Optional[int]
    steps: int  # step reports made: 0 .. step count
    sampled: int
    theta: float
    omega: float
    drive_phase: float
    readout_theta: str
    readout_omega: str
    samples: np.ndarray = dataclasses.field(repr=False)
    seconds: float = dataclasses.field(repr=False)

    @property
    def t(self) -> np.ndarray:
        """The time of each sample."""
        return np.asarray(self.samples["step"], dtype=np.float64) * _core.TIME_STEP


@dataclass(frozen=True)
class StudyResult:
    """What every study reports: the parameters read from the fields, the
    integrator that made the numbers and the wall time."""

    parameters: Optional[dict[str, Any]] = dataclasses.field(repr=False)
    integrator: str
    steps_per_period: Optional[int]  # an integrator that takes steps per period
    tolerance: Optional[float]  # an integrator that takes a tolerance
    description: str = dataclasses.field(repr=False)  # "rk4, 200 steps per period"
    seconds: float = dataclasses.field(repr=False)


@dataclass(frozen=True)
class SectionResult(StudyResult):
    """A Poincare section: ``points`` has one record per drive period with
    ``period`` (1 for the first crossing after the start), ``theta``
    (wrapped to (-pi, pi]), ``omega`` and ``unwrapped_theta``. ``cycle`` is
    the period detected in them (0 for none: chaos, a longer period or a
    transient not yet over)."""

    phase: float
    skip_periods: int
    periods: int
    cycle: int
    points: np.ndarray = dataclasses.field(repr=False)

    @property
    def t(self) -> np.ndarray:
        """The time of each point, from the start at t = 0."""
        crossings = np.asarray(self.points["period"], dtype=np.float64) + self.skip_periods
        frequency = np.full(crossings.shape, (self.parameters or {})["drive_frequency"])
        return _crossing_times(self.phase, frequency, crossings, np.zeros(crossings.shape, bool))


@dataclass(frozen=True)
class LyapunovResult(StudyResult):
    """Both Lyapunov exponents: ``estimates`` holds the running estimates
    after every drive period (``period``, ``time``, ``largest``, ``sum``);
    the final ones are ``largest`` and ``sum`` per unit of time and
    ``largest_per_period``. ``sum_expected`` is what the sum must equal."""

    skip_periods: int
    periods: int
    renormalize_every: int
    largest: float
    largest_per_period: Optional[float]
    sum: float
    sum_expected: Optional[float]
    time: float
    drive_period: Optional[float]
    estimates: np.ndarray = dataclasses.field(repr=False)

    @property
    def t(self) -> np.ndarray:
        """The time of each estimate, as its ``time`` column."""
        return np.asarray(self.estimates["time"], dtype=np.float64)


@dataclass(frozen=True)
class SweepResult(StudyResult):
    """A bifurcation sweep over one field.

    ``points`` has a record per section point with the columns of
    ``pendulum-plot sweep --csv`` (``index``, ``value``, ``continued``,
    ``cycle``, ``period``, ``theta``, ``omega``); ``values`` one per value
    (``index``, ``value``, ``continued``, ``cycle``, ``points``,
    ``failed``), in the order they ran. ``failures`` maps the index of each
    value whose run failed to its message; its points up to the failure are
    kept.
    """

    field: str
    count: int  # values in the whole range
    first: int  # this shard's indices: first .. end - 1
    end: int
    jobs: int
    continuation: Optional[str]
    phase: float
    skip_periods: int
    periods: int
    failures: dict[int, str]
    points: np.ndarray = dataclasses.field(repr=False)
    values: np.ndarray = dataclasses.field(repr=False)

    @property
    def t(self) -> np.ndarray:
        """The time of each point from the start of its value's run (a
        continued value's run starts where the one before ended)."""
        crossings = np.asarray(self.points["period"], dtype=np.float64) + self.skip_periods
        if self.field == "drive_frequency":
            frequency = np.asarray(self.points["value"], dtype=np.float64)
        else:
            frequency = np.full(crossings.shape, (self.parameters or {})["drive_frequency"])
        return _crossing_times(self.phase, frequency, crossings, self.points["continued"])


@dataclass(frozen=True)
class GridResult(StudyResult):
    """A map or a basin picture: ``cells`` has one record per cell, row by
    row, with the columns of ``pendulum-plot map --csv`` (``iy``, ``ix``,
    ``x``, ``y``, ``cycle``, ``winding``, ``theta``, ``omega``,
    ``lyapunov``); ``cycle`` is the period, 0 for chaos, -1 for a failed
    run. ``x`` and ``y`` are the axes as (field, first, last, count), and
    ``x_values`` and ``y_values`` their values; ``cycles`` counts the
    cells of each cycle. ``grid(column)`` gives a column as a 2-D array, a
    row per y value, and ``extent`` its edges, for
    ``imshow(r.grid("cycle"), origin="lower", extent=r.extent)``.

    A basin's cells are labelled by the attractor they end on:
    ``labels`` (one per cell, in the order of ``cells``; -1 chaos, -2 a
    failed run) indexes ``attractors``, which has a record per periodic
    attractor (``label``, ``period``, ``winding``, ``theta`` and
    ``omega`` of a section point on it, ``cells``), in the order the rows
    first meet them, as the tool's basin picture numbers them. A map has
    neither (None)."""

    kind: str  # "map" or "basin"
    x: tuple[str, float, float, int]
    y: tuple[str, float, float, int]
    first_row: int  # this shard's rows: first_row .. end_row - 1
    end_row: int
    jobs: int
    phase: float
    skip_periods: int
    periods: int
    cycles: dict[int, int]
    cells: np.ndarray = dataclasses.field(repr=False)
    x_values: np.ndarray = dataclasses.field(repr=False)
    y_values: np.ndarray = dataclasses.field(repr=False)
    labels: Optional[np.ndarray] = dataclasses.field(repr=False)
    attractors: Optional[np.ndarray] = dataclasses.field(repr=False)

    def grid(self, column: str) -> np.ndarray:
        """The column, or "label" for a basin's labels, as an array of
        shape (rows, x count)."""
        shape = (self.end_row - self.first_row, self.x[3])
        if column == "label":
            if self.labels is None:
                raise ValueError("a map has no attractor labels; a basin has")
            return self.labels.reshape(shape)
        return self.cells[column].reshape(shape)

    @property
    def extent(self) -> tuple[float, float, float, float]:
        """(left, right, bottom, top): the outer edges of the cells of the
        rows computed, half a spacing beyond the first and last values, as
        ``imshow(..., origin="lower", extent=...)`` takes them."""

        def edges(values: np.ndarray) -> tuple[float, float]:
            if values.size == 0:
                return 0.0, 0.0
            if values.size == 1:
                return float(values[0]) - 0.5, float(values[0]) + 0.5
            return (
                float(values[0] - (values[1] - values[0]) / 2),
                float(values[-1] + (values[-1] - values[-2]) / 2),
            )

        return (*edges(self.x_values), *edges(self.y_values[self.first_row : self.end_row]))


@dataclass(frozen=True)
class Orbit:
    """A periodic orbit of the section map: ``period`` drive periods, in
    which theta makes ``turns`` whole turns (``rotation`` = turns /
    period); its ``points`` (``point``, ``theta``, ``omega``) in order;
    its two ``multipliers`` (complex, the larger first) and what they make
    of it, ``stability``: "stable", "saddle" or "flip-saddle". Their
    product is ``multiplier_product``, which the integrator's error keeps
    from ``continuous_product``, e^(-period T / q)."""

    period: int
    turns: int
    rotation: float
    stability: str
    multipliers: tuple[complex, complex]
    multiplier_product: float
    continuous_product: float
    residual: float
    iterations: int
    points: np.ndarray = dataclasses.field(repr=False)


@dataclass(frozen=True)
class OrbitStudyResult(StudyResult):
    """What the periodic-orbit studies share: the section's ``phase``."""

    phase: float


@dataclass(frozen=True)
class OrbitResult(OrbitStudyResult):
    """A periodic orbit found by Newton from ``guess`` (theta, omega)."""

    guess: tuple[float, float]
    orbit: Optional[Orbit]


@dataclass(frozen=True)
class BranchResult(OrbitStudyResult):
    """A branch of periodic orbits followed in ``field``.

    ``rows`` has a record per section point of each orbit, with the columns
    of ``pendulum-plot branch --csv``: ``branch``, ``index``, ``kind``
    (an index into ``drivenpendulum.POINT_KINDS``: regular, fold,
    period-doubling), ``parameter``, ``period``, ``turns``, ``stability``
    (an index into ``drivenpendulum.STABILITIES``), ``mu1`` and ``mu2``
    (complex), ``point``, ``theta``, ``omega``. ``branches`` says of each
    branch where it came from and why it ended; ``cascade_doublings`` and
    ``feigenbaum_ratios`` follow a cascade."""

    field: str
    branches: list[dict[str, Any]]
    cascade_doublings: list[float]
    feigenbaum_ratios: list[float]
    rows: np.ndarray = dataclasses.field(repr=False)

    def special_points(self) -> np.ndarray:
        """The rows of the folds and doublings."""
        return self.rows[self.rows["kind"] != 0]


@dataclass(frozen=True)
class CurveResult(OrbitStudyResult):
    """A fold or a doubling followed in two parameters from where it was
    ``located`` along the first: ``rows`` (``side``, ``index``, ``x``,
    ``y``, ``period``, ``turns``, ``stability``, ``mu1``, ``mu2``,
    ``theta``, ``omega``), and why each side ended."""

    located: Optional[float]
    ends: tuple[str, str]
    rows: np.ndarray = dataclasses.field(repr=False)


@dataclass(frozen=True)
class UnstableOrbitsResult(OrbitStudyResult):
    """The periodic orbits found in an attractor: ``rows`` has a record per
    point of each orbit (``orbit``, ``period``, ``turns``, ``stability``,
    ``mu1``, ``mu2``, ``point``, ``theta``, ``omega``); ``by_period``
    counts them for periods 1, 2, ...; ``attractor`` holds the section's
    cloud (``theta``, ``omega``) they were found in."""

    by_period: list[int]
    seeds: int
    jobs: int
    rows: np.ndarray = dataclasses.field(repr=False)
    attractor: np.ndarray = dataclasses.field(repr=False)


def orbit(raw: Optional[dict[str, Any]]) -> Optional[Orbit]:
    """The orbit from what the compiled part returned."""
    if raw is None:
        return None
    values: dict[str, Any] = {**raw, "multipliers": tuple(raw["multipliers"])}
    return Orbit(**values)


Result = TypeVar("Result")


def axis(raw: tuple[str, float, float, int]) -> tuple[str, float, float, int]:
    """A grid axis with its field by keyword, as the functions take it."""
    option, first, last, count = raw
    return _OPTION_NAMES[option], first, last, count


_ATTRACTOR = np.dtype(
    [
        ("label", np.int64),
        ("period", np.int32),
        ("winding", np.int32),
        ("theta", np.float64),
        ("omega", np.float64),
        ("cells", np.int64),
    ]
)


def attractors(
    raw: Optional[list[tuple[int, int, float, float]]], labels: Any
) -> Optional[np.ndarray]:
    """A basin's attractors as records, with the cells that end on each."""
    if raw is None:
        return None
    given = np.asarray(labels, dtype=np.int64)
    counts = np.bincount(given[given >= 0], minlength=len(raw))
    return np.array(
        [(label, *attractor, counts[label]) for label, attractor in enumerate(raw)],
        dtype=_ATTRACTOR,
    )


def make_result(cls: type[Result], raw: dict[str, Any], **extra: Any) -> Result:
    """The result from what the compiled part returned and the arguments
    it does not echo; fields by keyword, as the functions take them."""
    values: dict[str, Any] = {**raw, **extra, "parameters": _parameters(raw.get("parameters"))}
    if "field" in values:
        values["field"] = _OPTION_NAMES[values["field"]]
    for name in ("x", "y"):
        if name in values:
            values[name] = axis(values[name])
    if "attractors" in values:
        values["attractors"] = attractors(values["attractors"], values["labels"])
    for name in ("theta", "omega", "drive_phase"):
        if name in values and values[name] is None:
            values[name] = float("nan")
    names = {f.name for f in dataclasses.fields(cls)}  # type: ignore[arg-type]
    return cls(**{name: values[name] for name in names})
