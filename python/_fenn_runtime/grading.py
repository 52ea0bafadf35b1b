"""Grading in the clean room: loading the grader, running the submission, and calling the grader
with the snapshot put back after every learner call.
"""

import random
import sys
import traceback
import types

from .clock_rule import _ClockRule
from .learner_guard import _CallStream, _LearnerGuard, _Refused
from .output import _Discard, _Output, _utf8_size
from .refs import (
    _MISSING,
    _MODULES,
    _MON,
    _REAL_STDERR,
    _REAL_STDOUT,
    _dumps,
    _gc_collect,
    _gc_disable,
    _json,
    _len,
    _loads,
    _map,
)
from .running import _cache_source, _describe, _run
from .snapshot import _Snapshot, _count_from_now_on
from .state import _state
from .trace import _export_trace, _restart_recorder, _take_charts, _trace_and_charts


class _LearnerRaised(BaseException):
    """Carries an exception raised by learner code the grader called, past run_grader."""

    def __init__(self, original):
        super().__init__(original)
        self.original = original


def _crash(message):
    return {"part": "code", "status": "grader-error", "code": "grader-crashed", "message": message}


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
