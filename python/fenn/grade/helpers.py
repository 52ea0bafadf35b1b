"""Comparison and property helpers for judging a learner's values."""

import builtins
import cmath
import copy
import math
import random
import re
from fractions import Fraction

from .verdict import NeedsCapability, Verdict, json_safe

__all__ = ["approx", "arrays_close", "frames_equal", "property_check", "PropertyResult"]

_abs = builtins.abs
_BIG = 2**53
_ADDRESS = re.compile(r" at 0x[0-9a-fA-F]+")


def _check_tolerances(name, rel, abs):
    try:
        good = rel >= 0 and abs >= 0
    except TypeError:
        good = False
    if not good:
        raise ValueError(f"{name}: rel and abs must not be negative (or NaN): got rel={rel!r}, abs={abs!r}")


def _is_number(x):
    return isinstance(x, (int, float, complex)) and not isinstance(x, bool)


def _plain(x):
    if isinstance(x, int):
        return int.__int__(x)
    if isinstance(x, float):
        return float.__float__(x)
    return complex(float.__float__(complex.real.__get__(x)), float.__float__(complex.imag.__get__(x)))


def _close(a, b, rel, abs):
    if isinstance(a, complex) or isinstance(b, complex):
        return cmath.isclose(complex(a), complex(b), rel_tol=rel, abs_tol=abs)
    if (isinstance(a, int) and not -_BIG <= a <= _BIG) or (isinstance(b, int) and not -_BIG <= b <= _BIG):
        for x in (a, b):
            if isinstance(x, float) and not math.isfinite(x):
                return False
        fa, fb = Fraction(a), Fraction(b)
        return _abs(fa - fb) <= max(Fraction(rel) * max(_abs(fa), _abs(fb)), Fraction(abs))
    return math.isclose(a, b, rel_tol=rel, abs_tol=abs)


def approx(a, b, rel=1e-9, abs=0.0):
    """Whether two numbers are close: |a - b| <= max(rel * max(|a|, |b|), abs)."""
    _check_tolerances("approx", rel, abs)
    if not _is_number(a) or not _is_number(b):
        raise TypeError(f"approx compares numbers, not {type(a).__name__} and {type(b).__name__}")
    return _close(_plain(a), _plain(b), rel, abs)


def _listish(x):
    if callable(getattr(type(x), "tolist", None)) and hasattr(x, "shape"):
        return x.tolist()
    return x


def _arrays_close(a, b, rel, abs, equal_nan):
    a, b = _listish(a), _listish(b)
    if isinstance(a, (list, tuple)) or isinstance(b, (list, tuple)):
        if not (isinstance(a, (list, tuple)) and isinstance(b, (list, tuple))):
            return False
        if len(a) != len(b):
            return False
        return all(_arrays_close(x, y, rel, abs, equal_nan) for x, y in zip(a, b))
    if _is_number(a) and _is_number(b):
        pa, pb = _plain(a), _plain(b)
        if equal_nan and _is_nan(pa) and _is_nan(pb):
            return True
        return _close(pa, pb, rel, abs)
    return type(a) is type(b) and a == b


def _is_nan(x):
    if isinstance(x, complex):
        return cmath.isnan(x)
    if isinstance(x, float):
        return math.isnan(x)
    return False


def arrays_close(a, b, rel=1e-9, abs=0.0, *, equal_nan=False):
    """Whether two nested lists or tuples (or arrays) have the same shape and close numbers."""
    _check_tolerances("arrays_close", rel, abs)
    return _arrays_close(a, b, rel, abs, equal_nan)


def frames_equal(a, b, rel=1e-9, abs=0.0, *, check_column_order=False):
    raise NeedsCapability("frames_equal()", "python-sci", "pandas")


def _error_text(error):
    try:
        text = str(error)
        if type(text) is not str:
            raise TypeError
    except Exception:
        text = "(the error's text could not be read)"
    return _ADDRESS.sub("", f"{type(error).__name__}: {text}")


class PropertyResult:
    """The outcome of property_check; true when every input passed."""

    __slots__ = ("passed", "checked", "counterexample", "output", "error")

    def __init__(self, passed, checked, counterexample=None, output=None, error=None):
        for name, value in zip(self.__slots__, (bool(passed), checked, counterexample, output, error)):
            object.__setattr__(self, name, value)

    def __setattr__(self, name, value):
        raise AttributeError("a PropertyResult cannot be changed")

    def __bool__(self):
        return self.passed

    def __repr__(self):
        if self.passed:
            return f"PropertyResult(passed=True, checked={self.checked})"
        return (
            f"PropertyResult(passed=False, checked={self.checked}, "
            f"counterexample={self.counterexample!r}, output={self.output!r}, error={self.error!r})"
        )

    def observed(self):
        out = {"input": json_safe(self.counterexample)}
        if self.error is not None:
            out["error"] = self.error
        else:
            out["output"] = json_safe(self.output)
        return out

    def fail(self, code, message=None):
        return Verdict.fail(code, message, observed=self.observed())


def _whole(x):
    return isinstance(x, int) and not isinstance(x, bool) and x >= 0


def _iterable(x):
    try:
        iter(x)
    except TypeError:
        return False
    return True


def property_check(fn, inputs, predicate, *, count=100, seed=0, unpack=False):
    """Calls fn on each input (a deep copy) and asks predicate(input, output) whether it is right."""
    if not _whole(count):
        raise ValueError("property_check: count must be a non-negative integer")
    if not _whole(seed):
        raise ValueError(
            "property_check: seed must be a whole number of at least 0 (usually the grader's seed), " f"not {seed!r}"
        )
    if callable(inputs) and not _iterable(inputs):
        maker = inputs
        generator = random.Random(seed)
        source = (maker(generator) for _ in range(count))
    else:
        source = iter(inputs)
    checked = 0
    for item in source:
        checked += 1
        argument = copy.deepcopy(item)
        try:
            output = fn(*argument) if unpack else fn(argument)
        except Exception as error:
            return PropertyResult(False, checked, item, None, _error_text(error))
        if not predicate(item, output):
            return PropertyResult(False, checked, item, output, None)
    return PropertyResult(True, checked)
