"""The turtle's trace and the cells' charts, read from the recorder through references taken at
import and checked field by field before they leave the worker.
"""

import re
import turtle as _turtle
from fenn import _charts

from .refs import _dumps, _float, _isfinite, _len, _round, _type
from .state import _state


# References taken before any learner code runs, used instead of names a learner could rebind.
_RECORDER = _turtle._recorder
_REC_EVENTS = type(_RECORDER).__dict__["events"]
_REC_TRUNCATED = type(_RECORDER).__dict__["truncated"]
_REC_LIMIT = type(_RECORDER).__dict__["limit"]
_REC_RESTART = type(_RECORDER).restart
_CSS_NAMES = _turtle.CSS_COLOR_NAMES
_TAKE_CHARTS = _charts.take


_HEX_COLOUR = re.compile(r"#(?:[0-9a-f]{3}|[0-9a-f]{6})")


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
