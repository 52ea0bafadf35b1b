import json

import pytest

from fenn.grade import TurtleTrace, parse_trace
from fenn.grade.trace import Clear, Dot, Fill, Move, New, Turn, Write, distance, signed_turn

EVENTS = [
    {"op": "new", "t": 0, "at": [0, 0], "heading": 0},
    {"op": "move", "t": 0, "from": [0, 0], "to": [3, 4], "pen": True, "color": "red", "width": 2},
    {"op": "turn", "t": 0, "from": 0, "to": 270, "by": -90},
    {"op": "turn", "t": 1, "from": 0, "to": 90},
    {"op": "dot", "t": 1, "at": [1, 1], "size": 5, "color": "black"},
    {"op": "fill", "t": 0, "points": [[0, 0], [1, 0], [1, 1]], "color": "#abc"},
    {"op": "write", "t": 1, "at": [2, 2], "text": "hi", "color": "blue"},
    {"op": "clear", "t": 0},
]


def test_parse_records_and_round_trip():
    trace = parse_trace({"events": EVENTS, "truncated": True})
    assert trace.truncated is True
    assert [type(e) for e in trace.events] == [New, Move, Turn, Turn, Dot, Fill, Write, Clear]
    move = trace.events[1]
    assert move.start == (0.0, 0.0) and move.end == (3.0, 4.0) and move.length == 5.0 and move.op == "move"
    assert trace.events[2].angle == -90 and trace.events[2].by == -90.0 and trace.events[3].by is None
    assert trace.turtles() == [0, 1]
    back = trace.to_json()
    assert back["events"][3] == {"op": "turn", "t": 1, "from": 0.0, "to": 90.0}
    assert parse_trace(back) == trace
    assert parse_trace(json.dumps(back)) == trace
    assert parse_trace(trace) is trace
    with pytest.raises(AttributeError):
        move.pen = False


def test_parse_empty_and_lists():
    assert parse_trace('{"events": [], "truncated": false}') == TurtleTrace()
    assert parse_trace(None) == TurtleTrace()
    assert parse_trace(EVENTS[:2]).truncated is False


@pytest.mark.parametrize(
    "data, message",
    [
        ({"truncated": False}, "turtle trace: expected an object with 'events' and 'truncated'"),
        ({"events": [], "truncated": 1}, "turtle trace: 'truncated' must be true or false"),
        ({"events": "abc"}, "turtle trace: 'events' must be a list"),
        ({"events": {"a": 1}}, "turtle trace: 'events' must be a list"),
        ([3], "turtle trace event 0: expected an object"),
        ([{"op": "jump", "t": 0}], "turtle trace event 0: unknown op 'jump'"),
        ([{"op": "clear", "t": True}], "turtle trace event 0 (clear): 't' must be an integer"),
        ([{"op": "clear"}], "turtle trace event 0 (clear): missing 't'"),
        (
            [{"op": "move", "t": 0, "from": [0, 0], "to": [1, 0], "pen": True, "color": "red"}],
            "turtle trace event 0 (move): missing 'width'",
        ),
        ([{"op": "new", "t": 0, "at": [0], "heading": 0}], "turtle trace event 0 (new): 'at' must be [x, y]"),
        (
            [{"op": "new", "t": 0, "at": [0, 0], "heading": float("inf")}],
            "turtle trace event 0 (new): 'heading' must be a finite number",
        ),
        (
            [{"op": "new", "t": 0, "at": [0, True], "heading": 0}],
            "turtle trace event 0 (new): 'at' must be a finite number",
        ),
        (
            [{"op": "new", "t": 0, "at": [0, 10**400], "heading": 0}],
            "turtle trace event 0 (new): 'at' must be a finite number",
        ),
        (
            [{"op": "dot", "t": 0, "at": [0, 0], "size": 1, "color": 5}],
            "turtle trace event 0 (dot): 'color' must be a string",
        ),
        (
            [{"op": "move", "t": 0, "from": [0, 0], "to": [1, 0], "pen": 1, "color": "red", "width": 1}],
            "turtle trace event 0 (move): 'pen' must be true or false",
        ),
        ([{"op": "fill", "t": 0, "points": 5, "color": "red"}], "turtle trace event 0 (fill): 'points' must be a list"),
    ],
)
def test_parse_refusals(data, message):
    with pytest.raises(ValueError) as info:
        parse_trace(data)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "degrees, expected",
    [
        (540, 180),
        (-180, 180),
        (-540, 180),
        (270, -90),
        (-90, -90),
        (0, 0),
        (360, 0),
        (-360, 0),
        (181, -179),
    ],
)
def test_signed_turn(degrees, expected):
    result = signed_turn(degrees)
    assert result == expected and str(result) != "-0.0"


def test_distance():
    assert distance((0, 0), (3, 4)) == 5.0
