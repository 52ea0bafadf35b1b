import pytest

from fenn.grade import (
    USES_VOCABULARY,
    Drawing,
    MissingFunction,
    MissingVariable,
    NeedsCapability,
    Rng,
    Submission,
    TurtleTrace,
    Verdict,
    GradeFailure,
    run_grader,
)


@pytest.mark.parametrize(
    "source, constructs, expected",
    [
        ("[x for x in xs]", ("for", "while"), True),
        ("# for while\nx = 'for i in range(3)'", ("for", "while"), False),
        ("[x for x in xs if x]", ("if",), True),
        ("y = a if b else c", ("if",), True),
        ("while True:\n    break", ("while", "break"), True),
        ("for i in r:\n    continue", ("continue",), True),
        ("{k: v for k, v in d}", ("comprehension",), True),
        ("(x for x in y)", ("loop",), True),
        ("async def f():\n    async for x in y:\n        pass", ("for",), True),
        ("async def f():\n    async with a:\n        pass", ("with",), True),
        ("def f():\n    yield from g()", ("yield",), True),
        ("def f():\n    return 1", ("return",), True),
        ("f = lambda: 1", ("lambda",), True),
        ("class A:\n    pass", ("class",), True),
        ("try:\n    pass\nexcept* E:\n    pass", ("try",), True),
        ("match x:\n    case 1:\n        pass", ("match",), True),
        ("x = 1", ("loop", "if", "def", "recursion"), False),
        ("import os.path", ("import:os",), True),
        ("from os import path", ("import:os.path",), True),
        ("from os import path", ("import:os",), True),
        ("import osmosis", ("import:os",), False),
        ("from . import os", ("import:os",), False),
        ("from math import *", ("import:math",), True),
        ("t.forward(10)", ("call:forward",), True),
        ("forward(10)", ("call:forward",), True),
        ("forward(10)", ("call:t.forward",), False),
        ("t.forward(10)", ("call:t.forward",), True),
        ("get()[0].forward(1)", ("call:forward",), True),
        ("print('forward(1)')", ("call:forward",), False),
    ],
)
def test_uses(source, constructs, expected):
    assert Submission(source).uses(*constructs) is expected


@pytest.mark.parametrize(
    "source, expected",
    [
        ("def f(n):\n    return f(n - 1)", True),
        ("f = lambda n: f(n - 1)", True),
        ("f: object = lambda n: f(n - 1)", True),
        ("g = lambda f: f(1)", False),
        ("class T:\n    def walk(self):\n        self.walk()", True),
        ("class T:\n    def walk(self):\n        self.left.walk()", True),
        ("class T:\n    def walk(self):\n        for c in self.kids:\n            c.walk()", True),
        ("class T:\n    def walk(self):\n        [c.walk() for c in self.kids]", True),
        ("class T:\n    def walk(self):\n        other.walk()", False),
        ("class T:\n    @staticmethod\n    def walk(x):\n        x.walk()", False),
        ("def f(n):\n    def g():\n        f(n - 1)\n    g()", True),
        ("def f(n):\n    def g():\n        f(n - 1)\n    return 1", False),
        ("def f(n):\n    f = print\n    f(n)", False),
        ("def f(n):\n    global f\n    f = g\n    f(n)", True),
        ("def f(n):\n    import f\n    f(n)", False),
        ("def even(n):\n    return odd(n - 1)\ndef odd(n):\n    return even(n - 1)", False),
        ("def f(n):\n    g = f\n    g(n)", False),
    ],
)
def test_uses_recursion(source, expected):
    assert Submission(source).uses("recursion") is expected


@pytest.mark.parametrize(
    "constructs, error, text",
    [
        ((), ValueError, "uses() needs at least one construct, such as uses('for', 'while')"),
        ((3,), TypeError, "uses(): construct names are strings, not int"),
        (
            ("loops",),
            ValueError,
            "uses(): unknown construct 'loops'; known constructs are " + ", ".join(USES_VOCABULARY),
        ),
        (("import:",), ValueError, None),
        (("call:a..b",), ValueError, None),
        (("import:1x",), ValueError, None),
    ],
)
def test_uses_refusals(constructs, error, text):
    with pytest.raises(error) as info:
        Submission("x = 1").uses(*constructs)
    if text is not None:
        assert str(info.value) == text


def test_uses_syntax_error():
    with pytest.raises(SyntaxError):
        Submission("def (").uses("def")


def test_function_and_var():
    sub = Submission("...", {"f": len, "three": 3, "nothing": None})
    assert sub.function("f") is len
    for name in ("three", "nothing", "absent"):
        with pytest.raises(MissingFunction) as info:
            sub.function(name)
        assert info.value.code == "missing-function" and info.value.name == name
    assert sub.var("nothing") is None and sub.var("three") == 3
    with pytest.raises(MissingVariable) as info:
        sub.var("absent")
    assert str(info.value) == "The code does not define a variable named absent."


def test_vars_are_a_read_only_copy():
    given = {"n": [1, 2]}
    sub = Submission("", vars=given)
    assert sub.vars["n"] == [1, 2]
    sub.vars["n"].append(3)
    assert given["n"] == [1, 2]
    with pytest.raises(TypeError):
        sub.vars["m"] = 1
    assert dict(Submission("").vars) == {}


MOVE = {"op": "move", "t": 0, "from": [0, 0], "to": [10, 0], "pen": True, "color": "black", "width": 1}


def test_turtle_trace_fixed_and_live():
    assert Submission("").turtle_trace() == TurtleTrace()
    fixed = Submission("", trace={"events": [MOVE, MOVE], "truncated": True})
    assert len(fixed.turtle_trace().events) == 2 and fixed.turtle_trace() is fixed.turtle_trace()
    since = fixed.turtle_trace(since=1)
    assert len(since.events) == 1 and since.truncated
    assert fixed.turtle_trace(since=5).events == ()
    for bad in (True, -1, 1.0, "1"):
        with pytest.raises(ValueError) as info:
            fixed.turtle_trace(since=bad)
        assert str(info.value) == f"turtle_trace(since=...) takes a mark from trace_mark(), not {bad!r}"
    live_events = [MOVE]
    live = Submission("", trace=lambda: {"events": list(live_events), "truncated": False})
    assert live.trace_mark() == 1
    with live.drawing() as drawing:
        assert isinstance(drawing, Drawing) and drawing.trace == TurtleTrace()
        live_events.append(MOVE)
        live_events.append(MOVE)
    assert len(drawing.trace.events) == 2
    with pytest.raises(KeyError):
        with live.drawing() as failed:
            live_events.append(MOVE)
            raise KeyError("x")
    assert len(failed.trace.events) == 1


def test_figure_and_rng():
    with pytest.raises(NeedsCapability):
        Submission("").figure()
    a, b = Submission("").rng(12), Rng.from_seed(12)
    assert [a.u32() for _ in range(5)] == [b.u32() for _ in range(5)]
    with pytest.raises(ValueError, match="rng: seed must be a whole number"):
        Submission("").rng(-1)


def _grader_returning(value):
    def grader(sub, seed):
        return value

    return grader


def test_run_grader_outcomes():
    sub = Submission("x = 1", {"x": 1})
    assert run_grader(_grader_returning(Verdict.ok()), sub, 0) == {"part": "code", "status": "pass"}
    assert run_grader(_grader_returning(Verdict.fail("no-x")), sub, 0, part="p") == {
        "part": "p",
        "status": "fail",
        "code": "no-x",
    }
    crashed = run_grader(_grader_returning(True), sub, 0)
    assert crashed["status"] == "grader-error" and crashed["code"] == "grader-crashed"
    assert crashed["message"].startswith("TypeError: the grader returned bool, not a Verdict")
    assert (
        '  File "' in crashed["message"] and ", line " in crashed["message"] and ", in run_grader" in crashed["message"]
    )
    assert run_grader(_grader_returning({"part": "code", "status": "pass"}), sub, 0)["status"] == "grader-error"

    def raises_failure(sub, seed):
        raise GradeFailure("own-code", "Mine.")

    assert run_grader(raises_failure, sub, 0) == {
        "part": "code",
        "status": "fail",
        "code": "own-code",
        "message": "Mine.",
    }

    def missing(sub, seed):
        sub.function("f")

    assert run_grader(missing, sub, 0)["code"] == "missing-function"

    def stopped(sub, seed):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        run_grader(stopped, sub, 0)


def test_package_surface():
    import fenn
    import fenn.grade as grade

    assert fenn.__all__ == ["chart"]
    assert grade.__all__[:3] == ["Verdict", "Submission", "shapes"]
    for name in grade.__all__:
        assert hasattr(grade, name), name
