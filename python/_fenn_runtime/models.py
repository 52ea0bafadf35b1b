"""Explore models: a book's Python function called with an explore's parameters, its values
tagged by kind.
"""

import random
import sys
import traceback
import types

from .output import _Discard
from .refs import _isfinite, _json, _len, _loads
from .running import _cache_source
from .state import _state


_UNUSABLE = object()
_SKIP = object()


def _is_plain_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def _finite_float(v):
    """The number as a finite float, or None (an integer too large for a float is not finite either)."""
    try:
        number = float(v)
    except OverflowError:
        return None
    return number if _isfinite(number) else None


def _floats(items):
    values = [_finite_float(v) for v in items]
    return _SKIP if any(v is None for v in values) else values


def _tag(value):
    if value is True or value is False:
        return {"kind": "boolean", "value": value}
    if _is_plain_number(value):
        number = _finite_float(value)
        return _SKIP if number is None else {"kind": "number", "value": number}
    if isinstance(value, str):
        return {"kind": "string", "value": str(value)}
    if isinstance(value, tuple) and all(_is_plain_number(v) for v in value):
        items = _floats(value)
        return _SKIP if items is _SKIP else {"kind": "vector", "items": items}
    if isinstance(value, list) and all(_is_plain_number(v) for v in value):
        items = _floats(value)
        return _SKIP if items is _SKIP else {"kind": "list", "items": items}
    if isinstance(value, list) and all(isinstance(v, str) for v in value):
        return {"kind": "list", "items": [str(v) for v in value]}
    if isinstance(value, (list, tuple)) and value and all(isinstance(r, (list, tuple)) for r in value):
        width = _len(value[0])
        if width > 0 and all(_len(r) == width and all(_is_plain_number(v) for v in r) for r in value):
            rows = [_floats(r) for r in value]
            return _SKIP if any(r is _SKIP for r in rows) else {"kind": "matrix", "rows": rows}
    return _UNUSABLE


def run_model(file, source, function, args_json):
    saved = (sys.stdout, sys.stderr)
    sys.stdout = sys.stderr = _Discard()
    where = f"{file}::{function}"
    try:
        key = f"{file}\0{source}"
        namespace = _state["models"].get(key)
        if namespace is None:
            module = types.ModuleType("__model__")
            module.__file__ = file
            _cache_source(file, source)
            random.seed(0)
            exec(compile(source, file, "exec", dont_inherit=True), module.__dict__)
            namespace = module.__dict__
            _state["models"][key] = namespace
        fn = namespace.get(function)
        if fn is None or not callable(fn):
            return _json(
                {
                    "status": "error",
                    "message": f"{file} has no function {function!r}: define def {function}(...) taking the "
                    "explore's parameters, or fix the python: item in :model:",
                }
            )
        args = _loads(args_json)
        random.seed(0)
        result = fn(**args)
    except BaseException:
        return _json(
            {
                "status": "error",
                "message": f"The model {where} stopped with an error:\n" + traceback.format_exc().rstrip("\n"),
            }
        )
    finally:
        sys.stdout, sys.stderr = saved
    if not isinstance(result, dict):
        return _json(
            {
                "status": "error",
                "message": f"The model {where} returned {type(result).__name__}, not a dict: end it with "
                'return {"name": value, ...}, one entry for each name on the left of the python: item',
            }
        )
    values = {}
    for key, value in result.items():
        if not isinstance(key, str):
            continue
        tagged = _tag(value)
        if tagged is _UNUSABLE:
            return _json(
                {
                    "status": "error",
                    "message": f"The model {where} returned {key} = {type(value).__name__}, which an explore "
                    "cannot use: return a number, True or False, text, a tuple of numbers (a vector), "
                    "a list of numbers or of text, or a list of rows of numbers (a matrix)",
                }
            )
        if tagged is not _SKIP:
            values[str(key)] = tagged
    return _json({"status": "ok", "values": values})
