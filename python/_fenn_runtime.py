"""The engine inside every Python worker: cells, models and the grading clean room.

The worker imports this module after boot and calls its entry points; each returns
JSON text, so the worker never walks Python objects. Learner code and graders cannot
import it (setup takes it out of the module table and the import guard refuses it).

The clean room keeps graders honest against learner code that rebinds what it can
reach: a snapshot of the interpreter is put back after the submission ran and after
every learner call the grader makes. It is not a security boundary; the worker is.
"""

import builtins
import gc
import io
import json
import linecache
import math
import os
import random
import re
import sys
import time
import traceback
import types

from itertools import chain as _chain_
from operator import attrgetter as _attrgetter, is_ as _is, methodcaller as _methodcaller

import turtle as _turtle
from fenn import _charts

BLOCKED_MODULES = (
    "js",
    "pyodide_js",
    "pyodide",
    "_pyodide",
    "_pyodide_core",
    "micropip",
    "pyodide_http",
    "_fenn_runtime",
    "ctypes",
    "_ctypes",
)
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
OUTPUT_MARKER = "\n[Output stopped here: it passed the {limit} limit.]\n"

# References taken before any learner code runs, used instead of names a learner could rebind.
_RECORDER = _turtle._recorder
_REC_EVENTS = type(_RECORDER).__dict__["events"]
_REC_TRUNCATED = type(_RECORDER).__dict__["truncated"]
_REC_LIMIT = type(_RECORDER).__dict__["limit"]
_REC_RESTART = type(_RECORDER).restart
_CSS_NAMES = _turtle.CSS_COLOR_NAMES
_TAKE_CHARTS = _charts.take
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
_HEX_COLOUR = re.compile(r"#(?:[0-9a-f]{3}|[0-9a-f]{6})")

_state = {
    "output_bytes": 1000000,
    "trace_events": 100000,
    "sink": None,
    "namespace": None,
    "models": {},
    "grading": None,
    "clean_room": None,
}


def _json(value):
    return _dumps(value, allow_nan=False)


# -- the import guard ------------------------------------------------------------------


class _ImportGuard:
    """Placed first among the finders: refuses the modules a book may not use."""

    @staticmethod
    def _blocked(name):
        return any(name == entry or name.startswith(entry + ".") for entry in BLOCKED_MODULES)

    @classmethod
    def find_spec(cls, name, path=None, target=None):
        if cls._blocked(name):
            raise ModuleNotFoundError(
                f"No module named {name!r}: code in a book runs without network, browser or package "
                "access (and without raw memory access), so this module is not available.",
                name=name,
            )
        return None

    @classmethod
    def invalidate_caches(cls):
        return None


def _refuse_audit_hook(*args, **kwargs):
    raise RuntimeError("sys.addaudithook is not available in a book")


# -- the folder lock ----------------------------------------------------------------------

_CHMOD_MESSAGE = (
    "in a book, permissions can only be changed for files you made in the working " "directory or /tmp (not data/)"
)


def _may_change(path):
    if isinstance(path, os.PathLike):
        path = os.fspath(path)
    if isinstance(path, (bytes, bytearray)):
        path = bytes(path).decode("utf-8", "surrogateescape")
    if not isinstance(path, str):
        return False
    if not path.startswith("/"):
        path = _getcwd().rstrip("/") + "/" + path
    parts = [p for p in path.split("/") if p not in ("", ".")]
    if not parts or ".." in parts:
        return False
    if not (parts[0] == "tmp" or (parts[0] == "book" and len(parts) > 1 and parts[1] != "data")):
        return False
    for i in range(1, len(parts) + 1):
        prefix = "/" + "/".join(parts[:i])
        try:
            mode = _lstat(prefix).st_mode
        except FileNotFoundError:
            if i == len(parts):
                return True
            return False
        except OSError:
            return False
        if (mode & 0o170000) == 0o120000:
            return False
    return True


def _make_guarded_chmod(real):
    def chmod(path, mode, *, dir_fd=None, follow_symlinks=True):
        if dir_fd is None and _may_change(path):
            return real(path, mode, follow_symlinks=follow_symlinks) if not follow_symlinks else real(path, mode)
        raise PermissionError(1, _CHMOD_MESSAGE, path if isinstance(path, (str, bytes)) else str(path))

    chmod.__name__ = "chmod"
    return chmod


def _make_refusal(name):
    def refuse(*args, **kwargs):
        raise PermissionError(1, f"os.{name}() is not available in a book")

    refuse.__name__ = name
    return refuse


def _lock_folders():
    for entry in list(sys.path):
        if not entry:
            continue
        for path in (entry, os.path.dirname(entry.rstrip("/")) or "/"):
            try:
                is_dir = os.path.isdir(path)
                os.chmod(path, 0o555 if is_dir else 0o444)
            except Exception:
                pass
    posix = _MODULES.get("posix") or _MODULES.get("nt")
    real_chmod = os.chmod
    guarded = _make_guarded_chmod(real_chmod)
    for module in (os, posix):
        if module is None:
            continue
        setattr(module, "chmod", guarded)
        for name in ("fchmod", "lchmod", "chown", "fchown", "lchown", "chflags", "lchflags"):
            if hasattr(module, name):
                setattr(module, name, _make_refusal(name))


# -- output capture -----------------------------------------------------------------------


def _utf8_size(text):
    return _len(text.encode("utf-8", "surrogatepass"))


def _marker(limit):
    if limit > 0 and limit % 1000000 == 0:
        return OUTPUT_MARKER.format(limit=f"{limit // 1000000} MB")
    return OUTPUT_MARKER.format(limit=f"{limit} bytes")


class _TextOut(io.TextIOBase):
    """A writable text stream that is not a terminal; write takes only text."""

    encoding = "utf-8"
    errors = "strict"

    def writable(self):
        return True

    def readable(self):
        return False

    def isatty(self):
        return False

    def flush(self):
        return None

    def write(self, text):
        if not isinstance(text, str):
            raise TypeError(f"write() argument must be str, not {type(text).__name__}")
        self._take(text)
        return _len(text)

    def _take(self, text):
        """Drops the text; streams that keep it say where."""


class _Stream(_TextOut):
    """One of a run record's two streams."""

    def __init__(self, output, name):
        self._output = output
        self._name = name

    @property
    def name(self):
        return f"<{self._name}>"

    def _take(self, text):
        self._output.write(self._name, text)


class _Discard(_TextOut):
    """What models and a loading grader print goes nowhere."""


class _Output:
    """The output of one run: two streams sharing one byte limit, sent to the sink in batches."""

    def __init__(self, limit, calls=False, sink=None, marker_limit=None):
        self.limit = limit
        # Learner calls get what the submission left of the run's limit; their marker names the run's limit.
        self.marker_limit = limit if marker_limit is None else marker_limit
        self.calls = calls
        self.sink = sink
        self.used = 0
        self.truncated = False
        self.pieces = {"stdout": [], "stderr": []}
        self.pending = []
        self.last_sent = 0.0
        self.sendings = 0
        self.stdout = _Stream(self, "stdout")
        self.stderr = _Stream(self, "stderr")

    def write(self, stream, text):
        if self.truncated or not text:
            return
        data = text.encode("utf-8", "surrogatepass")
        left = self.limit - self.used
        if _len(data) > left:
            cut = max(left, 0)
            while cut > 0 and cut < _len(data) and (data[cut] & 0xC0) == 0x80:
                cut -= 1
            text = data[:cut].decode("utf-8", "surrogatepass") + _marker(self.marker_limit)
            self.truncated = True
            self.used = self.limit
        else:
            self.used += _len(data)
        self.pieces[stream].append(text)
        if self.sink is not None:
            self.pending.append((stream, text))
            now = _clock()
            if self.sendings < 200 or now - self.last_sent > 0.05 or self.truncated:
                self.sendings += 1
                self.send()

    def send(self):
        if not self.pending or self.sink is None:
            self.pending = []
            return
        pending, self.pending = self.pending, []
        self.last_sent = _clock()
        for stream in ("stdout", "stderr"):
            text = "".join(t for s, t in pending if s == stream)
            if text:
                if self.calls:
                    self.sink(stream, text, True, self.truncated)
                else:
                    self.sink(stream, text)

    def text(self, stream):
        return "".join(self.pieces[stream])


# -- running code and describing errors ---------------------------------------------------


def _describe(error, filename):
    described = {"type": type(error).__name__}
    try:
        message = str(error)
    except Exception:
        message = "(the error's text could not be read)"
    described["message"] = message
    try:
        te = traceback.TracebackException.from_exception(error)
        kept = [frame for frame in te.stack if frame.filename == filename]
        te.stack = traceback.StackSummary.from_list(kept)
        te.__cause__ = None
        te.__context__ = None
        te.__suppress_context__ = True
        described["traceback"] = "".join(te.format()).rstrip("\n")
    except Exception:
        kept = []
        described["traceback"] = f"{described['type']}: {message}"
    line = None
    if isinstance(error, SyntaxError) and error.filename == filename and error.lineno:
        line = error.lineno
    elif kept:
        line = kept[-1].lineno
    if line is not None:
        described["line"] = line
    return described


def _cache_source(filename, code):
    linecache.cache[filename] = (_len(code), None, code.splitlines(True), filename)


def _run(code, filename, namespace, output, before_restore=None, after=None):
    _cache_source(filename, code)
    saved = (sys.stdout, sys.stderr)
    sys.stdout, sys.stderr = output.stdout, output.stderr
    status, error = "ok", None
    start = _clock()
    try:
        compiled = compile(code, filename, "exec", dont_inherit=True)
        exec(compiled, namespace)
    except KeyboardInterrupt as caught:
        status, error = "interrupted", caught
    except SystemExit as caught:
        if caught.code is not None and caught.code != 0:
            status, error = "error", caught
    except BaseException as caught:
        status, error = "error", caught
    finally:
        duration = (_clock() - start) * 1000.0
        try:
            if before_restore is not None:
                before_restore()
        finally:
            sys.stdout, sys.stderr = saved
            if after is not None:
                after()
    output.send()
    outcome = {
        "status": status,
        "stdout": output.text("stdout"),
        "stderr": output.text("stderr"),
        "durationMs": duration,
        "outputTruncated": output.truncated,
    }
    if error is not None:
        described = _describe(error, filename)
        if isinstance(error, SystemExit):
            described["message"] = f"The code called sys.exit({error.code!r}), which ends it with an error."
        outcome["error"] = described
    return outcome


# -- the turtle trace and charts ----------------------------------------------------------


def _num(x):
    if _type(x) is float:
        return x if _isfinite(x) else None
    if _type(x) is int:
        try:
            return _float(x)
        except OverflowError:
            return None
    return None


def _coord(x):
    value = _num(x)
    return None if value is None else _round(value, 9) + 0.0


def _heading(x):
    value = _coord(x)
    if value is None:
        return None
    return 0.0 if value >= 360.0 or value < 0.0 else value


def _point(p):
    if _type(p) is not tuple or _len(p) != 2:
        return None
    x, y = _coord(p[0]), _coord(p[1])
    return None if x is None or y is None else [x, y]


def _plain_number(x):
    if _type(x) is int:
        return x if _num(x) is not None else None
    if _type(x) is float:
        return x if _isfinite(x) else None
    return None


def _colour(c):
    if _type(c) is str and (c in _CSS_NAMES or _HEX_COLOUR.fullmatch(c)):
        return c
    return "black"


_LENGTHS = {"move": (7,), "turn": (4, 5), "new": (4,), "dot": (5,), "fill": (4,), "write": (5,), "clear": (2,)}


def _export_event(item):
    if _type(item) is not tuple or _len(item) < 2:
        return None
    op, t = item[0], item[1]
    if _type(op) is not str or _type(t) is not int or op not in _LENGTHS or _len(item) not in _LENGTHS[op]:
        return None
    event = {"op": op, "t": t}
    if op == "new":
        at, heading = _point(item[2]), _heading(item[3])
        if at is None or heading is None:
            return None
        event.update(at=at, heading=heading)
    elif op == "move":
        start, end, pen, width = _point(item[2]), _point(item[3]), item[4], _plain_number(item[6])
        if start is None or end is None or _type(pen) is not bool or width is None:
            return None
        event.update({"from": start, "to": end, "pen": pen, "color": _colour(item[5]), "width": width})
    elif op == "turn":
        start, end = _heading(item[2]), _heading(item[3])
        if start is None or end is None:
            return None
        event.update({"from": start, "to": end})
        if _len(item) == 5 and item[4] is not None:
            by = _coord(item[4])
            if by is None:
                return None
            event["by"] = by
    elif op == "dot":
        at, size = _point(item[2]), _plain_number(item[3])
        if at is None or size is None:
            return None
        event.update(at=at, size=size, color=_colour(item[4]))
    elif op == "fill":
        if _type(item[2]) is not list:
            return None
        points = []
        for p in item[2]:
            q = _point(p)
            if q is None:
                return None
            points.append(q)
        event.update(points=points, color=_colour(item[3]))
    elif op == "write":
        at, text = _point(item[2]), item[3]
        if at is None or _type(text) is not str:
            return None
        event.update(at=at, text=text[:10000], color=_colour(item[4]))
    return event


def _export_trace():
    try:
        events = _REC_EVENTS.__get__(_RECORDER)
        truncated = _REC_TRUNCATED.__get__(_RECORDER) is True
    except Exception:
        return {"events": [], "truncated": True}
    out = []
    limit = _state["trace_events"]
    if _type(events) is list:
        for item in list.__iter__(events):
            event = _export_event(item)
            if event is not None:
                if _len(out) >= limit:
                    truncated = True
                    break
                out.append(event)
    return {"events": out, "truncated": truncated}


def _restart_recorder():
    try:
        _REC_LIMIT.__set__(_RECORDER, _state["trace_events"])
        _REC_RESTART(_RECORDER)
        return _len(_REC_EVENTS.__get__(_RECORDER))
    except Exception:
        return 0


def _take_charts():
    try:
        charts = _TAKE_CHARTS()
        _dumps(charts, allow_nan=False)
        return charts if _type(charts) is list else []
    except Exception:
        return []


def _trace_and_charts(outcome, announced):
    trace = _export_trace()
    if _len(trace["events"]) > announced or trace["truncated"]:
        outcome["trace"] = trace
    charts = _take_charts()
    if charts:
        outcome["charts"] = charts
    return trace


# -- entry points: setup, cells, recover ----------------------------------------------------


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


def run_cell(code):
    announced = _restart_recorder()
    _take_charts()
    if _state["namespace"] is None:
        _state["namespace"] = {"__name__": "__main__"}
    output = _Output(_state["output_bytes"], sink=_state["sink"])
    outcome = _run(code, "<cell>", _state["namespace"], output)
    _trace_and_charts(outcome, announced)
    return _json(outcome)


def recover():
    sys.stdout, sys.stderr = _REAL_STDOUT, _REAL_STDERR
    return "{}"


# -- models --------------------------------------------------------------------------------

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


# -- the grading clean room -------------------------------------------------------------------


class GraderClockError(RuntimeError):
    """A grader read the clock or the system's randomness."""


class _LearnerRaised(BaseException):
    """Carries an exception raised by learner code the grader called, past run_grader."""

    def __init__(self, original):
        super().__init__(original)
        self.original = original


_TRUSTED_PREFIXES = ("/fenn/lib/", "/lib/python", "<frozen ")
_PLUMBING = frozenset(
    (
        "typing",
        "inspect",
        "annotationlib",
        "_colorize",
        "tokenize",
        "codecs",
        "io",
        "_io",
        "abc",
        "_abc",
        "site",
        "os",
        "posixpath",
        "genericpath",
        "stat",
        "_collections_abc",
        "collections.abc",
        "_frozen_importlib",
        "_frozen_importlib_external",
        "linecache",
        "enum",
        "types",
        "warnings",
    )
)
_IMMUTABLE_TYPE = 1 << 8
_GUARD_TOOL = 4
_MISSING = object()


def _crash(message):
    return {"part": "code", "status": "grader-error", "code": "grader-crashed", "message": message}


def _clock_message(name):
    return (
        f"{name}() is not available to graders: a verdict may depend only on the submission and the "
        "seed (SPEC 7.6), so graders have no clock and no randomness except the seeded generator. "
        "Use sub.rng(seed) for random values."
    )


class _ClockRule:
    """Stubs for the clock and the system's randomness; they call through only while free."""

    _TIME = (
        "time",
        "time_ns",
        "monotonic",
        "monotonic_ns",
        "perf_counter",
        "perf_counter_ns",
        "process_time",
        "process_time_ns",
        "thread_time",
        "thread_time_ns",
        "clock_gettime",
        "clock_gettime_ns",
        "localtime",
        "gmtime",
        "ctime",
        "asctime",
        "strftime",
    )
    _OS = ("urandom", "getrandom")
    _PURE_WITH_ARGS = {"localtime": 1, "gmtime": 1, "ctime": 1, "asctime": 1, "strftime": 2}

    def __init__(self):
        self.free = [True]
        self.stubs = {}  # id(real) -> (real, stub)
        self.installed = []  # (namespace, key, real)
        self.places = []  # (namespace, key, real, stub)
        self.searched = set()
        for module, names in ((time, self._TIME), (os, self._OS)):
            for name in names:
                real = getattr(module, name, None)
                if real is not None:
                    self.stubs[id(real)] = (real, self._stub(f"{module.__name__}.{name}", real, name))
        import datetime

        self.datetime = datetime
        for cls_name in ("date", "datetime"):
            real = getattr(datetime, cls_name)
            self.stubs[id(real)] = (real, self._replacement(cls_name, real))
        self.random_class = random.Random
        self.real_seed = random.Random.__dict__["seed"]
        self.hidden = random._inst
        free = self.free
        real_seed = self.real_seed

        def seed(self, a=None, version=2):
            if a is None and not free[0]:
                raise GraderClockError(_clock_message("random.seed with no value, or Random"))
            return real_seed(self, a, version)

        seed.__qualname__ = "Random.seed"
        self.stub_seed = seed
        self.bound_real_seed = random.__dict__.get("seed")
        self.bound_stub_seed = types.MethodType(seed, self.hidden)

    def _stub(self, label, real, name):
        free = self.free
        pure = self._PURE_WITH_ARGS.get(name)

        def stub(*args, **kwargs):
            if free[0] or (pure is not None and _len(args) >= pure):
                return real(*args, **kwargs)
            raise GraderClockError(_clock_message(label))

        stub.__name__ = name
        stub.__qualname__ = name
        return stub

    def _replacement(self, cls_name, real):
        free = self.free

        class _Meta(type):
            def __instancecheck__(cls, instance):
                if cls is replacement:
                    return isinstance(instance, real)
                return type.__instancecheck__(cls, instance)

            def __subclasscheck__(cls, subclass):
                if cls is replacement:
                    return issubclass(subclass, real)
                return type.__subclasscheck__(cls, subclass)

        def guarded(method):
            def call(cls, *args, **kwargs):
                if not free[0]:
                    raise GraderClockError(_clock_message(f"datetime.{cls_name}.{method}"))
                if cls is replacement:
                    return getattr(real, method)(*args, **kwargs)
                return getattr(super(replacement, cls), method)(*args, **kwargs)

            call.__name__ = method
            return classmethod(call)

        def __new__(cls, *args, **kwargs):
            if cls is replacement:
                return real(*args, **kwargs)
            return real.__new__(cls, *args, **kwargs)

        namespace = {"__new__": __new__, "__module__": "datetime", "__qualname__": cls_name}
        for method in ("now", "today", "utcnow"):
            if hasattr(real, method):
                namespace[method] = guarded(method)
        replacement = _Meta(cls_name, (real,), namespace)
        return replacement

    def _replace_in(self, namespace, record):
        for key, value in list(namespace.items()):
            entry = self.stubs.get(id(value))
            if entry is not None and entry[0] is value:
                namespace[key] = entry[1]
                if record is not None:
                    record.append((namespace, key, value))

    def remember_places(self):
        """Notes where the real functions live now, so installing need not search every module again."""
        self.places = []
        self.searched = set()
        for module in list(_MODULES.values()):
            if isinstance(module, types.ModuleType):
                namespace = module.__dict__
                self.searched.add(id(namespace))
                for key, value in list(namespace.items()):
                    entry = self.stubs.get(id(value))
                    if entry is not None and entry[0] is value:
                        self.places.append((namespace, key, value, entry[1]))

    def touched(self):
        """The module namespaces that installing the stubs changes."""
        return [namespace for namespace, _key, _real, _stub in self.places]

    def _unsearched(self):
        return [
            module.__dict__
            for module in list(_MODULES.values())
            if isinstance(module, types.ModuleType) and id(module.__dict__) not in self.searched
        ]

    def install(self):
        # The remembered places cover every module there was then; a restore keeps those
        # as they were, so only modules that came later are searched.
        for namespace, key, real, stub in self.places:
            if namespace.get(key, _MISSING) is real:
                namespace[key] = stub
                self.installed.append((namespace, key, real))
        for namespace in self._unsearched():
            self._replace_in(namespace, self.installed)
        type.__setattr__(self.random_class, "seed", self.stub_seed)
        random_module = _MODULES.get("random")
        if random_module is not None:
            random_module.__dict__["seed"] = self.bound_stub_seed

    def uninstall(self):
        for namespace, key, real in self.installed:
            entry = self.stubs.get(id(real))
            if entry is not None and namespace.get(key) is entry[1]:
                namespace[key] = real
        self.installed = []
        type.__setattr__(self.random_class, "seed", self.real_seed)
        random_module = _MODULES.get("random")
        if random_module is not None and self.bound_real_seed is not None:
            random_module.__dict__["seed"] = self.bound_real_seed

    def block(self, snapshot, also=()):
        """Puts the stubs into the live modules and makes them, and `also`, what every restore puts back."""
        self.install()
        namespaces = [namespace for namespace, _key, _real in self.installed]
        namespaces.extend(also)
        random_module = _MODULES.get("random")
        if random_module is not None:
            namespaces.append(random_module.__dict__)
        self.installed = []
        snapshot.adopt(namespaces, (self.random_class,))


def _unchanged(live, keys, values):
    """True when a namespace holds exactly these keys and values, in order, by identity (at C speed)."""
    return _len(live) == _len(keys) and _all(_map(_is, live.values(), values)) and _all(_map(_is, live, keys))


def _restore_dict(live, saved, graveyard):
    for key in [k for k in live if k not in saved]:
        graveyard.append(live.pop(key))
    for key, value in saved.items():
        current = live.get(key, _MISSING)
        if current is not value:
            if current is not _MISSING:
                graveyard.append(current)
            live[key] = value


def _restore_class(cls, real, saved, graveyard, failed):
    for key in [k for k in real if k not in saved]:
        try:
            graveyard.append(real[key])
            type.__delattr__(cls, key)
        except Exception as error:
            failed(f"{cls.__qualname__}.{key}", error)
    for key, value in saved.items():
        current = real.get(key, _MISSING)
        if current is not value:
            try:
                graveyard.append(current)
                type.__setattr__(cls, key, value)
            except Exception as error:
                failed(f"{cls.__qualname__}.{key}", error)


class _Namespace:
    """A module's or class's namespace as it was: its live mapping and a copy of it."""

    __slots__ = ("live", "saved", "keys", "values", "owner")

    def __init__(self, live, owner=None):
        saved = dict(live)
        self.live = live
        self.saved = saved
        self.keys = tuple(saved)
        self.values = tuple(saved.values())
        self.owner = owner  # the class, for a class's namespace

    def unchanged(self):
        return _unchanged(self.live, self.keys, self.values)

    def put_back(self, graveyard, failed):
        if self.owner is None:
            _restore_dict(self.live, self.saved, graveyard)
        else:
            _restore_class(self.owner, self.live, self.saved, graveyard, failed)


_CODE = _attrgetter("__code__")
_DEFAULTS = _attrgetter("__defaults__")
_KWDEFAULTS = _attrgetter("__kwdefaults__")


# Every change of a function's code or defaults passes the audit hook below, which
# counts it: while the count stands still, no function needs checking.
_function_changes = [0]


def _count_function_changes(event, args):
    if event == "object.__setattr__" or event == "object.__delattr__":
        _function_changes[0] += 1


_counting = [False]


def _count_from_now_on():
    """Installs the counting hook once per interpreter (a hook cannot be taken out again)."""
    if not _counting[0]:
        _addaudithook(_count_function_changes)
        _counting[0] = True


class _Functions:
    """Functions with the code, defaults and keyword defaults they had."""

    __slots__ = ("items", "codes", "defaults", "kwdefaults")

    def __init__(self, items, codes=None, defaults=None, kwdefaults=None):
        self.items = _tuple(items)
        self.codes = _tuple(_map(_CODE, self.items)) if codes is None else codes
        self.defaults = _tuple(_map(_DEFAULTS, self.items)) if defaults is None else defaults
        self.kwdefaults = _tuple(_map(_KWDEFAULTS, self.items)) if kwdefaults is None else kwdefaults

    @classmethod
    def joined(cls, parts):
        parts = _tuple(parts)
        column = lambda name: _tuple(_chain(_map(_attrgetter(name), parts)))
        return cls(column("items"), column("codes"), column("defaults"), column("kwdefaults"))

    def unchanged(self):
        items = self.items
        return (
            _all(_map(_is, _map(_CODE, items), self.codes))
            and _all(_map(_is, _map(_DEFAULTS, items), self.defaults))
            and _all(_map(_is, _map(_KWDEFAULTS, items), self.kwdefaults))
        )

    def put_back(self, graveyard):
        for fn, code, defaults, kwdefaults in zip(self.items, self.codes, self.defaults, self.kwdefaults):
            if fn.__code__ is not code:
                graveyard.append(fn.__code__)
                fn.__code__ = code
            if fn.__defaults__ is not defaults:
                graveyard.append(fn.__defaults__)
                fn.__defaults__ = defaults
            if fn.__kwdefaults__ is not kwdefaults:
                graveyard.append(fn.__kwdefaults__)
                fn.__kwdefaults__ = kwdefaults


class _ModuleEntry:
    """One module as the snapshot saw it: its type, its namespace, its own classes and its functions."""

    __slots__ = ("module", "kind", "namespace", "classes", "functions")

    def __init__(self, module, namespaces_of_classes, functions):
        self.module = module
        self.kind = type(module)
        self.namespace = _Namespace(module.__dict__)
        self.classes = _tuple(namespaces_of_classes)
        self.functions = _Functions(functions)


class _Group:
    """Module entries whose namespaces and functions are checked together, at C speed."""

    __slots__ = ("entries", "namespaces", "lives", "lengths", "keys", "values", "functions", "checked_at", "code_ids")

    def __init__(self, entries):
        self.entries = _tuple(entries)
        namespaces = []
        for entry in self.entries:
            namespaces.append(entry.namespace)
            namespaces.extend(entry.classes)
        self.namespaces = _tuple(namespaces)
        self.lives = _tuple(ns.live for ns in namespaces)
        self.lengths = _tuple(_len(ns.keys) for ns in namespaces)
        self.keys = _tuple(_chain(ns.keys for ns in namespaces))
        self.values = _tuple(_chain(ns.values for ns in namespaces))
        self.functions = _Functions.joined(entry.functions for entry in self.entries)
        self.checked_at = None  # the count of function changes when the functions last matched
        self.code_ids = frozenset(_map(id, self.functions.codes))

    def namespaces_unchanged(self):
        lives = self.lives
        return (
            _tuple(_map(_len, lives)) == self.lengths
            and _all(_map(_is, _chain(_map(_VALUES, lives)), self.values))
            and _all(_map(_is, _chain(lives), self.keys))
        )

    def functions_unchanged(self):
        if self.checked_at == _function_changes[0]:
            return True
        if not self.functions.unchanged():
            return False
        self.checked_at = _function_changes[0]
        return True

    def unchanged(self):
        return self.namespaces_unchanged() and self.functions_unchanged()

    def put_back(self, graveyard, failed):
        if not self.namespaces_unchanged():
            for namespace in self.namespaces:
                if not namespace.unchanged():
                    namespace.put_back(graveyard, failed)
        if not self.functions_unchanged():
            self.functions.put_back(graveyard)
            self.checked_at = _function_changes[0]


class _CodeIds:
    """The ids of the code objects of a snapshot's functions, kept by group."""

    __slots__ = ("sets",)

    def __init__(self, sets):
        self.sets = sets

    def __contains__(self, code_id):
        return _any(code_id in ids for ids in self.sets)


class _Snapshot:
    """The interpreter as the grader left it, put back after learner code ran.

    Walking every module for its classes and functions is the costly part, so a
    grade's snapshot can be made from the one taken when the worker booted (`base`,
    which the caller has found unchanged): its modules keep their entries, and only
    new modules and those named in `walk` are walked.
    """

    def __init__(self, roots, base=None, walk=(), volatile=()):
        self.graveyard = []
        # What a restore could not put back; a grade with any ends in an error verdict.
        self.failures = []
        self.builtins = _Namespace(builtins.__dict__)
        self.modules_table = _Namespace(_MODULES)
        self.importer_cache = dict(sys.path_importer_cache)
        self.meta_path = list(sys.meta_path)
        self.path = list(sys.path)
        self.path_hooks = list(sys.path_hooks)
        self.recursion_limit = _getrecursionlimit()
        self.gc_callbacks = list(_GC_CALLBACKS)
        seen_classes, seen_functions = set(), set()
        earlier = base.by_name if base is not None else {}
        self.by_name = {}
        for name, module in list(_MODULES.items()):
            if name in ("turtle", "__main__") or not isinstance(module, types.ModuleType):
                continue
            entry = earlier.get(name)
            if entry is None or entry.module is not module or name in walk:
                classes, functions = [], []
                self._collect(name, module.__dict__.values(), classes, functions, seen_classes, seen_functions, 0)
                entry = _ModuleEntry(module, classes, functions)
            self.by_name[name] = entry
        self.module_objects = tuple(entry.module for entry in self.by_name.values())
        self.kinds = tuple(entry.kind for entry in self.by_name.values())
        critical_names = {"builtins", "sys"}
        for name in self.by_name:
            if any(name == r or name.startswith(r + ".") for r in roots):
                critical_names.add(name)
        referenced = set()
        for name in list(critical_names):
            entry = self.by_name.get(name)
            if entry is None:
                continue
            for value in entry.namespace.values:
                if isinstance(value, types.ModuleType):
                    referenced.add(getattr(value, "__name__", None))
                elif isinstance(value, (type, types.FunctionType)):
                    referenced.add(getattr(value, "__module__", None))
        critical_names.update(n for n in referenced if n and n not in _PLUMBING)
        self.critical_names = _tuple(n for n in critical_names if n in self.by_name)
        self._group(base.parts if base is not None else (), volatile)

    def _group(self, earlier, volatile=()):
        """Groups the entries for checking, keeping each group of `earlier` whose entries all stand.

        Modules named `volatile` get a group of their own, so that changing one of them
        (as grading does with the clock's modules and sys) rebuilds a small group only.
        """
        mine = set(_map(id, self.by_name.values()))
        parts, kept = [], set()
        for group in earlier:
            if _all(id(entry) in mine for entry in group.entries):
                parts.append(group)
                kept.update(_map(id, group.entries))
        rest = [(name, entry) for name, entry in self.by_name.items() if id(entry) not in kept]
        for chosen in (True, False):
            entries = [entry for name, entry in rest if (name in volatile) is chosen]
            if entries:
                parts.append(_Group(entries))
        self.parts = _tuple(parts)
        self.critical = _Group(self.by_name[n] for n in self.critical_names)
        self.code_ids = _CodeIds(_tuple(group.code_ids for group in self.parts))

    def unchanged(self):
        """True when every module still holds what this snapshot saved."""
        return _all(_map(_Group.unchanged, self.parts))

    def _collect(self, module_name, values, classes, functions, seen_classes, seen_functions, depth):
        for value in list(values):
            if isinstance(value, type):
                if depth >= 3 or id(value) in seen_classes:
                    continue
                if getattr(value, "__module__", None) != module_name or value.__flags__ & _IMMUTABLE_TYPE:
                    continue
                seen_classes.add(id(value))
                real = value.__dict__
                classes.append(_Namespace(real, value))
                self._collect(
                    module_name, list(real.values()), classes, functions, seen_classes, seen_functions, depth + 1
                )
            else:
                for fn in self._functions_in(value):
                    if id(fn) not in seen_functions:
                        seen_functions.add(id(fn))
                        functions.append(fn)

    @staticmethod
    def _functions_in(value):
        if isinstance(value, types.FunctionType):
            return (value,)
        if isinstance(value, (classmethod, staticmethod)):
            inner = value.__func__
            return (inner,) if isinstance(inner, types.FunctionType) else ()
        if isinstance(value, property):
            return tuple(f for f in (value.fget, value.fset, value.fdel) if isinstance(f, types.FunctionType))
        return ()

    def _failed(self, what, error):
        self.failures.append(f"{what}: {type(error).__name__}: {error}")

    def restore(self, full=True):
        graveyard = self.graveyard
        # The builtins first, with references taken at import: a learner may have rebound
        # the very builtins the checks below would use.
        failed = self._failed
        if not self.builtins.unchanged():
            self.builtins.put_back(graveyard, failed)
        if not self.modules_table.unchanged():
            self.modules_table.put_back(graveyard, failed)
        if not _all(_map(_is, _map(_type, self.module_objects), self.kinds)):
            for module, kind in zip(self.module_objects, self.kinds):
                if type(module) is not kind:
                    try:
                        module.__class__ = kind
                    except Exception as error:
                        failed(f"module {module.__name__}", error)
        for group in self.parts if full else (self.critical,):
            group.put_back(graveyard, failed)
        for live, saved in (
            (sys.meta_path, self.meta_path),
            (sys.path, self.path),
            (sys.path_hooks, self.path_hooks),
            (_GC_CALLBACKS, self.gc_callbacks),
        ):
            if live != saved or any(a is not b for a, b in zip(live, saved)):
                self.graveyard.extend(live)
                live[:] = saved
        if sys.path_importer_cache != self.importer_cache:
            self.graveyard.append(dict(sys.path_importer_cache))
            sys.path_importer_cache.clear()
            sys.path_importer_cache.update(self.importer_cache)
        _settrace(None)
        _setprofile(None)
        if _MON is not None:
            for tool in range(6):
                if tool != _GUARD_TOOL and _MON.get_tool(tool) is not None:
                    try:
                        _MON.set_events(tool, 0)
                        _MON.free_tool_id(tool)
                    except Exception:
                        pass
        if _getrecursionlimit() != self.recursion_limit:
            _setrecursionlimit(self.recursion_limit)

    def adopt(self, namespaces, classes):
        """Takes what these module namespaces and classes hold now as what to put back.

        Entries may be shared with the snapshot this one was made from, so changed
        entries are copied, never altered.
        """
        spaces = set(_map(id, namespaces))
        owners = set(_map(id, classes))

        def renewed(entry):
            mine = id(entry.namespace.live) in spaces
            if not mine and not any(id(c.owner) in owners for c in entry.classes):
                return entry
            copy = _ModuleEntry.__new__(_ModuleEntry)
            copy.module, copy.kind, copy.functions = entry.module, entry.kind, entry.functions
            copy.namespace = _Namespace(entry.namespace.live) if mine else entry.namespace
            copy.classes = _tuple(
                _Namespace(c.owner.__dict__, c.owner) if id(c.owner) in owners else c for c in entry.classes
            )
            return copy

        self.by_name = {name: renewed(entry) for name, entry in self.by_name.items()}
        self._group(self.parts)


class _Refused:
    """Stands in for sys.monitoring while a grader runs."""

    def __getattr__(self, name):
        raise RuntimeError("sys.monitoring is not available in graded code")


class _LearnerGuard:
    """Watches for learner code the grader calls: frees the clock inside, restores on the way out."""

    def __init__(self, snapshot, notify, grader_file, free):
        self.snapshot = snapshot
        self.notify = notify
        self.grader_file = grader_file
        self.cache = {}
        self.free = free
        self.streams = None
        self.on = False

    def is_learner(self, code):
        known = self.cache.get(id(code))
        if known is not None:
            return known
        filename = code.co_filename
        learner = not (
            id(code) in self.snapshot.code_ids or filename == self.grader_file or filename.startswith(_TRUSTED_PREFIXES)
        )
        self.snapshot.graveyard.append(code)
        self.cache[id(code)] = learner
        return learner

    def start(self):
        if _MON is None:
            return
        events = _MON.events
        try:
            _MON.use_tool_id(_GUARD_TOOL, "fenn-clean-room")
        except ValueError:
            _MON.free_tool_id(_GUARD_TOOL)
            _MON.use_tool_id(_GUARD_TOOL, "fenn-clean-room")
        disable = _MON.DISABLE

        def entering(code, offset, *rest):
            if self.is_learner(code):
                self.enter()
                return None
            return disable

        def throwing(code, offset, exception):
            if self.is_learner(code):
                self.enter()

        def leaving(code, offset, value):
            if self.is_learner(code):
                self.leave()
                return None
            return disable

        def unwinding(code, offset, exception):
            if self.is_learner(code):
                self.leave()

        _MON.register_callback(_GUARD_TOOL, events.PY_START, entering)
        _MON.register_callback(_GUARD_TOOL, events.PY_RESUME, entering)
        _MON.register_callback(_GUARD_TOOL, events.PY_THROW, throwing)
        _MON.register_callback(_GUARD_TOOL, events.PY_RETURN, leaving)
        _MON.register_callback(_GUARD_TOOL, events.PY_YIELD, leaving)
        _MON.register_callback(_GUARD_TOOL, events.PY_UNWIND, unwinding)
        _MON.set_events(
            _GUARD_TOOL,
            events.PY_START
            | events.PY_RESUME
            | events.PY_THROW
            | events.PY_RETURN
            | events.PY_YIELD
            | events.PY_UNWIND,
        )
        self.on = True

    def enter(self):
        if self.free[0]:
            return
        self.streams = (sys.stdout, sys.stderr)
        self.free[0] = True
        self.notify(True)

    def leave(self):
        if not self.free[0]:
            return
        frame = _getframe(3)  # above the callback, its wrapper and the ending learner frame
        while frame is not None:
            if self.is_learner(frame.f_code):
                return
            frame = frame.f_back
        try:
            self.snapshot.restore(full=False)
        except Exception as error:
            self.snapshot._failed("restore", error)
        if self.streams is not None:
            sys.stdout, sys.stderr = self.streams
        self.free[0] = False
        self.notify(False)

    def stop(self):
        if self.on and _MON is not None:
            try:
                _MON.set_events(_GUARD_TOOL, 0)
                clear = getattr(_MON, "clear_tool_id", None)
                if clear is not None:
                    clear(_GUARD_TOOL)
                _MON.free_tool_id(_GUARD_TOOL)
            except Exception:
                pass
        self.on = False
        if self.free[0]:
            self.free[0] = False
            self.notify(False)


class _CallStream(_Stream):
    """While the grader runs: keeps what learner code prints, drops what the grader prints."""

    def __init__(self, output, name, free):
        super().__init__(output, name)
        self._free = free

    def _take(self, text):
        if self._free[0]:
            self._output.write(self._name, text)


class _CleanRoom:
    """What every grade of this worker starts from: the interpreter as it booted and the clock rule."""

    def __init__(self):
        import fenn.grade
        import fenn.grade.verdict

        _count_from_now_on()
        self.rule = _ClockRule()
        self.rule.remember_places()
        # The modules grading changes on purpose: the clock's, random's and sys.
        touched = set(_map(id, self.rule.touched()))
        volatile = {
            name
            for name, module in list(_MODULES.items())
            if isinstance(module, types.ModuleType) and id(module.__dict__) in touched
        }
        self.boot = _Snapshot(("fenn",), volatile=volatile | {"sys", "random"})
        self.clean = True  # nothing has run since the boot snapshot was taken or put back

    def reset(self):
        """Puts the interpreter back as it booted, whatever an earlier grade left behind."""
        if self.clean:
            return
        _state["grading"] = None
        # Objects an earlier grade displaced die here, before the restore, so that
        # whatever their finalizers change is put back as well.
        self.boot.graveyard = []
        self.boot.failures = []
        _gc_collect()
        self.boot.restore(True)
        self.clean = True


def grade_prepare(grader_file, grader_source, function, seed=0):
    import fenn.grade

    room = _state["clean_room"]
    if room is None:
        room = _state["clean_room"] = _CleanRoom()
    room.reset()
    room.clean = False
    rule = room.rule
    module = types.ModuleType("__grader__")
    module.__file__ = grader_file
    _cache_source(grader_file, grader_source)
    random.seed(seed)
    saved = (sys.stdout, sys.stderr)
    sys.stdout = sys.stderr = _Discard()
    rule.install()
    rule.free[0] = False
    try:
        exec(compile(grader_source, grader_file, "exec", dont_inherit=True), module.__dict__)
    except Exception:
        return _json(_crash(f"The grader {grader_file} could not be loaded:\n" + traceback.format_exc().rstrip("\n")))
    finally:
        rule.free[0] = True
        rule.uninstall()
        sys.stdout, sys.stderr = saved
    grader = module.__dict__.get(function)
    if grader is None or not callable(grader):
        return _json(
            _crash(
                f"The grader {grader_file} has no function {function!r}: define def "
                f"{function}(sub, seed): ... or fix the :grader: option."
            )
        )
    _MODULES["__grader__"] = module
    # A grader that changed nothing of the library while loading (the usual case) lets
    # the grade's snapshot reuse the boot walk; one that did is walked afresh.
    base = room.boot if room.boot.unchanged() else None
    if _MON is not None:
        sys.monitoring = _Refused()
    grade = fenn.grade
    snapshot = _Snapshot(("fenn", "__grader__"), base=base, walk=("sys",))
    # What an earlier grade left that could not be put back spoils this one too.
    snapshot.failures.extend(room.boot.failures)
    _state["grading"] = {
        "grader": grader,
        "file": grader_file,
        "run_grader": grade.run_grader,
        "Submission": grade.Submission,
        "json_safe": grade.json_safe,
        "rule": rule,
        "snapshot": snapshot,
        "ran": False,
    }
    return ""


def _drain_finalizers():
    for _ in range(10):
        if _gc_collect() == 0:
            break
    _gc_disable()


def grade_run(source, seed):
    grading = _state["grading"]
    main = types.ModuleType("__main__")
    _MODULES["__main__"] = main
    random.seed(seed)
    announced = _restart_recorder()
    _take_charts()
    output = _Output(_state["output_bytes"], sink=_state["sink"])
    outcome = _run(
        source,
        "<submission>",
        main.__dict__,
        output,
        before_restore=_drain_finalizers,
        after=lambda: grading["snapshot"].restore(True),
    )
    trace = _trace_and_charts(outcome, announced)
    used = _utf8_size(outcome["stdout"]) + _utf8_size(outcome["stderr"])
    budget = 0 if output.truncated else max(_state["output_bytes"] - used, 0)
    grading.update(
        ran=True, source=source, namespace=main.__dict__, stdout=outcome["stdout"], budget=budget, trace=trace
    )
    return _json(outcome)


def _from_submission(tb):
    while tb is not None:
        if tb.tb_frame.f_code.co_filename == "<submission>":
            return True
        tb = tb.tb_next
    return False


def _clean_verdict(verdict, json_safe):
    if type(verdict) is not dict:
        return _crash("The grader's verdict could not be read.")
    get = dict.get
    out = {}
    for key in ("part", "status", "code", "message"):
        value = get(verdict, key, _MISSING)
        if value is _MISSING and key in ("code", "message"):
            continue
        if type(value) is not str:
            return _crash(f"The grader's verdict has no valid {key!r}.")
        out[key] = value
    if out["status"] not in ("pass", "fail", "error", "grader-error"):
        return _crash(f"The grader's verdict has an unknown status {out['status']!r}.")
    for key in ("observed", "expected"):
        value = get(verdict, key, _MISSING)
        if value is not _MISSING:
            try:
                out[key] = _loads(_dumps(json_safe(value), allow_nan=False))
            except Exception:
                return _crash("The grader's verdict could not be read.")
    order = ("part", "status", "code", "observed", "expected", "message")
    return {k: out[k] for k in order if k in out}


def _restore_failed(snapshot):
    # The grader would judge an interpreter the submission changed for good: no verdict is honest.
    return {
        "part": "code",
        "status": "error",
        "message": "The code changed the checker's own objects in a way that could not be undone, "
        "so it could not be checked: " + "; ".join(list(dict.fromkeys(snapshot.failures))[:3]),
    }


def grade_finish(seed, notify=None, vars_json="{}"):
    grading = _state["grading"]
    snapshot = grading["snapshot"]
    rule = grading["rule"]
    snapshot.restore(True)
    if snapshot.failures:
        return _json({"verdict": _restore_failed(snapshot)})
    budget = grading["budget"] if grading["ran"] else _state["output_bytes"]
    calls = _Output(budget, calls=True, sink=_state["sink"], marker_limit=_state["output_bytes"])
    host_notify = notify if notify is not None else (lambda inside: None)

    def guard_notify(inside):
        if not inside:
            calls.send()
        host_notify(bool(inside))

    free = rule.free
    guard = _LearnerGuard(snapshot, guard_notify, grading["file"], free)
    sys.stdout = _CallStream(calls, "stdout", free)
    sys.stderr = _CallStream(calls, "stderr", free)
    # The grader's streams and the clock stubs are what restores keep while it runs.
    rule.block(snapshot, also=(sys.__dict__,))
    grader = grading["grader"]

    def graded(sub, seed):
        try:
            return grader(sub, seed)
        except _LearnerRaised:
            raise
        except BaseException as error:
            if _from_submission(error.__traceback__):
                raise _LearnerRaised(error) from None
            raise
        finally:
            # What runs next is the library's own verdict handling, which uses only the
            # modules every learner call already restores; the whole interpreter is put
            # back once grading has ended.
            snapshot.restore(False)

    free[0] = False
    try:
        sub = grading["Submission"](
            grading.get("source", ""),
            grading.get("namespace"),
            stdout=grading.get("stdout", ""),
            trace=_export_trace,
            vars=_loads(vars_json or "{}"),
        )
        guard.start()
        verdict = grading["run_grader"](graded, sub, seed)
    except _LearnerRaised as raised:
        verdict = {
            "part": "code",
            "status": "error",
            "message": _describe(raised.original, "<submission>")["traceback"],
        }
    except BaseException as error:
        verdict = _crash(f"The grader stopped with {type(error).__name__}: {error}")
    finally:
        guard.stop()
        free[0] = True
        sys.stdout, sys.stderr = _REAL_STDOUT, _REAL_STDERR
    snapshot.restore(True)
    sys.stdout, sys.stderr = _REAL_STDOUT, _REAL_STDERR
    if snapshot.failures:
        verdict = _restore_failed(snapshot)
    result = {"verdict": _clean_verdict(verdict, grading["json_safe"])}
    own = grading.get("trace") or {"events": [], "truncated": False}
    trace = _export_trace()
    if _len(trace["events"]) > _len(own["events"]) or (trace["truncated"] and not own["truncated"]):
        result["trace"] = trace
    calls.send()
    if calls.text("stdout") or calls.text("stderr") or calls.truncated:
        result["calls"] = {
            "stdout": calls.text("stdout"),
            "stderr": calls.text("stderr"),
            "outputTruncated": calls.truncated,
        }
    return _json(result)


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
