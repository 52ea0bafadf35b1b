"""The engine inside every Python worker: cells, models and the grading clean room.

The worker imports this package after boot and calls its entry points; each returns
JSON text, so the worker never walks Python objects. Learner code and graders cannot
import it or any of its modules (setup takes them out of the module table and the import
guard refuses them).

The clean room keeps graders honest against learner code that rebinds what it can
reach: a snapshot of the interpreter is put back after the submission ran and after
every learner call the grader makes. It is not a security boundary; the worker is.

One concept per module: `refs` (references taken before any learner code runs), `state`,
`import_guard`, `folder_lock`, `output`, `running`, `trace` (turtle trace and charts), `boot`
(`setup`), `cells`, `models`, and the clean room's `clock_rule`, `snapshot`, `learner_guard`
and `grading`.
"""

from .boot import BOOK_DIR, DATA_DIR, GRADING_PRELOAD, LIB_DIR, setup
from .cells import recover, run_cell
from .clock_rule import GraderClockError
from .grading import grade_finish, grade_prepare, grade_run
from .import_guard import BLOCKED_MODULES
from .models import run_model
from .output import OUTPUT_MARKER

__all__ = [
    "setup",
    "run_cell",
    "recover",
    "run_model",
    "grade_prepare",
    "grade_run",
    "grade_finish",
    "GraderClockError",
    "BLOCKED_MODULES",
    "GRADING_PRELOAD",
    "LIB_DIR",
    "BOOK_DIR",
    "DATA_DIR",
    "OUTPUT_MARKER",
]
