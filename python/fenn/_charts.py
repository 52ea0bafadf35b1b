"""Charts a cell hands to the reader: lines, point sets and bar charts as plain data."""

import itertools
import math

__all__ = ["chart", "Chart", "MAX_CHARTS", "MAX_SERIES", "MAX_POINTS", "MAX_TEXT"]

MAX_CHARTS = 20
MAX_SERIES = 12
MAX_POINTS = 10000
MAX_TEXT = 80

_made = []  # charts made since the engine last took them


def _text(what, value):
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"{what} must be text, not {type(value).__name__}")
    return str(value)[:MAX_TEXT]


def _numbers(what, values, gaps):
    try:
        iterator = iter(values)
    except TypeError:
        raise TypeError(f"{what} must be a list of numbers, not {type(values).__name__}") from None
    items = list(itertools.islice(iterator, MAX_POINTS + 1))
    if len(items) > MAX_POINTS:
        try:
            n = len(values)
        except TypeError:
            n = f"more than {MAX_POINTS}"
        raise ValueError(f"{what} has {n} values; a chart shows at most {MAX_POINTS}")
    out = []
    for i, value in enumerate(items):
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            try:
                number = float(value)
            except (TypeError, ValueError):
                raise TypeError(f"{what}[{i}] is {type(value).__name__}, not a number") from None
        else:
            try:
                number = float(value)
            except OverflowError:
                number = math.inf if value > 0 else -math.inf
        if not math.isfinite(number):
            if gaps:
                out.append(None)
                continue
            raise ValueError(f"{what}[{i}] is {value}; use finite numbers here")
        out.append(number)
    return out


class Chart:
    """One chart; its methods add a series and return the chart, so calls chain."""

    def __init__(self, title=None, x=None, y=None):
        self.title = _text("title", title)
        self.x = _text("x", x)
        self.y = _text("y", y)
        self.series = []

    def __repr__(self):
        return f"<Chart {self.title!r} with {len(self.series)} series>"

    def _add(self, series):
        if len(self.series) >= MAX_SERIES:
            raise ValueError(f"a chart shows at most {MAX_SERIES} series; make another chart")
        bars = series["kind"] == "bars"
        if any((s["kind"] == "bars") != bars for s in self.series):
            raise ValueError("bars cannot share a chart with lines or points; make another chart")
        self.series.append(series)
        return self

    def _xy(self, kind, x, y, label):
        label = _text("label", label)
        if y is None:
            ys = _numbers("y", x, True)
            xs = [float(i) for i in range(len(ys))]
        else:
            xs = _numbers("x", x, False)
            ys = _numbers("y", y, True)
            if len(xs) != len(ys):
                raise ValueError(f"x has {len(xs)} values but y has {len(ys)}; give one y for each x")
        series = {"kind": kind, "x": xs, "y": ys}
        if label is not None:
            series["label"] = label
        return self._add(series)

    def line(self, x, y=None, label=None):
        return self._xy("line", x, y, label)

    def points(self, x, y=None, label=None):
        return self._xy("points", x, y, label)

    def bars(self, labels, values, label=None):
        label = _text("label", label)
        try:
            names = list(itertools.islice(iter(labels), MAX_POINTS + 1))
        except TypeError:
            raise TypeError(f"labels must be a list of texts, not {type(labels).__name__}") from None
        if len(names) > MAX_POINTS:
            raise ValueError(f"labels has more than {MAX_POINTS} values; a chart shows at most {MAX_POINTS}")
        names = [(n if isinstance(n, str) else str(n))[:MAX_TEXT] for n in names]
        numbers = _numbers("values", values, False)
        if len(names) != len(numbers):
            raise ValueError(f"there are {len(names)} labels but {len(numbers)} values; give one value for each label")
        series = {"kind": "bars", "labels": names, "values": numbers}
        if label is not None:
            series["label"] = label
        return self._add(series)


def chart(title=None, *, x=None, y=None):
    """Starts a chart under the cell's output: chart("Speed", x="s", y="m/s").line(ts, vs)."""
    if len(_made) >= MAX_CHARTS:
        raise ValueError(f"a cell can show at most {MAX_CHARTS} charts")
    made = Chart(title, x, y)
    _made.append(made)
    return made


def _copy_series(series):
    return {k: (list(v) if isinstance(v, list) else v) for k, v in series.items()}


def take():
    """The charts made since the last take, as JSON data; forgets them."""
    out = []
    for made in _made:
        if not made.series:
            continue
        item = {"series": [_copy_series(s) for s in made.series]}
        for key in ("title", "x", "y"):
            value = getattr(made, key)
            if isinstance(value, str):
                item[key] = value
        out.append(item)
    _made.clear()
    return out
