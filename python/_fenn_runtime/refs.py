"""References taken when the engine is imported, before any learner code runs, used instead of
names a learner could rebind; and the JSON text every entry point returns.
"""

import builtins
import gc
import json
import math
import os
import sys
import time
from itertools import chain as _chain_
from operator import methodcaller as _methodcaller


_clock = time.perf_counter
_MODULES = sys.modules
_SYS = sys
_getframe = sys._getframe
_settrace = sys.settrace
_setprofile = sys.setprofile
_getrecursionlimit = sys.getrecursionlimit
_setrecursionlimit = sys.setrecursionlimit
_MON = getattr(sys, "monitoring", None)
_gc_collect = gc.collect
_gc_disable = gc.disable
_gc_freeze = gc.freeze
_GC_CALLBACKS = gc.callbacks
_dumps = json.dumps
_loads = json.loads
_round = builtins.round
_type = builtins.type
_len = builtins.len
_all = builtins.all
_any = builtins.any
_map = builtins.map
_tuple = builtins.tuple
_chain = _chain_.from_iterable
_VALUES = _methodcaller("values")
_addaudithook = sys.addaudithook
_float = builtins.float
_isfinite = math.isfinite
_lstat = os.lstat
_getcwd = os.getcwd
_REAL_STDOUT = sys.stdout
_REAL_STDERR = sys.stderr


def _json(value):
    return _dumps(value, allow_nan=False)


_MISSING = object()
