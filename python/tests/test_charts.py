import math
from fractions import Fraction

import pytest

import fenn
from fenn import _charts


def test_line_points_and_bars():
    _charts.take()
    fenn.chart("Speed", x="t", y="v").line([0, 1, 2], [1, math.nan, Fraction(3, 1)], label="run").points([5])
    fenn.chart().bars(["a", 2], [1, 2])
    fenn.chart("empty")
    assert _charts.take() == [
        {
            "series": [
                {"kind": "line", "x": [0.0, 1.0, 2.0], "y": [1.0, None, 3.0], "label": "run"},
                {"kind": "points", "x": [0.0], "y": [5.0]},
            ],
            "title": "Speed",
            "x": "t",
            "y": "v",
        },
        {"series": [{"kind": "bars", "labels": ["a", "2"], "values": [1.0, 2.0]}]},
    ]
    assert _charts.take() == []


@pytest.mark.parametrize(
    "make, error, text",
    [
        (lambda: fenn.chart(5), TypeError, "title must be text, not int"),
        (lambda: fenn.chart().points([1, 2], [1]), ValueError, "x has 2 values but y has 1; give one y for each x"),
        (
            lambda: fenn.chart().bars(["a"], [1]).line([1]),
            ValueError,
            "bars cannot share a chart with lines or points; make another chart",
        ),
        (lambda: fenn.chart().line(5), TypeError, "y must be a list of numbers, not int"),
        (lambda: fenn.chart().line(["a"]), TypeError, "y[0] is str, not a number"),
        (lambda: fenn.chart().line([math.inf], [1]), ValueError, "x[0] is inf; use finite numbers here"),
        (
            lambda: fenn.chart().bars(["a", "b"], [1]),
            ValueError,
            "there are 2 labels but 1 values; give one value for each label",
        ),
        (lambda: fenn.chart().bars(["a"], [math.nan]), ValueError, "values[0] is nan; use finite numbers here"),
        (lambda: fenn.chart().line(range(10001)), ValueError, "y has 10001 values; a chart shows at most 10000"),
    ],
)
def test_refusals(make, error, text):
    _charts.take()
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == text


def test_limits():
    _charts.take()
    assert fenn.chart("t" * 100).title == "t" * 80
    made = fenn.chart()
    for i in range(12):
        made.line([i])
    with pytest.raises(ValueError, match="a chart shows at most 12 series; make another chart"):
        made.line([1])
    for _ in range(18):
        fenn.chart()
    with pytest.raises(ValueError, match="a cell can show at most 20 charts"):
        fenn.chart()
    _charts.take()
