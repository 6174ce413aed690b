"""What a user reads: the signatures and help name every field and option,
and the stubs of the compiled part declare what it has."""

from __future__ import annotations

import ast
import inspect
import pydoc
from pathlib import Path

import pytest

import drivenpendulum
from drivenpendulum import _core

FUNCTIONS = [
    drivenpendulum.run,
    drivenpendulum.section,
    drivenpendulum.lyapunov,
    drivenpendulum.sweep,
    drivenpendulum.map,
    drivenpendulum.basin,
]


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
def test_help_shows_every_field_with_its_default_text(function):
    parameters = inspect.signature(function).parameters
    text = pydoc.render_doc(function, renderer=pydoc.plaintext)
    for field in drivenpendulum.FIELDS:
        assert parameters[field.name].kind is inspect.Parameter.KEYWORD_ONLY
        assert (
            f"{field.name}  " in text
            and repr(field.default_text) in text
            and field.description in text
        )
    assert "{" not in function.__doc__, "a placeholder left in the help"


def test_the_fields_are_the_cores_table_in_reading_order():
    names = [field.name for field in drivenpendulum.FIELDS]
    assert names[0] == "start_theta" and names[-1] == "vertical_scale" and len(names) == 9
    assert [field.option for field in drivenpendulum.FIELDS] == [
        option for option, *_ in _core.FIELDS
    ]
    assert [field.is_real for field in drivenpendulum.FIELDS].count(False) == 2


def test_the_stub_declares_every_function_and_constant_of_the_compiled_part():
    stub = ast.parse((Path(_core.__file__).parent / "_core.pyi").read_text())
    declared = {node.name for node in stub.body if isinstance(node, ast.FunctionDef)}
    declared |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    public = {name for name in dir(_core) if not name.startswith("_")} | {"__version__"}
    assert declared == public


def test_the_package_is_typed():
    assert (Path(drivenpendulum.__file__).parent / "py.typed").exists()


def test_errors_are_the_builtin_kinds_they_resemble():
    assert issubclass(drivenpendulum.InvalidTextError, (drivenpendulum.RunError, ValueError))
    assert issubclass(drivenpendulum.DivisionByZeroError, ZeroDivisionError)
    assert issubclass(drivenpendulum.FloatOverflowError, OverflowError)
    for error in (
        drivenpendulum.DivisionByZeroError,
        drivenpendulum.InvalidOperationError,
        drivenpendulum.FloatOverflowError,
    ):
        assert issubclass(error, drivenpendulum.MathError) and issubclass(error, ArithmeticError)
