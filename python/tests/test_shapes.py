import math

import pytest

from fenn.grade import shapes


class Pen:
    """Draws a trace the way the recording turtle would, with exact right angles."""

    def __init__(self, t=0):
        self.t, self.x, self.y, self.h = t, 0.0, 0.0, 0.0
        self.down = True
        self.events = [{"op": "new", "t": t, "at": [0, 0], "heading": 0}]

    def forward(self, d):
        r = math.radians(self.h)
        dx, dy = {0: (1, 0), 90: (0, 1), 180: (-1, 0), 270: (0, -1)}.get(self.h % 360, (math.cos(r), math.sin(r)))
        self.goto(self.x + d * dx, self.y + d * dy)
        return self

    def goto(self, x, y):
        self.events.append(
            {
                "op": "move",
                "t": self.t,
                "from": [self.x, self.y],
                "to": [x, y],
                "pen": self.down,
                "color": "black",
                "width": 1,
            }
        )
        self.x, self.y = x, y
        return self

    def left(self, a):
        old, self.h = self.h, (self.h + a) % 360
        self.events.append({"op": "turn", "t": self.t, "from": old, "to": self.h, "by": a})
        return self

    def right(self, a):
        return self.left(-a)

    def clear(self):
        self.events.append({"op": "clear", "t": self.t})
        return self

    def trace(self):
        return {"events": self.events, "truncated": False}


def square(side=100, turn=90, pieces=1, pen=None):
    pen = pen or Pen()
    for _ in range(4):
        for _ in range(pieces):
            pen.forward(side / pieces)
        pen.left(turn)
    return pen


def test_square_variants_are_squares():
    assert shapes.closed_polygon(square().trace(), 4, 100)
    assert shapes.closed_polygon(square(pieces=10).trace(), 4, 100)
    assert shapes.closed_polygon(square(turn=-90).trace(), 4, 100)
    retraced = square()
    retraced.left(90).forward(100)  # the last side drawn again, backwards
    assert shapes.closed_polygon(retraced.trace(), 4, 100)
    assert not shapes.closed_polygon(square().trace(), 4, 90)
    assert not shapes.closed_polygon(square().trace(), 3, 100)


def test_rhombus_needs_regular_false():
    pen = Pen()
    for turn in (60, 120, 60, 120):
        pen.forward(100).left(turn)
    assert not shapes.closed_polygon(pen.trace(), 4, 100, tol=1e-6)
    assert shapes.closed_polygon(pen.trace(), 4, 100, tol=1e-6, regular=False)


def test_figure_eight_is_a_path_but_not_a_polygon():
    pen = Pen()
    for x, y in [(100, 100), (100, 0), (0, 100), (0, 0)]:
        pen.goto(x, y)
    corners = shapes.closed_path(pen.trace(), tol=1e-6)
    assert corners is not None and len(corners) == 4
    assert not shapes.closed_polygon(pen.trace(), 4, 100, regular=False, tol=1e-6)


def test_two_separate_squares_are_not_one_loop():
    pen = square()
    pen.down = False
    pen.goto(300, 300)
    pen.down = True
    square(pen=pen)
    assert shapes.closed_path(pen.trace()) is None


def test_gap_closed_only_within_tolerance():
    pen = Pen()
    pen.goto(100, 0).goto(100, 100).goto(0, 100).goto(0, 0.5)
    assert shapes.closed_path(pen.trace(), tol=1) is not None
    assert shapes.closed_path(pen.trace()) is None


def test_too_many_strokes():
    pen = Pen()
    for i in range(1, 2002):
        pen.goto(i * 10.0, (i % 2) * 10.0)
    assert len(shapes.segments(pen.trace())) == 2001
    assert shapes.closed_path(pen.trace(), tol=1) is None


def test_triangle_corners_and_turns():
    pen = Pen()
    for _ in range(3):
        pen.forward(80).left(120)
    assert shapes.turn_angles(pen.trace()) == [120, 120, 120]
    corners = shapes.closed_path(pen.trace(), tol=1e-6)
    assert len(corners) == 3 and corners[0] == (0, 0)
    assert shapes.closed_polygon(pen.trace(), 3, 80, tol=1e-6)


def test_turn_angles_form_corners():
    pen = Pen().left(90).forward(50).left(45).left(45).forward(50)
    assert shapes.turn_angles(pen.trace()) == [90]
    assert shapes.turn_angles(Pen().forward(10).left(270).forward(10).trace()) == [-90]
    assert shapes.turn_angles(Pen().forward(10).left(90).right(90).forward(10).trace()) == []
    assert shapes.turn_angles(Pen().forward(10).left(30).trace()) == [30]  # a trailing turn counts


def test_clear_starts_over():
    pen = Pen().forward(10).left(90).forward(10).clear().forward(5).left(45).forward(5)
    assert len(shapes.segments(pen.trace())) == 2
    assert shapes.turn_angles(pen.trace()) == [45]


def test_lengths_boxes_and_points():
    pen = Pen().forward(100)
    pen.down = False
    pen.forward(50)
    pen.down = True
    pen.left(90).forward(30).forward(0)
    trace = pen.trace()
    assert shapes.path_length(trace) == 130
    assert shapes.bounding_box(trace) == (0, 0, 150, 30)
    assert shapes.points_visited(trace) == [(0, 0), (100, 0), (150, 0), (150, 30)]
    assert shapes.bounding_box(Pen().trace()) is None


def test_one_turtle_only():
    a = Pen(0).forward(10)
    b = Pen(1).forward(20)
    trace = {"events": a.events + b.events, "truncated": False}
    assert shapes.path_length(trace) == 30
    assert shapes.path_length(trace, turtle=1) == 20
    assert [s.t for s in shapes.segments(trace)] == [0, 1]


def test_polygon_refuses_far_drawings_and_bad_arguments():
    pen = Pen().forward(10000)
    assert not shapes.closed_polygon(pen.trace(), 4, 100)
    with pytest.raises(ValueError, match="sides must be an integer of at least 3"):
        shapes.closed_polygon(pen.trace(), True, 100)
    with pytest.raises(ValueError, match="closed_polygon: tol must not be negative"):
        shapes.closed_polygon(pen.trace(), 4, 100, tol=-1)
    with pytest.raises(ValueError, match="closed_path: straight must be an angle"):
        shapes.closed_path(pen.trace(), straight=math.nan)
    with pytest.raises(ValueError, match="closed_path: tol must not be negative"):
        shapes.closed_path(pen.trace(), tol=-1)


def test_star_crosses_itself_so_is_no_polygon():
    star, pentagon = Pen(), Pen()
    for _ in range(5):
        star.forward(100).left(144)
        pentagon.forward(100).left(72)
    assert len(shapes.closed_path(star.trace(), tol=1e-6)) == 5
    assert not shapes.closed_polygon(star.trace(), 5, 100, tol=1e-6, regular=False)
    assert shapes.closed_polygon(pentagon.trace(), 5, 100, tol=1e-6)
