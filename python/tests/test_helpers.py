import math

import pytest

from fenn.grade import NeedsCapability, PropertyResult, Verdict, approx, arrays_close, frames_equal, property_check


@pytest.mark.parametrize(
    "a, b, kwargs, expected",
    [
        (0.1 + 0.2, 0.3, {}, True),
        (1e-12, 0, {}, False),
        (1e-12, 0, {"abs": 1e-9}, True),
        (math.nan, math.nan, {}, False),
        (math.inf, math.inf, {}, True),
        (math.inf, 1e308, {}, False),
        (1 + 1j, 1 + 1.0000000001j, {}, True),
        (math.factorial(200), math.factorial(200), {}, True),
        (math.factorial(200), math.inf, {}, False),
        (2**60, 2**60 + 1, {}, True),
        (2**60, 2**60 + 10**10, {}, False),
        (100, 101, {"rel": 0.01}, True),
    ],
)
def test_approx(a, b, kwargs, expected):
    assert approx(a, b, **kwargs) is expected


def test_approx_refusals():
    with pytest.raises(TypeError) as info:
        approx(True, 1)
    assert str(info.value) == "approx compares numbers, not bool and int"
    with pytest.raises(TypeError):
        approx("1", 1)
    for rel, abs_ in [(-1, 0), (math.nan, 0), (0, -1e-9)]:
        with pytest.raises(ValueError) as info:
            approx(1, 1, rel=rel, abs=abs_)
        assert str(info.value).startswith("approx: rel and abs must not be negative (or NaN): got rel=")


@pytest.mark.parametrize(
    "a, b, kwargs, expected",
    [
        ([1, [2, 3]], (1, (2, 3.0000000001)), {}, True),
        ([1, 2], [1, 2, 3], {}, False),
        (["a"], ["a"], {}, True),
        ([1], ["1"], {}, False),
        ([math.nan], [math.nan], {}, False),
        ([math.nan], [math.nan], {"equal_nan": True}, True),
        ([1], 1, {}, False),
        ([True], [1], {}, False),
        ({"a": 1}, {"a": 1}, {}, True),
    ],
)
def test_arrays_close(a, b, kwargs, expected):
    assert arrays_close(a, b, **kwargs) is expected


def test_arrays_close_reads_arrays_and_checks_tolerances():
    class Array:
        shape = (2,)

        def __init__(self, items):
            self.items = items

        def tolist(self):
            return list(self.items)

    assert arrays_close(Array([1.0, 2.0]), [1, 2])
    with pytest.raises(ValueError, match="^arrays_close: rel and abs"):
        arrays_close([1], [1], rel=-1)


def test_frames_equal_needs_a_capability():
    with pytest.raises(NeedsCapability) as info:
        frames_equal(None, None)
    assert str(info.value).startswith("frames_equal() needs the python-sci capability (pandas)")


def test_property_check_judges_against_the_input_as_made():
    def sort_in_place(xs):
        xs.sort()
        return xs

    result = property_check(sort_in_place, [[3, 1, 2]], lambda xs, out: out == sorted(xs) and xs == [3, 1, 2])
    assert result.passed and result.checked == 1


def test_property_check_maker_is_seeded_and_finds_counterexample():
    def maker(rng):
        return [rng.randint(0, 9) for _ in range(3)]

    def buggy_max(xs):
        return xs[0]

    first = property_check(buggy_max, maker, lambda xs, out: out == max(xs), seed=5)
    again = property_check(buggy_max, maker, lambda xs, out: out == max(xs), seed=5)
    assert not first and first.counterexample == again.counterexample and first.checked == again.checked
    assert first.observed() == {"input": first.counterexample, "output": first.output}
    verdict = first.fail("wrong-max", "Look at every item.")
    assert isinstance(verdict, Verdict) and verdict.observed == first.observed()
    empty = property_check(buggy_max, maker, lambda xs, out: True, count=0)
    assert empty.passed and empty.checked == 0


def test_property_check_error_text_and_unpack():
    class Thing:
        pass

    def raises(a, b):
        raise ValueError(f"bad {Thing()}")

    result = property_check(raises, [(1, 2)], lambda args, out: True, unpack=True)
    assert not result.passed and result.output is None
    assert result.error.startswith("ValueError: bad <") and " at 0x" not in result.error
    assert result.observed() == {"input": [1, 2], "error": result.error}

    class Unreadable(Exception):
        def __str__(self):
            raise RuntimeError

    def raises_unreadable(x):
        raise Unreadable()

    assert property_check(raises_unreadable, [1], lambda i, o: True).error == (
        "Unreadable: (the error's text could not be read)"
    )

    def predicate_fails(i, o):
        raise KeyError("grader's own")

    with pytest.raises(KeyError):
        property_check(abs, [1], predicate_fails)


@pytest.mark.parametrize(
    "kwargs, text",
    [
        ({"count": -1}, "property_check: count must be a non-negative integer"),
        ({"count": True}, "property_check: count must be a non-negative integer"),
        ({"seed": -1}, "property_check: seed must be a whole number of at least 0 (usually the grader's seed), not -1"),
        (
            {"seed": 1.5},
            "property_check: seed must be a whole number of at least 0 (usually the grader's seed), not 1.5",
        ),
    ],
)
def test_property_check_refusals(kwargs, text):
    with pytest.raises(ValueError) as info:
        property_check(abs, [1], lambda i, o: True, **kwargs)
    assert str(info.value) == text


def test_property_result_is_read_only():
    result = PropertyResult(True, 3)
    with pytest.raises(AttributeError):
        result.passed = False
