"""Setting up a worker: its limits and role, the import guard, the folder lock and, for a grading
worker, the clean room.
"""

import random
import sys
import types

from .folder_lock import _lock_folders
from .grading import _CleanRoom
from .import_guard import _ImportGuard, _refuse_audit_hook
from .refs import _MODULES, _gc_collect, _gc_freeze, _json
from .state import _state
from .trace import _RECORDER, _REC_LIMIT


GRADING_PRELOAD = (
    "fenn.grade",
    "datetime",
    "fractions",
    "decimal",
    "statistics",
    "collections",
    "itertools",
    "functools",
    "string",
    "copy",
    "heapq",
    "bisect",
    "numbers",
)
LIB_DIR = "/fenn/lib"
BOOK_DIR = "/book"
DATA_DIR = "/book/data"


def setup(output_bytes, trace_events, role, sink=None, seed=0):
    _state["output_bytes"] = int(output_bytes)
    _state["trace_events"] = int(trace_events)
    _REC_LIMIT.__set__(_RECORDER, int(trace_events))
    _state["sink"] = sink
    if role == "grading":
        for name in GRADING_PRELOAD:
            __import__(name)
    for name in list(_MODULES):
        if _ImportGuard._blocked(name):
            del _MODULES[name]
    if _ImportGuard not in sys.meta_path:
        sys.meta_path.insert(0, _ImportGuard)
    sys.addaudithook = _refuse_audit_hook
    _lock_folders()
    main = types.ModuleType("__main__")
    _MODULES["__main__"] = main
    _state["namespace"] = main.__dict__
    random.seed(seed)
    _state["clean_room"] = _CleanRoom() if role == "grading" else None
    # What boot made lives as long as the worker: moved out of the collector's sight, so
    # the collections a run makes look only at what the run made.
    _gc_collect()
    _gc_freeze()
    return _json({"python": sys.version.split()[0]})
