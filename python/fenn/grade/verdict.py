"""Verdicts, mistake codes, the errors a grader may raise, and json_safe."""

import json
import math
import re

__all__ = [
    "VALIDATION_CODES",
    "BUILTIN_MISTAKE_CODES",
    "AUTHOR_SIDE_CODES",
    "RESERVED_CODES",
    "check_code",
    "json_safe",
    "Verdict",
    "GradeError",
    "GradeFailure",
    "MissingFunction",
    "MissingVariable",
    "NeedsCapability",
]

VALIDATION_CODES = (
    "syntax",
    "unknown-variable",
    "missing-units",
    "wrong-units",
    "missing-function",
    "missing-variable",
)
BUILTIN_MISTAKE_CODES = ("sign", "magnitude", "precision", "swapped-components", "wrong-value")
AUTHOR_SIDE_CODES = ("sampling-failed", "grader-crashed")
RESERVED_CODES = frozenset(VALIDATION_CODES + BUILTIN_MISTAKE_CODES + AUTHOR_SIDE_CODES)

_KEBAB = re.compile(r"[a-z0-9]+(?:-[a-z0-9]+)*")
_ADDRESS = re.compile(r" at 0x[0-9a-fA-F]+")
_MAX_DEPTH = 50


def check_code(code, *, allow_reserved=False):
    """Returns the mistake code, or raises ValueError naming what is wrong with it."""
    if type(code) is not str or not _KEBAB.fullmatch(code):
        raise ValueError(
            f"mistake code {code!r} is not kebab-case: use lower-case letters, digits and "
            "single hyphens, such as 'no-loop'"
        )
    if code in RESERVED_CODES and not allow_reserved:
        raise ValueError(
            f"mistake code {code!r} is reserved by the engine (SPEC 7.3): choose a code that "
            "names the learner's mistake, such as 'no-loop'"
        )
    return code


def _strip_addresses(text):
    return _ADDRESS.sub("", text)


def _safe_repr(value):
    try:
        text = repr(value)
        if type(text) is not str:
            text = str.__str__(text)
    except Exception as error:  # a learner's __repr__ may raise anything
        return f"<{type(value).__name__} object (repr failed: {type(error).__name__})>"
    return _strip_addresses(text)


def _float_text(x):
    if math.isnan(x):
        return "nan"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    return None


def _key(key):
    if isinstance(key, str):
        return str.__str__(key)
    if key is None:
        return "null"
    if key is True:
        return "true"
    if key is False:
        return "false"
    if isinstance(key, int):
        return int.__repr__(int.__int__(key))
    if isinstance(key, float):
        plain = float.__float__(key)
        return _float_text(plain) or float.__repr__(plain)
    return _safe_repr(key)


def json_safe(value, _depth=0):
    """The value as JSON data, the same on every run; a learner's subclass never runs its own methods."""
    if value is None or value is True or value is False:
        return value
    if isinstance(value, str):
        return str.__str__(value)
    if isinstance(value, int):
        return int.__int__(value)
    if isinstance(value, float):
        plain = float.__float__(value)
        text = _float_text(plain)
        return plain if text is None else text
    if _depth >= _MAX_DEPTH:
        return "..."
    if isinstance(value, list):
        return [json_safe(item, _depth + 1) for item in list.__iter__(value)]
    if isinstance(value, tuple):
        return [json_safe(item, _depth + 1) for item in tuple.__iter__(value)]
    if isinstance(value, dict):
        return {_key(k): json_safe(v, _depth + 1) for k, v in dict.items(value)}
    if isinstance(value, (set, frozenset)):
        iterate = set.__iter__ if isinstance(value, set) else frozenset.__iter__
        items = [json_safe(item, _depth + 1) for item in iterate(value)]
        return sorted(items, key=lambda item: json.dumps(item, sort_keys=True))
    kind = type(value)
    if callable(getattr(kind, "tolist", None)) and hasattr(value, "shape"):
        try:
            return json_safe(value.tolist(), _depth + 1)
        except Exception:
            pass
    return _safe_repr(value)


def _check_message(message):
    if message is not None and not isinstance(message, str):
        raise TypeError(f"a verdict message must be a string, not {type(message).__name__}")
    return None if message is None else str.__str__(message)


class Verdict:
    """What a grader returns: a pass, or a fail with a mistake code."""

    __slots__ = ("status", "code", "message", "observed", "expected")

    def __init__(self, status, code=None, message=None, observed=None, expected=None):
        if status == "pass" and type(status) is str:
            if code is not None:
                raise ValueError("a passing verdict has no code: use Verdict.ok()")
        elif status == "fail" and type(status) is str:
            check_code(code)
        else:
            raise ValueError(
                f"verdict status {status!r} is not 'pass' or 'fail': use Verdict.ok() or " "Verdict.fail(code, ...)"
            )
        message = _check_message(message)
        set_ = object.__setattr__
        set_(self, "status", status)
        set_(self, "code", code)
        set_(self, "message", message)
        set_(self, "observed", None if observed is None else json_safe(observed))
        set_(self, "expected", None if expected is None else json_safe(expected))

    def __setattr__(self, name, value):
        raise AttributeError("a Verdict cannot be changed")

    def __delattr__(self, name):
        raise AttributeError("a Verdict cannot be changed")

    @classmethod
    def ok(cls, message=None):
        return cls("pass", None, message)

    @classmethod
    def fail(cls, code, message=None, observed=None, *, expected=None):
        return cls("fail", code, message, observed, expected)

    @property
    def passed(self):
        return self.status == "pass"

    def __bool__(self):
        return self.passed

    def __eq__(self, other):
        if not isinstance(other, Verdict):
            return NotImplemented
        return all(getattr(self, f) == getattr(other, f) for f in Verdict.__slots__)

    __hash__ = None

    def __repr__(self):
        if self.passed:
            return f"Verdict.ok({self.message!r})" if self.message is not None else "Verdict.ok()"
        return f"Verdict.fail({self.code!r}, {self.message!r})"

    def to_json(self, part="code"):
        out = {"part": part, "status": self.status}
        for name in ("code", "observed", "expected", "message"):
            value = getattr(self, name)
            if value is not None:
                out[name] = value
        return out


class GradeError(Exception):
    """A problem a grader reports by raising."""


class GradeFailure(GradeError):
    """Raising it fails the submission with a mistake code, as Verdict.fail would."""

    def __init__(self, code, message=None, observed=None):
        check_code(code, allow_reserved=type(self) in (MissingFunction, MissingVariable))
        message = _check_message(message)
        super().__init__(message if message is not None else code)
        self.code = code
        self.message = message
        self.observed = None if observed is None else json_safe(observed)

    def to_json(self, part="code"):
        out = {"part": part, "status": "fail", "code": self.code}
        if self.observed is not None:
            out["observed"] = self.observed
        if self.message is not None:
            out["message"] = self.message
        return out


class MissingFunction(GradeFailure):
    def __init__(self, name, message=None):
        self.name = name
        if message is None:
            message = f"The code does not define a function named {name}."
        super().__init__("missing-function", message, name)


class MissingVariable(GradeFailure):
    def __init__(self, name):
        self.name = name
        super().__init__("missing-variable", f"The code does not define a variable named {name}.", name)


class NeedsCapability(GradeError):
    """The grader asked for something no runtime profile offers: a problem with the book."""

    def __init__(self, what, capability, packages):
        self.what = what
        self.capability = capability
        self.packages = packages
        super().__init__(
            f"{what} needs the {capability} capability ({packages}), which this Python profile "
            f"does not provide (no engine provides {capability} yet). Declare {capability} in the "
            f"book manifest once it is available, or grade without {what}."
        )
