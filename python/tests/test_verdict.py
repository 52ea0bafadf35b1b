import math
import re
from pathlib import Path

import pytest

from fenn.grade import (
    RESERVED_CODES,
    GradeFailure,
    MissingFunction,
    MissingVariable,
    NeedsCapability,
    Verdict,
    check_code,
    json_safe,
)
from fenn.grade.verdict import AUTHOR_SIDE_CODES, BUILTIN_MISTAKE_CODES, VALIDATION_CODES


def test_reserved_code_lists():
    assert VALIDATION_CODES == (
        "syntax",
        "unknown-variable",
        "missing-units",
        "wrong-units",
        "missing-function",
        "missing-variable",
    )
    assert BUILTIN_MISTAKE_CODES == ("sign", "magnitude", "precision", "swapped-components", "wrong-value")
    assert AUTHOR_SIDE_CODES == ("sampling-failed", "grader-crashed")
    assert len(RESERVED_CODES) == 13 and "transposed" not in RESERVED_CODES


@pytest.mark.parametrize(
    "code, problem",
    [
        ("no-loop", None),
        ("off-by-1", None),
        ("a", None),
        ("No-loop", "kebab"),
        ("no--loop", "kebab"),
        ("-no", "kebab"),
        ("no-", "kebab"),
        ("", "kebab"),
        ("no loop", "kebab"),
        (3, "kebab"),
        (None, "kebab"),
        ("wrong-value", "reserved"),
        ("grader-crashed", "reserved"),
        ("missing-function", "reserved"),
    ],
)
def test_check_code(code, problem):
    if problem is None:
        assert check_code(code) == code
        return
    with pytest.raises(ValueError) as info:
        check_code(code)
    if problem == "kebab":
        assert str(info.value) == (
            f"mistake code {code!r} is not kebab-case: use lower-case letters, digits "
            "and single hyphens, such as 'no-loop'"
        )
    else:
        assert str(info.value) == (
            f"mistake code {code!r} is reserved by the engine (SPEC 7.3): choose a code "
            "that names the learner's mistake, such as 'no-loop'"
        )
        assert check_code(code, allow_reserved=True) == code


def test_verdict_construction_and_json():
    assert Verdict.ok().to_json() == {"part": "code", "status": "pass"}
    assert Verdict.ok("Nice.").passed and bool(Verdict.ok())
    failed = Verdict.fail("no-loop", "Use a loop.", observed=[1, float("nan")], expected={"n": 3})
    assert not failed and not failed.passed
    assert list(failed.to_json("p1").items()) == [
        ("part", "p1"),
        ("status", "fail"),
        ("code", "no-loop"),
        ("observed", [1, "nan"]),
        ("expected", {"n": 3}),
        ("message", "Use a loop."),
    ]
    with pytest.raises(AttributeError):
        failed.code = "other"


@pytest.mark.parametrize(
    "make, error, text",
    [
        (lambda: Verdict("pass", "no-loop"), ValueError, "a passing verdict has no code: use Verdict.ok()"),
        (
            lambda: Verdict("maybe"),
            ValueError,
            "verdict status 'maybe' is not 'pass' or 'fail': use Verdict.ok() or Verdict.fail(code, ...)",
        ),
        (lambda: Verdict.fail("wrong-value"), ValueError, None),
        (lambda: Verdict.fail("Bad"), ValueError, None),
        (lambda: Verdict.ok(42), TypeError, "a verdict message must be a string, not int"),
    ],
)
def test_verdict_refusals(make, error, text):
    with pytest.raises(error) as info:
        make()
    if text is not None:
        assert str(info.value) == text


def test_failures():
    failure = GradeFailure("too-slow", "Make it faster.", observed=(1, 2))
    assert str(failure) == "Make it faster."
    assert failure.to_json() == {
        "part": "code",
        "status": "fail",
        "code": "too-slow",
        "observed": [1, 2],
        "message": "Make it faster.",
    }
    assert str(GradeFailure("too-slow")) == "too-slow"
    assert GradeFailure("too-slow").to_json() == {"part": "code", "status": "fail", "code": "too-slow"}
    with pytest.raises(ValueError):
        GradeFailure("missing-function")
    missing = MissingFunction("f")
    assert missing.to_json() == {
        "part": "code",
        "status": "fail",
        "code": "missing-function",
        "observed": "f",
        "message": "The code does not define a function named f.",
    }
    assert MissingFunction("f", "Write f first.").message == "Write f first."
    assert MissingVariable("total").to_json()["message"] == "The code does not define a variable named total."
    need = NeedsCapability("figure()", "python-sci", "matplotlib")
    assert str(need) == (
        "figure() needs the python-sci capability (matplotlib), which this Python profile does not provide "
        "(no engine provides python-sci yet). Declare python-sci in the book manifest once it is available, "
        "or grade without figure()."
    )
    assert need.capability == "python-sci"


class _Sneaky(int):
    def __int__(self):
        raise AssertionError("a learner's method ran")

    def __repr__(self):
        raise AssertionError("a learner's method ran")


class _Addressed:
    pass


class _BadRepr:
    def __repr__(self):
        raise KeyError("x")


def _nested(depth):
    value = []
    for _ in range(depth):
        value = [value]
    return value


def test_json_safe_table():
    assert json_safe({1, 3, 2}) == [1, 2, 3]
    assert json_safe({(1, 2): 3}) == {"(1, 2)": 3}
    assert json_safe({None: 1, True: 2, 1.5: 3, float("nan"): 4, "k": 5}) == {
        "null": 1,
        "true": 2,
        "1.5": 3,
        "nan": 4,
        "k": 5,
    }
    assert json_safe([math.inf, -math.inf, math.nan, 0.5]) == ["inf", "-inf", "nan", 0.5]
    assert json_safe((1, "a", None, False)) == [1, "a", None, False]
    assert json_safe(_Sneaky(5)) == 5 and type(json_safe(_Sneaky(5))) is int
    assert json_safe(_Addressed()).startswith("<") and " at 0x" not in json_safe(_Addressed())
    assert json_safe(_BadRepr()) == "<_BadRepr object (repr failed: KeyError)>"
    assert json_safe(1 + 2j) == "(1+2j)"
    deep = json_safe(_nested(60))
    for _ in range(50):
        deep = deep[0]
    assert deep == "..."


def test_json_safe_reads_arrays_through_tolist():
    class Array:
        shape = (2,)

        def tolist(self):
            return [1.0, float("inf")]

    assert json_safe(Array()) == [1.0, "inf"]


def _web_code_list(source, name):
    """The strings of one `export const NAME = [...]` list in the reader's vocabulary module."""
    match = re.search(r"export const " + name + r" = \[(.*?)\] as const;", source, re.S)
    assert match, f"{name} is not in the reader's vocabulary module"
    return tuple(re.findall(r"'([^']*)'", match.group(1)))


def test_code_lists_match_the_reader():
    # The reader diagnoses the same codes the grading library reserves; a code
    # added on one side only would let an author declare a code the other
    # side gives by itself.
    source = (Path(__file__).resolve().parents[2] / "web/reader/package/content.ts").read_text()
    assert _web_code_list(source, "INPUT_CODES") == VALIDATION_CODES
    assert _web_code_list(source, "VALUE_CODES") == BUILTIN_MISTAKE_CODES
    assert _web_code_list(source, "RUNTIME_CODES") == AUTHOR_SIDE_CODES
