"""Writes the package's stub, __init__.pyi, from the package as built: every
public function with its keywords spelt out, the nine field keywords among
them as the core's field table gives them, so that type checkers see what a
call may pass and the stub cannot drift from the functions.

    python3 make_stub.py PACKAGE_PARENT OUTPUT
"""

from __future__ import annotations

import importlib
import inspect
import sys
from pathlib import Path

HEADER = """\
# Written at build time by python/make_stub.py from the package's functions
# and the core's field table; edit those, not this.
from collections.abc import Mapping, Sequence
from typing import Any, Callable, Optional, Union

import numpy as np

from ._arguments import FIELDS as FIELDS
from ._arguments import Axis as Axis
from ._arguments import Field as Field
from ._arguments import FieldValue as FieldValue
from ._arguments import Progress as Progress
from ._arguments import Window as Window
"""


def default_text(value: object) -> str:
    """The default as a stub writes it: literals as they are, others as ..."""
    if value is None or isinstance(value, (bool, int, float, str)):
        return repr(value)
    return "..."


def parameters(function: object) -> str:
    written = []
    keyword_only = False
    for parameter in inspect.signature(function).parameters.values():  # type: ignore[arg-type]
        if parameter.kind is inspect.Parameter.KEYWORD_ONLY and not keyword_only:
            written.append("*")
            keyword_only = True
        text = parameter.name
        if parameter.annotation is not inspect.Parameter.empty:
            text += f": {parameter.annotation}"
        if parameter.default is not inspect.Parameter.empty:
            text += f" = {default_text(parameter.default)}"
        written.append(text)
    return ", ".join(written)


def main() -> None:
    sys.path.insert(0, sys.argv[1])
    package = importlib.import_module("drivenpendulum")
    lines = [HEADER]
    for module in ("_errors", "_results"):
        names = sorted(
            name
            for name in package.__all__
            if inspect.isclass(getattr(package, name))
            and getattr(package, name).__module__ == package.__name__
            and name in vars(importlib.import_module(f"drivenpendulum.{module}"))
        )
        lines += [f"from .{module} import {name} as {name}" for name in names]
    lines.append("")
    lines.append(f"__all__ = {package.__all__!r}")
    lines.append("")
    annotations = package.__annotations__
    for name in dict.fromkeys(["__version__", "FIELDS", *package.__all__, "BASIN_X", "BASIN_Y"]):
        if name in annotations:
            lines.append(f"{name}: {annotations[name]}")
    lines.append("")
    for name in [*package.__all__, "map"]:
        function = getattr(package, name)
        if inspect.isfunction(function):
            returns = inspect.signature(function).return_annotation
            lines.append(f"def {name}({parameters(function)}) -> {returns}: ...")
    Path(sys.argv[2]).write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
