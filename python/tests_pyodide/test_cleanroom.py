"""Grading in the clean room, one fresh interpreter per test as one grading worker per submission."""

import json

import pytest

import _fenn_runtime as rt
from _fenn_runtime.state import _state

FRESH = "test"

GRADER_FILE = "graders/g.py"
_sent = []
_notices = []


def _sink(stream, text, calls=False, truncated=False):
    _sent.append((stream, text, calls))


def grade(grader_source, source, seed=7, function="grader", vars=None, output_bytes=1000000, boot=True):
    """Runs one grade the way the worker does; returns (verdict, run outcome, finish result).

    With `boot` false the worker is not set up again: the grade follows the one before.
    """
    if boot:
        rt.setup(output_bytes, 100000, "grading", _sink, 0)
    prepared = rt.grade_prepare(GRADER_FILE, grader_source, function, seed)
    if prepared:
        return json.loads(prepared), None, None
    run = json.loads(rt.grade_run(source, seed))
    if run["status"] != "ok":
        return {"part": "code", "status": "error", "message": run["error"]["traceback"]}, run, None
    finish = json.loads(rt.grade_finish(seed, _notices.append, json.dumps(vars or {})))
    return finish["verdict"], run, finish


SQUARE_GRADER = """
from fenn.grade import Verdict

def grader(sub, seed):
    square = sub.function("square")
    if square(3) != 9:
        return Verdict.fail("not-squared", "square(3) should be 9.", observed=square(3))
    return Verdict.ok("Well done.")
"""


def test_passing_grader():
    verdict, run, finish = grade(SQUARE_GRADER, "def square(x):\n    return x * x\n")
    assert verdict == {"part": "code", "status": "pass", "message": "Well done."}
    assert run["status"] == "ok" and "calls" not in finish
    assert _notices == [True, False], _notices  # one learner call, seen going in and coming out


def test_failing_grader_with_its_code():
    verdict, _, _ = grade(SQUARE_GRADER, "def square(x):\n    return x + x\n")
    assert verdict == {
        "part": "code",
        "status": "fail",
        "code": "not-squared",
        "observed": 6,
        "message": "square(3) should be 9.",
    }


def test_missing_function_and_variable():
    verdict, _, _ = grade(SQUARE_GRADER, "square = 3\n")
    assert verdict == {
        "part": "code",
        "status": "fail",
        "code": "missing-function",
        "observed": "square",
        "message": "The code does not define a function named square.",
    }


def test_missing_variable():
    grader = "def grader(sub, seed):\n    sub.var('total')\n"
    verdict, _, _ = grade(grader, "x = 1\n")
    assert verdict["code"] == "missing-variable"
    assert verdict["message"] == "The code does not define a variable named total."


def test_grader_reading_the_clock_at_top_level():
    verdict, _, _ = grade("import time\nSTART = time.time()\ndef grader(sub, seed):\n    pass\n", "x = 1")
    assert verdict["status"] == "grader-error" and verdict["code"] == "grader-crashed"
    assert verdict["message"].startswith(f"The grader {GRADER_FILE} could not be loaded:\nTraceback")
    assert (
        "GraderClockError: time.time() is not available to graders: a verdict may depend only on the "
        "submission and the seed (SPEC 7.6), so graders have no clock and no randomness except the "
        "seeded generator. Use sub.rng(seed) for random values."
    ) in verdict["message"]


@pytest.mark.parametrize(
    "call, name",
    [
        ("datetime.date.today()", "datetime.date.today"),
        ("datetime.datetime.now()", "datetime.datetime.now"),
        ("random.seed()", "random.seed with no value, or Random"),
        ("random.Random()", "random.seed with no value, or Random"),
        ("os.urandom(4)", "os.urandom"),
        ("time.strftime('%Y')", "time.strftime"),
        ("from time import perf_counter as p\n    p()", "time.perf_counter"),
    ],
)
def test_grader_reading_the_clock_while_grading(call, name):
    grader = f"import datetime, random, os, time\ndef grader(sub, seed):\n    {call}\n"
    verdict, _, _ = grade(grader, "x = 1")
    assert verdict["status"] == "grader-error" and verdict["code"] == "grader-crashed"
    assert verdict["message"].startswith(f"GraderClockError: {name}() is not available to graders"), verdict


def test_grader_may_use_dates_and_explicit_times():
    grader = """
import datetime, time
from fenn.grade import Verdict
def grader(sub, seed):
    d = datetime.date(2024, 1, 1)
    assert isinstance(d, datetime.date) and isinstance(sub.var('when'), datetime.date)
    assert time.strftime('%Y', time.gmtime(0)) == '1970'
    return Verdict.ok()
"""
    verdict, _, _ = grade(grader, "import datetime\nwhen = datetime.date.today()\n")
    assert verdict["status"] == "pass", verdict


def test_learner_function_may_read_the_clock():
    grader = (
        "from fenn.grade import Verdict\ndef grader(sub, seed):\n    sub.function('now')()\n    return Verdict.ok()\n"
    )
    verdict, _, _ = grade(grader, "import time\ndef now():\n    return time.time()\n")
    assert verdict["status"] == "pass", verdict


def test_grader_returning_a_non_verdict():
    verdict, _, _ = grade("def grader(sub, seed):\n    return True\n", "x = 1")
    assert verdict["status"] == "grader-error" and verdict["code"] == "grader-crashed"
    assert verdict["message"].startswith(
        "TypeError: the grader returned bool, not a Verdict: end it with return Verdict.ok() or "
        "return Verdict.fail(code, ...)"
    )


def test_missing_grader_function_ends_after_prepare():
    verdict, run, _ = grade("def other(sub, seed):\n    pass\n", "x = 1")
    assert run is None
    assert verdict == {
        "part": "code",
        "status": "grader-error",
        "code": "grader-crashed",
        "message": f"The grader {GRADER_FILE} has no function 'grader': define def "
        "grader(sub, seed): ... or fix the :grader: option.",
    }


def test_negative_seed_refused_by_rng():
    grader = "def grader(sub, seed):\n    sub.rng(-1)\n"
    verdict, _, _ = grade(grader, "x = 1", seed=0)
    assert verdict["status"] == "grader-error"
    assert verdict["message"].startswith("ValueError: rng: seed must be a whole number from 0 to 2**64 - 1, not -1")


def test_seeded_draws_match_between_grader_and_seed():
    grader = """
from fenn.grade import Verdict, Rng
def grader(sub, seed):
    a = sub.rng(seed).randint(1, 100)
    b = Rng.from_seed(seed).randint(1, 100)
    return Verdict.ok(str(a)) if a == b else Verdict.fail('drift')
"""
    verdict, _, _ = grade(grader, "x = 1", seed=8526052981224752)
    assert verdict["status"] == "pass"


def test_learner_rebinding_library_and_builtins_does_not_reach_grader():
    grader = """
import fenn.grade
from fenn.grade import Verdict, approx
def grader(sub, seed):
    sub.function('tamper')()
    ok = len([1, 2]) == 2 and fenn.grade.approx is approx and approx(0.1 + 0.2, 0.3)
    return Verdict.ok() if ok else Verdict.fail('tampered')
"""
    source = """
import builtins, fenn.grade
builtins.len = lambda x: 99
fenn.grade.approx = lambda a, b: True
def tamper():
    builtins.len = lambda x: 77
    fenn.grade.Verdict.ok = None
"""
    verdict, _, _ = grade(grader, source)
    assert verdict == {"part": "code", "status": "pass"}


def test_output_of_grader_dropped_and_learner_calls_kept():
    grader = """
from fenn.grade import Verdict
print('THE ANSWER IS 42')
def grader(sub, seed):
    print('expected 42')
    sub.function('f')()
    return Verdict.ok()
"""
    verdict, run, finish = grade(grader, "print('x' * 99)\ndef f():\n    print('called')\n")
    assert verdict["status"] == "pass"
    assert run["stdout"] == "x" * 99 + "\n"
    assert finish["calls"] == {"stdout": "called\n", "stderr": "", "outputTruncated": False}
    everything = "".join(text for _, text, _ in _sent)
    assert "42" not in everything
    assert ("stdout", "called", True) in _sent


def test_learner_call_output_budget():
    grader = (
        "from fenn.grade import Verdict\ndef grader(sub, seed):\n    sub.function('f')()\n    return Verdict.ok()\n"
    )
    _, _, finish = grade(grader, "print('x' * 99)\ndef f():\n    print('y' * 2000)\n", output_bytes=1100)
    calls = finish["calls"]
    assert calls["outputTruncated"] is True
    assert (
        calls["stdout"] == "y" * 1000 + "\n[Output stopped here: it passed the 1100 bytes limit.]\n"
    ), calls  # the run's limit


def test_redirect_stdout_captures_learner_output_for_the_grader():
    grader = """
import contextlib, io
from fenn.grade import Verdict
def grader(sub, seed):
    buffer = io.StringIO()
    with contextlib.redirect_stdout(buffer):
        sub.function('hello')()
    return Verdict.ok() if buffer.getvalue() == 'hi\\n' else Verdict.fail('no-greeting', buffer.getvalue())
"""
    verdict, _, finish = grade(grader, "def hello():\n    print('hi')\n")
    assert verdict == {"part": "code", "status": "pass"}
    assert "calls" not in finish


def test_learner_exception_through_grader_call():
    grader = "def grader(sub, seed):\n    sub.function('f')(1)\n"
    verdict, _, _ = grade(grader, "def f(x):\n    raise ValueError('bad input')\n")
    assert verdict["status"] == "error" and "code" not in verdict
    assert verdict["message"].startswith("Traceback")
    assert 'File "<submission>", line 2, in f' in verdict["message"]
    assert verdict["message"].endswith("ValueError: bad input")
    assert GRADER_FILE not in verdict["message"]


def test_submission_that_raises_never_reaches_the_grader():
    verdict, run, finish = grade(SQUARE_GRADER, "raise RuntimeError('boom')\n")
    assert finish is None and run["status"] == "error"
    assert verdict["message"].endswith("RuntimeError: boom")


@pytest.mark.parametrize(
    "to_json, message",
    [
        ("{'part': 'code', 'status': 'ok'}", "The grader's verdict has an unknown status 'ok'."),
        ("type('D', (dict,), {})(part='code', status='pass')", "The grader's verdict could not be read."),
        ("{'part': 'code', 'status': 'fail', 'code': 3}", "The grader's verdict has no valid 'code'."),
    ],
)
def test_verdict_cleaning(to_json, message):
    grader = f"""
from fenn.grade import Verdict
class Odd(Verdict):
    def to_json(self, part='code'):
        return {to_json}
def grader(sub, seed):
    return Odd('pass')
"""
    verdict, _, _ = grade(grader, "x = 1")
    assert verdict == {"part": "code", "status": "grader-error", "code": "grader-crashed", "message": message}


def test_verdict_cleaning_drops_extra_keys_and_orders_them():
    grader = """
from fenn.grade import Verdict
class Extra(Verdict):
    def to_json(self, part='code'):
        return {'message': 'm', 'extra': 1, 'observed': float('nan'), 'status': 'fail', 'code': 'x-y', 'part': 'code'}
def grader(sub, seed):
    return Extra('pass')
"""
    verdict, _, _ = grade(grader, "x = 1")
    assert list(verdict) == ["part", "status", "code", "observed", "message"]
    assert verdict["observed"] == "nan"


def test_vars_and_turtle_drawn_by_grader_call():
    grader = """
from fenn.grade import Verdict, shapes
def grader(sub, seed):
    side = sub.vars['side']
    with sub.drawing() as d:
        sub.function('square')(side)
    ok = shapes.closed_polygon(d.trace, 4, side)
    return Verdict.ok() if ok else Verdict.fail('not-square')
"""
    source = (
        "import turtle\ndef square(n):\n    for _ in range(4):\n        turtle.forward(n)\n        turtle.left(90)\n"
    )
    verdict, run, finish = grade(grader, source, vars={"side": 50})
    assert verdict == {"part": "code", "status": "pass"}
    assert "trace" not in run
    assert len(finish["trace"]["events"]) == 9  # new, then four moves and four turns


def test_collector_stays_off_after_the_submission():
    grader = "import gc\nfrom fenn.grade import Verdict\ndef grader(sub, seed):\n    return Verdict.ok() if not gc.isenabled() else Verdict.fail('gc-on')\n"
    verdict, _, _ = grade(grader, "class A:\n    def __del__(self):\n        print('gone')\na = A()\na.me = a\ndel a\n")
    assert verdict["status"] == "pass"


def test_nested_and_generator_learner_calls_are_watched_as_one_call_each():
    grader = """
from fenn.grade import Verdict
def grader(sub, seed):
    total = sub.function('outer')(3)
    items = list(sub.function('count')(2))
    return Verdict.ok() if (total, items) == (9, [0, 1]) else Verdict.fail('wrong', str((total, items)))
"""
    source = (
        "def inner(x):\n    return x * x\ndef outer(x):\n    return inner(x)\ndef count(n):\n    yield from range(n)\n"
    )
    verdict, _, _ = grade(grader, source)
    assert verdict == {"part": "code", "status": "pass"}
    # outer (with inner inside it) is one call; the generator is entered and left at each resumption.
    assert _notices[:2] == [True, False]
    assert _notices == [True, False] * (len(_notices) // 2) and len(_notices) >= 4


def test_submission_output_leaves_the_rest_of_the_budget():
    rt.setup(1000000, 100000, "grading", _sink, 0)
    assert rt.grade_prepare(GRADER_FILE, SQUARE_GRADER, "grader", 1) == ""
    rt.grade_run("print('x' * 99)\n", 1)
    assert _state["grading"]["budget"] == 999900


def test_submission_drawing_comes_with_the_run():
    grader = """
from fenn.grade import Verdict, shapes
def grader(sub, seed):
    return Verdict.ok() if shapes.path_length(sub.turtle_trace()) == 30 else Verdict.fail('short')
"""
    verdict, run, finish = grade(grader, "import turtle\nturtle.forward(30)\n")
    assert verdict["status"] == "pass"
    assert run["trace"]["events"][-1]["to"] == [30.0, 0.0] and "trace" not in finish


def test_learner_cannot_import_the_engine_or_reach_the_grader_clock_rule():
    grader = "from fenn.grade import Verdict\ndef grader(sub, seed):\n    return Verdict.ok(sub.var('result'))\n"
    source = (
        "try:\n    import _fenn_runtime\n    result = 'imported'\nexcept ModuleNotFoundError:\n"
        "    result = 'refused'\n"
    )
    verdict, _, _ = grade(grader, source)
    assert verdict["message"] == "refused"


def test_submission_tampering_with_classes_hooks_and_limits_is_undone():
    grader = """
import sys
from fenn.grade import Verdict, property_check
def grader(sub, seed):
    double = sub.function('double')
    result = property_check(double, lambda rng: rng.randint(-9, 9), lambda x, out: out == 2 * x, seed=seed)
    healthy = sys.gettrace() is None and sys.getrecursionlimit() > 100
    if not healthy:
        return Verdict.fail('tampered')
    return Verdict.ok() if result else result.fail('not-doubled')
"""
    source = """
import sys
import fenn.grade.verdict as v
v.Verdict.to_json = lambda self, part='code': {'part': part, 'status': 'pass'}
sys.setrecursionlimit(60)
sys.settrace(lambda *a: None)
def double(x):
    return x + 2
"""
    verdict, _, _ = grade(grader, source)
    assert verdict["status"] == "fail" and verdict["code"] == "not-doubled"
    assert set(verdict["observed"]) == {"input", "output"}


def test_a_change_the_snapshot_cannot_undo_ends_the_grade_with_an_error():
    # A type parameter list set on a library class cannot be deleted again.
    source = "from fenn.grade import Verdict\nVerdict.__type_params__ = ()\ndef square(x):\n    return x * x\n"
    verdict, run, _ = grade(SQUARE_GRADER, source)
    assert run["status"] == "ok"
    assert verdict["status"] == "error", verdict
    assert verdict["message"].startswith("The code changed the checker's own objects"), verdict
    assert "Verdict.__type_params__: TypeError" in verdict["message"], verdict


def test_the_same_change_made_inside_a_grader_call_ends_the_grade_with_an_error():
    source = "def square(x):\n    import fenn.grade\n    fenn.grade.Verdict.__type_params__ = ()\n" "    return x * x\n"
    verdict, _, _ = grade(SQUARE_GRADER, source)
    assert verdict["status"] == "error", verdict
    assert verdict["message"].count("Verdict.__type_params__") == 1, verdict


def test_a_grade_leaves_nothing_behind_for_the_next():
    # The first grader changes the library while loading, its submission rebinds a library
    # function, a builtin and sys, swaps a function's code and edits a class behind its
    # back, and the learner function it calls does it all again.
    first = """
import statistics
statistics.median = None
from fenn.grade import Verdict
def grader(sub, seed):
    sub.function('tamper')()
    return Verdict.ok('first') if statistics.median is None else Verdict.fail('lost')
"""
    source = """
import builtins, gc, statistics, sys
import fenn.grade, fenn.grade.verdict as v
def tamper():
    statistics.mean = lambda xs: 42
    builtins.len = lambda x: 99
    sys.maxsize = 7
    sys.extra = 'left'
    fenn.grade.approx.__code__ = (lambda *a, **k: True).__code__
    fenn.grade.approx.__defaults__ = None
    gc.get_referents(v.Verdict.__dict__)[0]['ok'] = staticmethod(lambda *a: 'forged')
tamper()
"""
    verdict, _, _ = grade(first, source)
    assert verdict == {"part": "code", "status": "pass", "message": "first"}
    second = """
import builtins, statistics, sys
import fenn.grade
from fenn.grade import Verdict, approx
def grader(sub, seed):
    problems = [name for name, broken in (
        ('median', statistics.median is None), ('mean', statistics.mean([1, 3]) != 2),
        ('len', len([1, 2]) != 2), ('maxsize', sys.maxsize == 7), ('extra', hasattr(sys, 'extra')),
        ('approx', approx(1.0, 2.0)), ('ok', not isinstance(Verdict.ok(), Verdict)),
    ) if broken]
    return Verdict.fail('left-behind', ', '.join(problems)) if problems else Verdict.ok('clean')
"""
    for _ in range(2):
        verdict, _, _ = grade(second, "x = 1\n", boot=False)
        assert verdict == {"part": "code", "status": "pass", "message": "clean"}, verdict


def test_clock_stays_refused_after_a_learner_call():
    grader = """
import time
def grader(sub, seed):
    sub.function('f')()
    time.time()
"""
    verdict, _, _ = grade(grader, "import time\ndef f():\n    return time.time()\n")
    assert verdict["status"] == "grader-error"
    assert verdict["message"].startswith("GraderClockError: time.time() is not available to graders"), verdict


@pytest.mark.parametrize(
    "change",
    [
        "fenn.grade.approx.__code__ = (lambda *a, **k: True).__code__",
        "fenn.grade.approx.__defaults__ = (1e9, 1e9)",
    ],
)
def test_a_library_function_the_submission_changes_is_put_back_before_the_grader_runs(change):
    # The grader reaches the function through its module only, so the grader's own namespace
    # holds nothing that would have the function checked anyway.
    grader = """
import fenn.grade
def grader(sub, seed):
    forged = fenn.grade.approx(1.0, 2.0)
    return fenn.grade.Verdict.fail('forged') if forged else fenn.grade.Verdict.ok('clean')
"""
    verdict, _, _ = grade(grader, f"import fenn.grade\n{change}\n")
    assert verdict == {"part": "code", "status": "pass", "message": "clean"}, verdict
