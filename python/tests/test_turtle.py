import math

import pytest

import _fenn_runtime.trace as engine
import turtle


def recorded(action):
    """The events an action records, in their exported JSON form."""
    mark = len(turtle._recorder.events)
    action()
    return [engine._export_event(e) for e in turtle._recorder.events[mark:]]


def test_new_turtle_and_forward():
    holder = []
    events = recorded(lambda: holder.append(turtle.Turtle()))
    t = holder[0]
    assert events == [{"op": "new", "t": t._id, "at": [0.0, 0.0], "heading": 0.0}]
    assert recorded(lambda: t.forward(100)) == [
        {"op": "move", "t": t._id, "from": [0.0, 0.0], "to": [100.0, 0.0], "pen": True, "color": "black", "width": 1}
    ]


def test_exact_right_angles_and_turn_records():
    t = turtle.Turtle()
    t.left(90)
    t.forward(10)
    assert t.position() == (0.0, 10.0)
    u = turtle.Turtle()
    assert recorded(lambda: u.right(90)) == [{"op": "turn", "t": u._id, "from": 0.0, "to": 270.0, "by": -90.0}]
    v = turtle.Turtle()
    assert recorded(lambda: v.setheading(270)) == [{"op": "turn", "t": v._id, "from": 0.0, "to": 270.0, "by": -90.0}]
    assert v.heading() == 270.0
    v.radians()
    assert math.isclose(v.heading(), 3 * math.pi / 2)


@pytest.mark.parametrize(
    "args, stored, css",
    [
        (("Light Blue",), "Light Blue", "lightblue"),
        (("grey50",), "grey50", "#808080"),
        (("gray100",), "gray100", "#ffffff"),
        (("gray0",), "gray0", "#000000"),
        (("#ABC",), "#ABC", "#abc"),
        (((1, 0, 0),), (1, 0, 0), "#ff0000"),
        ((0, 0.5, 1), (0, 0.5, 1), "#0080ff"),
        (("rebeccapurple",), "rebeccapurple", "rebeccapurple"),
    ],
)
def test_colours(args, stored, css):
    t = turtle.Turtle()
    t.pencolor(*args)
    assert t.pencolor() == stored
    assert recorded(lambda: t.forward(1))[0]["color"] == css


@pytest.mark.parametrize(
    "args, message",
    [
        (
            ("nocolour",),
            "bad color string: 'nocolour'. pencolor() needs a colour name like 'red' or 'lightblue', "
            "a code like '#ff0000', or (r, g, b)",
        ),
        (("  ",), "pencolor(): a colour cannot be empty"),
        (("grey101",), None),
        (((2, 0, 0),), "pencolor(): each part of an (r, g, b) colour must be between 0 and 1.0, got ((2, 0, 0),)"),
        ((1, 2), "pencolor() needs a colour name like 'red', a code like '#ff0000' or (r, g, b), not (1, 2)"),
    ],
)
def test_colour_refusals(args, message):
    with pytest.raises(turtle.TurtleGraphicsError) as info:
        turtle.Turtle().pencolor(*args)
    if message is not None:
        assert str(info.value) == message


def test_colour_mode_255():
    screen = turtle.Screen()
    screen.colormode(255)
    try:
        t = turtle.Turtle()
        t.pencolor(255, 0, 0)
        assert recorded(lambda: t.forward(1))[0]["color"] == "#ff0000"
        with pytest.raises(turtle.TurtleGraphicsError, match="between 0 and 255"):
            t.pencolor(256, 0, 0)
        with pytest.raises(turtle.TurtleGraphicsError, match="colormode\\(\\) takes 1.0 or 255, not 3"):
            screen.colormode(3)
    finally:
        screen.colormode(1.0)
    assert len(turtle.CSS_COLOR_NAMES) == 148


def test_circle_default_steps():
    t = turtle.Turtle()
    events = recorded(lambda: t.circle(50))
    assert sum(1 for e in events if e["op"] == "move") == 1 + int(min(11 + 50 / 6, 59)) == 20
    assert math.hypot(*t.position()) < 1e-9
    assert min(t.heading(), 360 - t.heading()) < 1e-9
    with pytest.raises(TypeError, match="circle\\(\\) needs a whole number of steps of at least 1, not 0"):
        t.circle(10, steps=0)


def test_event_limit_truncates():
    recorder = turtle._recorder
    t = turtle.Turtle()
    recorder.restart()
    try:
        for _ in range(100000 - len(recorder.events)):
            t.forward(1)
        assert len(recorder.events) == 100000 and recorder.truncated is False
        t.forward(1)
        assert len(recorder.events) == 100000 and recorder.truncated is True
        exported = engine._export_trace()
        assert len(exported["events"]) == 100000 and exported["truncated"] is True
    finally:
        recorder.restart()


def test_write_dot_and_fill():
    t = turtle.Turtle()
    events = recorded(lambda: t.write("hello", move=True))
    assert events == [{"op": "write", "t": t._id, "at": [0.0, 0.0], "text": "hello", "color": "black"}]
    assert t.position() == (0.0, 0.0)
    assert recorded(lambda: t.dot())[0]["size"] == 5
    assert recorded(lambda: t.dot(20, "red"))[0] == {
        "op": "dot",
        "t": t._id,
        "at": [0.0, 0.0],
        "size": 20,
        "color": "red",
    }
    assert recorded(lambda: t.dot("blue"))[0]["color"] == "blue"

    def line_fill():
        t.begin_fill()
        t.forward(10)
        t.end_fill()

    assert [e["op"] for e in recorded(line_fill)] == ["move"]

    def triangle_fill():
        t.fillcolor("yellow")
        with t.fill():
            for _ in range(3):
                t.forward(10)
                t.left(120)

    fill = recorded(triangle_fill)[-1]
    assert fill["op"] == "fill" and fill["color"] == "yellow" and len(fill["points"]) == 4


def test_teleport_clear_reset_clone():
    t = turtle.Turtle()
    t.forward(10)
    events = recorded(lambda: t.teleport(50, 60))
    assert events[0]["pen"] is False and t.isdown()
    t.left(30)
    t.pensize(3)
    ops = recorded(t.reset)
    assert [e["op"] for e in ops] == ["clear", "move", "turn"]
    assert ops[1]["pen"] is False and "by" not in ops[2]
    assert t.position() == (0.0, 0.0) and t.heading() == 0 and t.pensize() == 1 and t.isdown()
    assert recorded(t.reset) == [{"op": "clear", "t": t._id}]
    t.goto(5, 5)
    holder = []
    clone_events = recorded(lambda: holder.append(t.clone()))
    assert clone_events == [{"op": "new", "t": holder[0]._id, "at": [5.0, 5.0], "heading": 0.0}]
    assert holder[0]._id != t._id


def test_number_and_point_checks():
    t = turtle.Turtle()
    with pytest.raises(TypeError) as info:
        t.forward("10")
    assert str(info.value) == "forward() needs a number for the distance, like forward(100), not '10' (str)"
    with pytest.raises(ValueError, match="forward\\(\\) needs a finite number for the distance, not inf"):
        t.forward(math.inf)
    with pytest.raises(TypeError, match="goto\\(\\) needs x and y, like goto\\(50, 20\\), or a point \\(50, 20\\)"):
        t.goto("a")
    with pytest.raises(OverflowError, match="the turtle cannot go that far"):
        t.forward(1e308)
        t.forward(1e308)
    with pytest.raises(ValueError, match="pensize\\(\\) needs a width of 0 or more, not -1"):
        t.pensize(-1)
    with pytest.raises(TypeError):
        t.left(True)


@pytest.mark.parametrize(
    "call, fragment",
    [
        (lambda: turtle.Turtle().undo(), "undo() is not available in a book"),
        (lambda: turtle.setworldcoordinates(0, 0, 1, 1), "setworldcoordinates() is not available in a book"),
        (lambda: turtle.textinput("a", "b"), "textinput() is not available in a book"),
        (lambda: turtle.numinput("a", "b"), "numinput() is not available in a book"),
        (lambda: turtle.getcanvas(), "getcanvas() is not available in a book"),
        (lambda: turtle.mode("logo"), "Only the 'standard' mode is available"),
    ],
)
def test_refusals(call, fragment):
    with pytest.raises(turtle.TurtleGraphicsError) as info:
        call()
    assert str(info.value).startswith(fragment)


def test_screen_and_module_functions():
    screen = turtle.Screen()
    assert screen is turtle.getscreen() and screen.window_width() == 640 and screen.window_height() == 480
    assert "turtle" in screen.getshapes()
    screen.bgcolor("Alice Blue")
    assert screen.bgcolor() == "Alice Blue"
    for call in (turtle.tracer, turtle.update, turtle.done, turtle.mainloop, turtle.speed):
        call(0)
    with screen.no_animation():
        pass
    default = turtle.getturtle()
    assert turtle.getpen() is default and default in screen.turtles()
    turtle.penup()
    assert not default.isdown()
    turtle.pendown()
    assert repr(turtle.Vec2D(100, 0)) == "(100.00,0.00)"
    v = turtle.Vec2D(3, 4)
    assert abs(v) == 5 and v * turtle.Vec2D(1, 0) == 3 and 2 * v == (6, 8) and -v == (-3, -4)
    assert math.isclose(v.rotate(90)[0], -4)
    t = turtle.Turtle()
    t.goto(1.234, 5)
    assert repr(t) == f"<Turtle {t._id} at (1.23,5.00) heading 0>"
    assert t.distance(1.234, 6) == 1 and t.towards(1.234, 6) == 90
    t.pen(pencolor="red", pensize=4, pendown=False)
    assert t.pen()["pencolor"] == "red" and t.pensize() == 4 and not t.isdown()
    t.speed(7.9)
    assert t.speed() == 7
    t.begin_poly()
    t.forward(1)
    t.end_poly()
    assert len(t.get_poly()) == 2
