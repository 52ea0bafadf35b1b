"""The turtle trace as small read-only records, and two geometry primitives."""

import json
import math
from collections.abc import Mapping

__all__ = [
    "New",
    "Move",
    "Turn",
    "Dot",
    "Fill",
    "Write",
    "Clear",
    "TurtleTrace",
    "parse_trace",
    "distance",
    "signed_turn",
]


def distance(a, b):
    dx = float(b[0]) - float(a[0])
    dy = float(b[1]) - float(a[1])
    return math.sqrt(dx * dx + dy * dy)


def signed_turn(degrees):
    """A turn in (-180, 180], left positive."""
    r = math.fmod(float(degrees), 360.0)
    if r <= -180.0:
        r += 360.0
    elif r > 180.0:
        r -= 360.0
    return r + 0.0 if r != 0 else 0.0


class _Record:
    __slots__ = ()
    _fields = ()
    _json = ()  # (field name, JSON name) pairs
    op = ""

    def __init__(self, *values):
        if len(values) != len(self._fields):
            raise TypeError(f"{type(self).__name__} takes {len(self._fields)} values")
        for name, value in zip(self._fields, values):
            object.__setattr__(self, name, value)

    def __setattr__(self, name, value):
        raise AttributeError(f"a {type(self).__name__} record cannot be changed")

    def __delattr__(self, name):
        raise AttributeError(f"a {type(self).__name__} record cannot be changed")

    def _values(self):
        return tuple(getattr(self, f) for f in self._fields)

    def __eq__(self, other):
        if type(other) is not type(self):
            return NotImplemented
        return self._values() == other._values()

    def __hash__(self):
        return hash((type(self).__name__,) + tuple(tuple(v) if isinstance(v, list) else v for v in self._values()))

    def __repr__(self):
        inner = ", ".join(f"{f}={getattr(self, f)!r}" for f in self._fields)
        return f"{type(self).__name__}({inner})"

    def to_json(self):
        out = {"op": self.op}
        for field, key in self._json:
            value = getattr(self, field)
            if key == "by" and value is None:
                continue
            if field in ("at", "start", "end") and isinstance(value, tuple):
                value = [value[0], value[1]]
            elif field == "points":
                value = [[p[0], p[1]] for p in value]
            out[key] = value
        return out


class New(_Record):
    __slots__ = ("t", "at", "heading")
    _fields = __slots__
    _json = (("t", "t"), ("at", "at"), ("heading", "heading"))
    op = "new"


class Move(_Record):
    __slots__ = ("t", "start", "end", "pen", "color", "width")
    _fields = __slots__
    _json = (("t", "t"), ("start", "from"), ("end", "to"), ("pen", "pen"), ("color", "color"), ("width", "width"))
    op = "move"

    @property
    def length(self):
        return distance(self.start, self.end)


class Turn(_Record):
    __slots__ = ("t", "start", "end", "by")
    _fields = __slots__
    _json = (("t", "t"), ("start", "from"), ("end", "to"), ("by", "by"))
    op = "turn"

    @property
    def angle(self):
        return signed_turn(self.end - self.start)


class Dot(_Record):
    __slots__ = ("t", "at", "size", "color")
    _fields = __slots__
    _json = (("t", "t"), ("at", "at"), ("size", "size"), ("color", "color"))
    op = "dot"


class Fill(_Record):
    __slots__ = ("t", "points", "color")
    _fields = __slots__
    _json = (("t", "t"), ("points", "points"), ("color", "color"))
    op = "fill"


class Write(_Record):
    __slots__ = ("t", "at", "text", "color")
    _fields = __slots__
    _json = (("t", "t"), ("at", "at"), ("text", "text"), ("color", "color"))
    op = "write"


class Clear(_Record):
    __slots__ = ("t",)
    _fields = __slots__
    _json = (("t", "t"),)
    op = "clear"


class TurtleTrace:
    """A parsed turtle trace: its records in recorded order, and whether recording was cut off."""

    __slots__ = ("events", "truncated")

    def __init__(self, events=(), truncated=False):
        object.__setattr__(self, "events", tuple(events))
        object.__setattr__(self, "truncated", bool(truncated))

    def __setattr__(self, name, value):
        raise AttributeError("a TurtleTrace cannot be changed")

    def __eq__(self, other):
        if not isinstance(other, TurtleTrace):
            return NotImplemented
        return self.events == other.events and self.truncated == other.truncated

    __hash__ = None

    def __len__(self):
        return len(self.events)

    def __repr__(self):
        return f"TurtleTrace({len(self.events)} events, truncated={self.truncated})"

    def turtles(self):
        seen = []
        for event in self.events:
            if event.t not in seen:
                seen.append(event.t)
        return seen

    def to_json(self):
        return {"events": [e.to_json() for e in self.events], "truncated": self.truncated}


# Per op: the fields in record order, each (record field, JSON name, kind).
_SPECS = {
    "new": (New, (("at", "at", "point"), ("heading", "heading", "number"))),
    "move": (
        Move,
        (
            ("start", "from", "point"),
            ("end", "to", "point"),
            ("pen", "pen", "bool"),
            ("color", "color", "text"),
            ("width", "width", "number"),
        ),
    ),
    "turn": (Turn, (("start", "from", "number"), ("end", "to", "number"), ("by", "by", "optional"))),
    "dot": (Dot, (("at", "at", "point"), ("size", "size", "number"), ("color", "color", "text"))),
    "fill": (Fill, (("points", "points", "points"), ("color", "color", "text"))),
    "write": (Write, (("at", "at", "point"), ("text", "text", "text"), ("color", "color", "text"))),
    "clear": (Clear, ()),
}


def _is_number(x):
    return isinstance(x, (int, float)) and not isinstance(x, bool)


def _parse_event(index, event):
    if not isinstance(event, Mapping):
        raise ValueError(f"turtle trace event {index}: expected an object")
    op = event.get("op")
    if not isinstance(op, str) or op not in _SPECS:
        raise ValueError(f"turtle trace event {index}: unknown op {op!r}")
    where = f"turtle trace event {index} ({op})"
    record, fields = _SPECS[op]

    def number(name, value):
        try:
            # An integer too large for a float is no finite number either.
            if not _is_number(value):
                number = math.nan
            else:
                number = float.__float__(value) if isinstance(value, float) else int.__float__(value)
        except OverflowError:
            number = math.nan
        if not math.isfinite(number):
            raise ValueError(f"{where}: '{name}' must be a finite number")
        return number

    def point(name, value):
        if not isinstance(value, (list, tuple)) or len(value) != 2:
            raise ValueError(f"{where}: '{name}' must be [x, y]")
        return (number(name, value[0]), number(name, value[1]))

    if "t" not in event:
        raise ValueError(f"{where}: missing 't'")
    t = event["t"]
    if not isinstance(t, int) or isinstance(t, bool):
        raise ValueError(f"{where}: 't' must be an integer")
    values = [int(t)]
    for _field, name, kind in fields:
        if kind == "optional":
            value = event.get(name)
            values.append(None if value is None else number(name, value))
            continue
        if name not in event:
            raise ValueError(f"{where}: missing '{name}'")
        value = event[name]
        if kind == "point":
            values.append(point(name, value))
        elif kind == "number":
            values.append(number(name, value))
        elif kind == "text":
            if not isinstance(value, str):
                raise ValueError(f"{where}: '{name}' must be a string")
            values.append(str(value))
        elif kind == "bool":
            if not isinstance(value, bool):
                raise ValueError(f"{where}: 'pen' must be true or false")
            values.append(value)
        elif kind == "points":
            if not isinstance(value, (list, tuple)):
                raise ValueError(f"{where}: 'points' must be a list")
            values.append(tuple(point(name, p) for p in value))
    return record(*values)


def parse_trace(data):
    """Reads a trace (a TurtleTrace, JSON text, a {"events", "truncated"} object or a list of events)."""
    if isinstance(data, TurtleTrace):
        return data
    if data is None:
        return TurtleTrace()
    if isinstance(data, (str, bytes, bytearray)):
        data = json.loads(data)
    truncated = False
    if isinstance(data, Mapping):
        if "events" not in data:
            raise ValueError("turtle trace: expected an object with 'events' and 'truncated'")
        truncated = data.get("truncated", False)
        if not isinstance(truncated, bool):
            raise ValueError("turtle trace: 'truncated' must be true or false")
        events = data["events"]
    else:
        events = data
    if isinstance(events, (str, bytes, bytearray, Mapping)):
        raise ValueError("turtle trace: 'events' must be a list")
    try:
        iterator = iter(events)
    except TypeError:
        raise ValueError("turtle trace: 'events' must be a list") from None
    return TurtleTrace([_parse_event(i, e) for i, e in enumerate(iterator)], truncated)
