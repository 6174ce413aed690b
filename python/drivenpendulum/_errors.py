"""The exceptions of a run or a study that fails while it computes."""

from __future__ import annotations

from typing import Any, Optional


class RunError(Exception):
    """A run that failed, with the run's own message.

    ``message`` is the text the window's error box shows (and
    ``pendulum-plot`` puts into its JSON line); ``field`` the keyword of the
    field whose text did not read, if that was the fault, which the
    exception's text then starts with. ``result`` is what the run reached
    before it failed, of the type the function returns on success (its
    counts, its state, the steps or points so far), or None when the fields
    could not be read and nothing ran.
    """

    def __init__(self, message: str, result: Any = None, field: Optional[str] = None) -> None:
        super().__init__(f"{field}: {message}" if field else message)
        self.message = message
        self.result = result
        self.field = field


class InvalidTextError(RunError, ValueError):
    """A field text (or a study's number) that does not read as a number."""


class MathError(RunError, ArithmeticError):
    """An 80-bit operation of the run that failed."""


class DivisionByZeroError(MathError, ZeroDivisionError):
    """A division by zero in the run ("Floating point division by zero.")."""


class InvalidOperationError(MathError):
    """An invalid operation ("Invalid floating point operation."), such as a
    value leaving the range a conversion can hold."""


class FloatOverflowError(MathError, OverflowError):
    """A result too large for the run ("Floating point overflow.")."""


# The kinds the compiled part names, by the class raised for each.
ERROR_CLASSES: dict[str, type[RunError]] = {
    "run": RunError,
    "invalid_text": InvalidTextError,
    "math": MathError,
    "zero_divide": DivisionByZeroError,
    "invalid_operation": InvalidOperationError,
    "overflow": FloatOverflowError,
}


def raise_run_error(error: tuple[str, str, Optional[str]], result: Any) -> None:
    """Raises the exception for a (kind, message, field option) from the
    compiled part, the field by its keyword."""
    kind, message, option = error
    raise ERROR_CLASSES[kind](message, result, option.replace("-", "_") if option else None)
