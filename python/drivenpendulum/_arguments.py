"""Checks the arguments of the package's functions and puts them into the
form the compiled part takes. A wrong type raises TypeError, a wrong value
ValueError, before anything runs."""

from __future__ import annotations

import math
import numbers
from collections.abc import Callable, Mapping, Sequence
from typing import Any, NamedTuple, Optional, Union

import numpy as np

from . import _core
from ._errors import InvalidTextError

INT32_RANGE = (-(2**31), 2**31 - 1)
# Large enough for any study that could finish, small enough that sums of
# two stay in 64 bits.
MAX_COUNT = 2**60

FieldValue = Union[str, float, int, None]
Progress = Optional[Callable[[int, int], Any]]
# A grid's axis: (field, first, last, count), count values from first to
# last, ends included, or (field, values), the values one by one.
Axis = Union[
    tuple[str, Union[float, str], Union[float, str], int],
    tuple[str, Union[Sequence[float], np.ndarray]],
]
# A window of a parameter a branch may go through: (field, low, high).
Window = tuple[str, Union[float, str], Union[float, str]]


class Field(NamedTuple):
    """One of the nine fields of a run, as the core's field table has it."""

    name: str  # the keyword: the tool's option with "_" for "-"
    option: str  # pendulum-plot's option, without "--"
    default_text: str
    description: str  # the window's words for it
    meaning: str  # its place in the equation of motion, and its unit
    is_real: bool  # False for the two step counts


FIELDS: tuple[Field, ...] = tuple(
    Field(option.replace("-", "_"), option, default_text, description, meaning, is_real)
    for option, default_text, description, meaning, is_real in _core.FIELDS
)

# A run of fewer than no steps is a mistake; fewer steps left out than none
# is the window's way of leaving none out.
_LEAST_COUNTS = {"step_count": 0}
_FIELD_INDEX = {
    key: index for index, field in enumerate(FIELDS) for key in (field.name, field.option)
}


def _type_name(value: object) -> str:
    return type(value).__name__


def field_index(name: object, real: bool = False) -> int:
    """The index of a field by its keyword or its option name."""
    if not isinstance(name, str):
        raise TypeError(f"a field name must be a str, not {_type_name(name)}")
    index = _FIELD_INDEX.get(name)
    if index is None:
        names = ", ".join(field.name for field in FIELDS)
        raise ValueError(f"unknown field {name!r}; the fields are {names}")
    if real and not FIELDS[index].is_real:
        reals = ", ".join(field.name for field in FIELDS if field.is_real)
        raise ValueError(f"{name!r} is not a real field; the real ones are {reals}")
    return index


def _field_value(field: Field, value: object) -> FieldValue:
    if isinstance(value, str):
        value.encode("utf-8")  # a lone surrogate raises UnicodeEncodeError, a ValueError
        return value
    if field.is_real:
        return real(field.name, value, "a text or a number")
    least = _LEAST_COUNTS.get(field.name, INT32_RANGE[0])
    return whole(field.name, value, least, INT32_RANGE[1], "a text or an int")


def field_values(
    function: str, keywords: Mapping[str, object], fields: object
) -> list[FieldValue]:
    """The nine values in reading order from a function's field keywords and
    its ``fields`` mapping (by keyword or option name), None for a field
    given in neither."""
    values: list[FieldValue] = [None] * len(FIELDS)
    given: dict[int, str] = {}
    for name in keywords:
        if name not in _FIELD_INDEX or "-" in name:
            raise TypeError(f"{function}() got an unexpected keyword argument {name!r}")
    if fields is not None and not isinstance(fields, Mapping):
        raise TypeError(
            f"fields must be a mapping of field names to values, not {_type_name(fields)}"
        )
    for source in (fields or {}, keywords):
        for name, value in source.items():
            if value is None:  # as in the signature: the default text
                continue
            index = field_index(name)
            if index in given:
                raise TypeError(
                    f"{function}() got field {FIELDS[index].name!r} twice "
                    f"({given[index]!r}, {name!r})"
                )
            given[index] = name
            values[index] = _field_value(FIELDS[index], value)
    return values


def decimal_separator(separator: object) -> str:
    """The separator for reading the field texts and writing the read-outs."""
    if not isinstance(separator, str):
        raise TypeError(f"decimal_separator must be a str, not {_type_name(separator)}")
    separator.encode("utf-8")  # a lone surrogate raises UnicodeEncodeError, a ValueError
    fault = _core.decimal_separator_fault(separator)
    if fault == "not_one_character":
        raise ValueError(f"decimal_separator must be a single character, not {separator!r}")
    if fault == "part_of_numbers":
        raise ValueError(
            f"decimal_separator cannot be a digit, a sign, a blank or 'e', not {separator!r}"
        )
    return separator


def whole(
    name: str, value: object, minimum: int, maximum: int = MAX_COUNT, kind: str = "an int"
) -> int:
    """An integer from minimum to maximum; bool is no integer here."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be {kind}, not {_type_name(value)}")
    number = int(value)
    if not minimum <= number <= maximum:
        raise ValueError(f"{name} must be from {minimum} to {maximum}, not {number}")
    return number


def real(name: str, value: object, kind: str = "a number") -> float:
    """A finite real number; bool is no number here."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be {kind}, not {_type_name(value)}")
    number = float(value)
    if not math.isfinite(number):
        raise ValueError(f"{name} must be finite, not {number!r}")
    return number


def study_number(name: str, value: object) -> float:
    """A number of a study's own (a sweep's range, a grid's ends): a number,
    or a text read as pendulum-plot reads it, always with "."."""
    if isinstance(value, str):
        number, error = _core.read_study_number(value)
        if error is not None or number is None:
            message = error[1] if error is not None else repr(value)
            raise InvalidTextError(message, None, name)
        return number
    return real(name, value, "a number or a text")


def values(name: str, given: object) -> Optional[list[float]]:
    """A range given as its values (a sequence or a 1-D array of finite
    numbers), or None when it is not one."""
    if isinstance(given, (str, bytes)) or isinstance(given, numbers.Real):
        return None
    try:
        array = np.asarray(given, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise TypeError(
            f"{name} must be numbers, or an array of them, not {_type_name(given)}"
        ) from error
    if array.ndim != 1 or array.size == 0:
        raise ValueError(
            f"{name} must be a 1-D array of at least one value, not shape {array.shape}"
        )
    if not np.isfinite(array).all():
        raise ValueError(f"{name} must all be finite, not {array[~np.isfinite(array)][0]!r}")
    return [float(value) for value in array]


def progress(callback: object) -> Progress:
    if callback is not None and not callable(callback):
        raise TypeError(
            f"progress must be a callable taking (done, total) or None, not {_type_name(callback)}"
        )
    return callback  # type: ignore[return-value]


def jobs(value: object) -> Optional[int]:
    """None for every core the process may run on, or how many runs at once."""
    return None if value is None else whole("jobs", value, 1, INT32_RANGE[1])


def shard(value: object) -> tuple[int, int]:
    """(k, n): the k-th of n blocks, from 1; None for the whole."""
    if value is None:
        return 1, 1
    if not isinstance(value, (tuple, list)) or len(value) != 2:
        raise TypeError(f"shard must be a pair (k, n) or None, not {value!r}")
    k = whole("shard's k", value[0], 1, INT32_RANGE[1])
    n = whole("shard's n", value[1], 1, INT32_RANGE[1])
    if k > n:
        raise ValueError(f"shard must be (k, n) with 1 <= k <= n, not {(k, n)!r}")
    return k, n


def integrator(name: object) -> str:
    if not isinstance(name, str):
        raise TypeError(f"integrator must be a str, not {_type_name(name)}")
    return name


def grid_axis(
    name: str, axis: object
) -> tuple[Optional[tuple[int, float, float, int]], Optional[list[float]]]:
    """(field, first, last, count) with the field's index, and the values
    when the axis gives them one by one, as (field, values); (None, None)
    keeps the default axis."""
    if axis is None:
        return None, None
    if isinstance(axis, (tuple, list)) and len(axis) == 2:
        field, given = axis
        listed = values(f"{name}'s values", given)
        if listed is None:
            raise TypeError(
                f"{name} must be (field, first, last, count) or (field, values), not {axis!r}"
            )
        if len(listed) > _core.MAX_GRID_COUNT:
            raise ValueError(
                f"{name} must have 1 to {_core.MAX_GRID_COUNT} values, not {len(listed)}"
            )
        return (field_index(field, real=True), listed[0], listed[-1], len(listed)), listed
    if not isinstance(axis, (tuple, list)) or len(axis) != 4:
        raise TypeError(
            f"{name} must be (field, first, last, count) or (field, values), not {axis!r}"
        )
    field, first, last, count = axis
    return (
        field_index(field, real=True),
        study_number(f"{name}'s first", first),
        study_number(f"{name}'s last", last),
        whole(f"{name}'s count", count, 1, _core.MAX_GRID_COUNT),
    ), None


def window(name: str, value: object) -> tuple[int, float, float]:
    """(field, low, high) with the field's index."""
    if not isinstance(value, (tuple, list)) or len(value) != 3:
        raise TypeError(f"{name} must be (field, low, high), not {value!r}")
    field, low, high = value
    return (
        field_index(field, real=True),
        study_number(f"{name}'s low", low),
        study_number(f"{name}'s high", high),
    )


def guess(value: object) -> Optional[tuple[float, float]]:
    """(theta, omega), or None for the attractor's point."""
    if value is None:
        return None
    if not isinstance(value, (tuple, list)) or len(value) != 2:
        raise TypeError(f"guess must be (theta, omega), not {value!r}")
    return real("guess's theta", value[0]), real("guess's omega", value[1])


def orbit_period(value: object) -> Optional[int]:
    """An orbit's period, or None for the attractor's."""
    if value is None:
        return None
    return whole("period", value, 1, _core.MAX_ORBIT_PERIOD)
