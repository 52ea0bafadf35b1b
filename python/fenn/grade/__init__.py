"""The grading library book graders import.

A grader is ``def grader(sub, seed): ...`` returning ``Verdict.ok()`` or
``Verdict.fail(code, message)``; it may draw numbers only from ``sub.rng(seed)``.
"""

from .verdict import Verdict
from .submission import Submission
from . import shapes
from .helpers import approx, arrays_close, frames_equal, property_check, PropertyResult
from .seeded import rng, Rng
from .submission import Drawing
from .verdict import json_safe
from .run import run_grader
from .trace import TurtleTrace, parse_trace
from .submission import USES_VOCABULARY
from .verdict import RESERVED_CODES, check_code
from .verdict import GradeError, GradeFailure, MissingFunction, MissingVariable, NeedsCapability

__all__ = [
    "Verdict",
    "Submission",
    "shapes",
    "approx",
    "arrays_close",
    "frames_equal",
    "property_check",
    "PropertyResult",
    "rng",
    "Rng",
    "Drawing",
    "json_safe",
    "run_grader",
    "TurtleTrace",
    "parse_trace",
    "USES_VOCABULARY",
    "RESERVED_CODES",
    "check_code",
    "GradeError",
    "GradeFailure",
    "MissingFunction",
    "MissingVariable",
    "NeedsCapability",
]
