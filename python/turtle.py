"""The recording turtle: the standard turtle's names and geometry, drawing nothing.

Every action is recorded as an event of the turtle trace, which the reader replays
after the run and graders inspect. There is no window, no input box and no undo.
"""

import contextlib
import math
import re

__all__ = [
    "Turtle",
    "RawTurtle",
    "Pen",
    "Screen",
    "Vec2D",
    "TurtleGraphicsError",
    "Terminator",
    "EVENT_LIMIT",
]

EVENT_LIMIT = 100000


class TurtleGraphicsError(Exception):
    """A turtle command that cannot be carried out."""


class Terminator(Exception):
    """Kept for compatibility; a book's turtle is never closed, so this is never raised."""


# -- the recorder -------------------------------------------------------------------


class _Recorder:
    __slots__ = ("events", "truncated", "limit")

    def __init__(self):
        self.events = []
        self.truncated = False
        self.limit = EVENT_LIMIT

    def add(self, event):
        if len(self.events) < self.limit:
            self.events.append(event)
        else:
            self.truncated = True

    def restart(self):
        """Empties the trace and announces every turtle where it stands, so it replays alone."""
        self.events = []
        self.truncated = False
        for t in _turtles:
            self.add(("new", t._id, (t._x, t._y), t._heading))


_recorder = _Recorder()

# -- colours --------------------------------------------------------------------------

CSS_COLOR_NAMES = frozenset(
    """
aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue blueviolet
brown burlywood cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue
darkcyan darkgoldenrod darkgray darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange
darkorchid darkred darksalmon darkseagreen darkslateblue darkslategray darkslategrey darkturquoise
darkviolet deeppink deepskyblue dimgray dimgrey dodgerblue firebrick floralwhite forestgreen fuchsia
gainsboro ghostwhite gold goldenrod gray green greenyellow grey honeydew hotpink indianred indigo
ivory khaki lavender lavenderblush lawngreen lemonchiffon lightblue lightcoral lightcyan
lightgoldenrodyellow lightgray lightgreen lightgrey lightpink lightsalmon lightseagreen lightskyblue
lightslategray lightslategrey lightsteelblue lightyellow lime limegreen linen magenta maroon
mediumaquamarine mediumblue mediumorchid mediumpurple mediumseagreen mediumslateblue
mediumspringgreen mediumturquoise mediumvioletred midnightblue mintcream mistyrose moccasin
navajowhite navy oldlace olive olivedrab orange orangered orchid palegoldenrod palegreen
paleturquoise palevioletred papayawhip peachpuff peru pink plum powderblue purple rebeccapurple red
rosybrown royalblue saddlebrown salmon sandybrown seagreen seashell sienna silver skyblue slateblue
slategray slategrey snow springgreen steelblue tan teal thistle tomato turquoise violet wheat white
whitesmoke yellow yellowgreen
""".split()
)

_HEX = re.compile(r"#(?:[0-9a-f]{3}|[0-9a-f]{6})")
_GREY = re.compile(r"gr[ae]y([0-9]{1,3})")
_WHITESPACE = re.compile(r"\s+")
_colour_cache = {}


def _read_colour(text):
    """A colour text in CSS form, or None when it names no colour."""
    if text in _colour_cache:
        return _colour_cache[text]
    word = _WHITESPACE.sub("", text).lower()
    css = None
    if _HEX.fullmatch(word) or word in CSS_COLOR_NAMES:
        css = word
    else:
        grey = _GREY.fullmatch(word)
        if grey and int(grey.group(1)) <= 100:
            # Integer arithmetic, so grey50 is #808080 (n * 2.55 in floating point falls short).
            channel = (int(grey.group(1)) * 255 + 50) // 100
            css = "#" + f"{channel:02x}" * 3
    if len(_colour_cache) < 1000:
        _colour_cache[text] = css
    return css


def _is_number(x):
    return isinstance(x, (int, float)) and not isinstance(x, bool)


def _colour_arg(command, args):
    """Reads colour arguments; returns (what the learner wrote, CSS form)."""
    if len(args) == 1 and isinstance(args[0], str):
        text = args[0].strip()
        if not text:
            raise TurtleGraphicsError(f"{command}(): a colour cannot be empty")
        css = _read_colour(text)
        if css is None:
            raise TurtleGraphicsError(
                f"bad color string: {args[0]!r}. {command}() needs a colour name like 'red' or "
                "'lightblue', a code like '#ff0000', or (r, g, b)"
            )
        return args[0], css
    items = args
    if len(args) == 1 and isinstance(args[0], (tuple, list)):
        items = tuple(args[0])
    if len(items) == 3 and all(_is_number(v) for v in items):
        mode = _screen._colormode
        scaled = [round(v * 255 / mode) if math.isfinite(v) else -1 for v in items]
        if any(not 0 <= v <= 255 for v in scaled):
            limit = "1.0" if mode == 1.0 else "255"
            raise TurtleGraphicsError(
                f"{command}(): each part of an (r, g, b) colour must be between 0 and {limit}, got {args!r}"
            )
        raw = args[0] if len(args) == 1 else tuple(args)
        return raw, "#" + "".join(f"{v:02x}" for v in scaled)
    raise TurtleGraphicsError(
        f"{command}() needs a colour name like 'red', a code like '#ff0000' or (r, g, b), not {args!r}"
    )


def _number(command, what, value):
    if not _is_number(value):
        raise TypeError(
            f"{command}() needs a number for {what}, like {command}(100), not {value!r} " f"({type(value).__name__})"
        )
    if not math.isfinite(value):
        raise ValueError(f"{command}() needs a finite number for {what}, not {value!r}")
    return value


def _direction(heading):
    h = heading % 360.0
    exact = {0.0: (1.0, 0.0), 90.0: (0.0, 1.0), 180.0: (-1.0, 0.0), 270.0: (0.0, -1.0)}
    if h in exact:
        return exact[h]
    r = math.radians(h)
    return (math.cos(r), math.sin(r))


def _normal_heading(h):
    h = h % 360.0
    return 0.0 if h >= 360.0 else h


class Vec2D(tuple):
    """A 2D vector: add, subtract, dot product or scaling with *, abs and rotate."""

    def __new__(cls, x, y):
        return tuple.__new__(cls, (x, y))

    def __add__(self, other):
        return Vec2D(self[0] + other[0], self[1] + other[1])

    def __sub__(self, other):
        return Vec2D(self[0] - other[0], self[1] - other[1])

    def __mul__(self, other):
        if isinstance(other, Vec2D):
            return self[0] * other[0] + self[1] * other[1]
        return Vec2D(self[0] * other, self[1] * other)

    def __rmul__(self, other):
        if _is_number(other):
            return Vec2D(self[0] * other, self[1] * other)
        return NotImplemented

    def __neg__(self):
        return Vec2D(-self[0], -self[1])

    def __abs__(self):
        return math.hypot(self[0], self[1])

    def rotate(self, angle):
        r = math.radians(angle)
        c, s = math.cos(r), math.sin(r)
        return Vec2D(self[0] * c - self[1] * s, self[0] * s + self[1] * c)

    def __getnewargs__(self):
        return (self[0], self[1])

    def __repr__(self):
        return "(%.2f,%.2f)" % self


# -- turtles ---------------------------------------------------------------------------

_turtles = []
_next_id = [0]
_default = [None]


class _Screen:
    def __init__(self):
        self._bg = ("white", "white")
        self._colormode = 1.0

    def __repr__(self):
        return "<Screen>"

    def bgcolor(self, *args):
        if not args:
            return self._bg[0]
        self._bg = _colour_arg("bgcolor", args)

    def colormode(self, cmode=None):
        if cmode is None:
            return 255 if self._colormode == 255 else 1.0
        if _is_number(cmode) and cmode in (1, 255):
            self._colormode = 255 if cmode == 255 else 1.0
            return None
        raise TurtleGraphicsError(f"colormode() takes 1.0 or 255, not {cmode!r}")

    def mode(self, mode=None):
        if mode is None or mode == "standard":
            return "standard" if mode is None else None
        raise TurtleGraphicsError("Only the 'standard' mode is available: 0 is east, angles turn left.")

    def turtles(self):
        return list(_turtles)

    def clearscreen(self):
        for t in list(_turtles):
            t.clear()

    clear = clearscreen

    def resetscreen(self):
        for t in list(_turtles):
            t.reset()

    reset = resetscreen

    def window_width(self):
        return 640

    def window_height(self):
        return 480

    def getshapes(self):
        return ["arrow", "blank", "circle", "classic", "square", "triangle", "turtle"]

    def _nothing(self, *args, **kwargs):
        return None

    setup = title = tracer = update = delay = screensize = listen = _nothing
    onkey = onkeypress = onkeyrelease = onclick = onscreenclick = ontimer = _nothing
    mainloop = done = exitonclick = bye = register_shape = addshape = _nothing

    @contextlib.contextmanager
    def no_animation(self):
        yield

    def setworldcoordinates(self, *args, **kwargs):
        raise TurtleGraphicsError(
            "setworldcoordinates() is not available in a book: the drawing uses turtle steps around "
            "(0, 0). Draw at the size you want instead, for example forward(100)."
        )

    def textinput(self, *args, **kwargs):
        raise TurtleGraphicsError(
            "textinput() is not available in a book: code here cannot ask for input. Put the value "
            "in a variable instead, like name = 'Ada'."
        )

    def numinput(self, *args, **kwargs):
        raise TurtleGraphicsError(
            "numinput() is not available in a book: code here cannot ask for input. Put the number "
            "in a variable instead, like size = 100."
        )

    def getcanvas(self):
        raise TurtleGraphicsError(
            "getcanvas() is not available in a book: there is no Tk canvas. The reader draws what "
            "the turtle recorded."
        )


_screen = _Screen()


def Screen():
    return _screen


class Turtle:
    """A turtle that records what it does instead of drawing it."""

    def __init__(self, *args, **kwargs):
        self._id = _next_id[0]
        _next_id[0] += 1
        self._x = 0.0
        self._y = 0.0
        self._heading = 0.0
        self._reset_style()
        self._fill = None
        self._poly = None
        self._polygon = None
        self._fullcircle = 360.0
        _turtles.append(self)
        _recorder.add(("new", self._id, (self._x, self._y), self._heading))

    def _reset_style(self):
        self._down = True
        self._pen = ("black", "black")
        self._fillc = ("black", "black")
        self._width = 1
        self._visible = True
        self._shape = "classic"
        self._speed = 3
        self._stretch = (1, 1, 1)
        self._tilt = 0.0

    def __repr__(self):
        return f"<Turtle {self._id} at ({self._x:.2f},{self._y:.2f}) heading {self.heading():g}>"

    # -- units and headings --

    def _deg(self, angle):
        return angle * 360.0 / self._fullcircle

    def _units(self, degrees):
        return degrees * self._fullcircle / 360.0

    def degrees(self, fullcircle=360.0):
        self._fullcircle = _number("degrees", "the full circle", fullcircle)

    def radians(self):
        self._fullcircle = 2 * math.pi

    def _turn_to(self, new, by):
        old = self._heading
        self._heading = _normal_heading(new)
        _recorder.add(("turn", self._id, old, self._heading, by))

    def left(self, angle):
        d = self._deg(_number("left", "the angle", angle))
        self._turn_to(self._heading + d, d)

    def right(self, angle):
        d = self._deg(_number("right", "the angle", angle))
        self._turn_to(self._heading - d, -d)

    lt, rt = left, right

    def setheading(self, to_angle):
        new = _normal_heading(self._deg(_number("setheading", "the heading", to_angle)))
        by = ((new - self._heading + 180.0) % 360.0) - 180.0
        self._turn_to(new, by)

    seth = setheading

    def heading(self):
        return self._units(round(self._heading, 10) % 360.0)

    # -- moving --

    def _move_to(self, x, y):
        if not (math.isfinite(x) and math.isfinite(y)):
            raise OverflowError("the turtle cannot go that far: the position is too large a number")
        start = (self._x, self._y)
        self._x, self._y = float(x), float(y)
        _recorder.add(("move", self._id, start, (self._x, self._y), self._down, self._pen[1], self._width))
        if self._fill is not None:
            self._fill.append((self._x, self._y))
        if self._poly is not None:
            self._poly.append((self._x, self._y))

    def forward(self, distance):
        d = _number("forward", "the distance", distance)
        dx, dy = _direction(self._heading)
        self._move_to(self._x + d * dx, self._y + d * dy)

    def back(self, distance):
        d = _number("back", "the distance", distance)
        dx, dy = _direction(self._heading)
        self._move_to(self._x - d * dx, self._y - d * dy)

    fd = forward
    bk = backward = back

    def _point(self, command, x, y):
        if y is None:
            if isinstance(x, Turtle):
                return x._x, x._y
            if isinstance(x, (tuple, list)) and len(x) == 2 and all(_is_number(v) for v in x):
                return _number(command, "x", x[0]), _number(command, "y", x[1])
            raise TypeError(f"{command}() needs x and y, like {command}(50, 20), or a point (50, 20)")
        if not (_is_number(x) and _is_number(y)):
            raise TypeError(f"{command}() needs x and y, like {command}(50, 20), or a point (50, 20)")
        return _number(command, "x", x), _number(command, "y", y)

    def goto(self, x, y=None):
        self._move_to(*self._point("goto", x, y))

    def setpos(self, x, y=None):
        self._move_to(*self._point("setpos", x, y))

    def setposition(self, x, y=None):
        self._move_to(*self._point("setposition", x, y))

    def setx(self, x):
        self._move_to(_number("setx", "x", x), self._y)

    def sety(self, y):
        self._move_to(self._x, _number("sety", "y", y))

    def home(self):
        self._move_to(0.0, 0.0)
        self.setheading(0)

    def teleport(self, x=None, y=None, *, fill_gap=False):
        nx = self._x if x is None else _number("teleport", "x", x)
        ny = self._y if y is None else _number("teleport", "y", y)
        filling = self._fill is not None
        if filling and not fill_gap:
            self.end_fill()
        down, self._down = self._down, False
        try:
            self._move_to(nx, ny)
        finally:
            self._down = down
        if filling and not fill_gap:
            self.begin_fill()

    def circle(self, radius, extent=None, steps=None):
        radius = _number("circle", "the radius", radius)
        extent = self._fullcircle if extent is None else _number("circle", "the extent", extent)
        if steps is None:
            fraction = abs(extent) / self._fullcircle
            steps = 1 + int(min(11 + abs(radius) / 6.0, 59.0) * fraction)
        elif not isinstance(steps, int) or isinstance(steps, bool) or steps < 1:
            raise TypeError(f"circle() needs a whole number of steps of at least 1, not {steps!r}")
        w = self._deg(extent) / steps
        w2 = 0.5 * w
        chord = 2.0 * radius * math.sin(math.radians(w2))
        if radius < 0:
            chord, w, w2 = -chord, -w, -w2
        self._turn_to(self._heading + w2, w2)
        for _ in range(steps):
            self._step(chord)
            self._turn_to(self._heading + w, w)
        self._turn_to(self._heading - w2, -w2)

    def _step(self, d):
        dx, dy = _direction(self._heading)
        self._move_to(self._x + d * dx, self._y + d * dy)

    # -- pen --

    def penup(self):
        self._down = False

    pu = up = penup

    def pendown(self):
        self._down = True

    pd = down = pendown

    def isdown(self):
        return self._down

    def pencolor(self, *args):
        if not args:
            return self._pen[0]
        self._pen = _colour_arg("pencolor", args)

    def fillcolor(self, *args):
        if not args:
            return self._fillc[0]
        self._fillc = _colour_arg("fillcolor", args)

    def color(self, *args):
        if not args:
            return (self._pen[0], self._fillc[0])
        if len(args) == 2 and not all(_is_number(a) for a in args):
            self._pen = _colour_arg("color", args[:1])
            self._fillc = _colour_arg("color", args[1:])
            return None
        both = _colour_arg("color", args)
        self._pen = self._fillc = both

    def pensize(self, width=None):
        if width is None:
            return self._width
        _number("pensize", "the width", width)
        if width < 0:
            raise ValueError(f"pensize() needs a width of 0 or more, not {width!r}")
        self._width = width

    width = pensize

    def speed(self, speed=None):
        if speed is None:
            return self._speed
        if _is_number(speed) and math.isfinite(speed):
            self._speed = int(speed)

    def dot(self, size=None, *color):
        if not color and isinstance(size, (str, tuple)):
            color, size = (size,), None
        if size is None or size == 0:
            size = self._width + max(self._width, 4)
        else:
            _number("dot", "the size", size)
        css = _colour_arg("dot", color)[1] if color else self._pen[1]
        _recorder.add(("dot", self._id, (self._x, self._y), size, css))

    def write(self, arg, move=False, align="left", font=("Arial", 8, "normal")):
        _recorder.add(("write", self._id, (self._x, self._y), str(arg), self._pen[1]))

    def clear(self):
        _recorder.add(("clear", self._id))
        self._fill = None

    def reset(self):
        _recorder.add(("clear", self._id))
        self._fill = None
        self._poly = None
        self._polygon = None
        if (self._x, self._y) != (0.0, 0.0):
            self._down = False
            self._move_to(0.0, 0.0)
        if self._heading != 0.0:
            self._turn_to(0.0, None)
        self._reset_style()

    # -- fills and polygons --

    def begin_fill(self):
        self._fill = [(self._x, self._y)]

    def end_fill(self):
        points, self._fill = self._fill, None
        if points is not None and len(points) > 2:
            _recorder.add(("fill", self._id, list(points), self._fillc[1]))

    def filling(self):
        return self._fill is not None

    @contextlib.contextmanager
    def fill(self):
        self.begin_fill()
        try:
            yield
        finally:
            self.end_fill()

    def begin_poly(self):
        self._poly = [(self._x, self._y)]

    def end_poly(self):
        if self._poly is not None:
            self._polygon = tuple(Vec2D(x, y) for x, y in self._poly)
        self._poly = None

    def get_poly(self):
        return self._polygon

    @contextlib.contextmanager
    def poly(self):
        self.begin_poly()
        try:
            yield
        finally:
            self.end_poly()

    # -- reading the state --

    def position(self):
        return Vec2D(self._x, self._y)

    pos = position

    def xcor(self):
        return self._x

    def ycor(self):
        return self._y

    def distance(self, x, y=None):
        px, py = self._point("distance", x, y)
        return math.hypot(px - self._x, py - self._y)

    def towards(self, x, y=None):
        px, py = self._point("towards", x, y)
        angle = math.degrees(math.atan2(py - self._y, px - self._x))
        return self._units(round(angle, 10) % 360.0)

    def clone(self):
        copy = Turtle.__new__(type(self))
        copy.__dict__.update(self.__dict__)
        copy._fill = list(self._fill) if self._fill is not None else None
        copy._poly = list(self._poly) if self._poly is not None else None
        copy._id = _next_id[0]
        _next_id[0] += 1
        _turtles.append(copy)
        _recorder.add(("new", copy._id, (copy._x, copy._y), copy._heading))
        return copy

    # -- looks (kept, not drawn) --

    def hideturtle(self):
        self._visible = False

    ht = hideturtle

    def showturtle(self):
        self._visible = True

    st = showturtle

    def isvisible(self):
        return self._visible

    def shape(self, name=None):
        if name is None:
            return self._shape
        self._shape = name

    def shapesize(self, stretch_wid=None, stretch_len=None, outline=None):
        if stretch_wid is None and stretch_len is None and outline is None:
            return self._stretch
        wid, length, line = self._stretch
        if stretch_wid is not None:
            wid = stretch_wid
            length = stretch_wid if stretch_len is None else stretch_len
        elif stretch_len is not None:
            length = stretch_len
        if outline is not None:
            line = outline
        self._stretch = (wid, length, line)

    turtlesize = shapesize

    def tilt(self, angle):
        self._tilt = (self._tilt + self._deg(_number("tilt", "the angle", angle))) % 360.0

    def settiltangle(self, angle):
        self._tilt = self._deg(_number("settiltangle", "the angle", angle)) % 360.0

    def tiltangle(self, angle=None):
        if angle is None:
            return self._units(self._tilt)
        self.settiltangle(angle)

    def pen(self, pen=None, **pendict):
        if pen is None and not pendict:
            return {
                "shown": self._visible,
                "pendown": self._down,
                "pencolor": self._pen[0],
                "fillcolor": self._fillc[0],
                "pensize": self._width,
                "speed": self._speed,
                "resizemode": "noresize",
                "stretchfactor": self._stretch[:2],
                "outline": self._stretch[2],
                "tilt": self._tilt,
            }
        settings = dict(pen or {})
        settings.update(pendict)
        if "shown" in settings:
            self._visible = bool(settings["shown"])
        if "pendown" in settings:
            self._down = bool(settings["pendown"])
        if "pencolor" in settings:
            self.pencolor(settings["pencolor"])
        if "fillcolor" in settings:
            self.fillcolor(settings["fillcolor"])
        if "pensize" in settings:
            self.pensize(settings["pensize"])
        if "speed" in settings:
            self.speed(settings["speed"])
        if "tilt" in settings:
            self.settiltangle(settings["tilt"])

    def stamp(self):
        return 0

    def _nothing(self, *args, **kwargs):
        return None

    clearstamp = clearstamps = setundobuffer = onclick = ondrag = onrelease = _nothing

    def undobufferentries(self):
        return 0

    def undo(self):
        raise TurtleGraphicsError(
            "undo() is not available in a book: the drawing is recorded as it happens. Use clear() "
            "to start the drawing again, or move with penup() so nothing is drawn."
        )

    def getturtle(self):
        return self

    getpen = getturtle

    def getscreen(self):
        return _screen


RawTurtle = Turtle
Pen = Turtle


def _get_default():
    if _default[0] is None:
        _default[0] = Turtle()
    return _default[0]


def getturtle():
    return _get_default()


getpen = getturtle


def getscreen():
    return _screen


def _turtle_function(name):
    def call(*args, **kwargs):
        return getattr(_get_default(), name)(*args, **kwargs)

    call.__name__ = call.__qualname__ = name
    call.__doc__ = getattr(Turtle, name).__doc__
    return call


def _screen_function(name):
    def call(*args, **kwargs):
        return getattr(_screen, name)(*args, **kwargs)

    call.__name__ = call.__qualname__ = name
    return call


_TURTLE_FUNCTIONS = """
forward fd back bk backward left lt right rt goto setpos setposition setx sety setheading seth home
circle dot write stamp penup pu up pendown pd down isdown pencolor fillcolor color pensize width
begin_fill end_fill filling speed hideturtle ht showturtle st isvisible shape shapesize position pos
xcor ycor heading distance towards clear reset degrees radians teleport clone undo setundobuffer
undobufferentries pen turtlesize tilt settiltangle tiltangle begin_poly end_poly get_poly
clearstamp clearstamps ondrag onrelease fill poly
""".split()

_SCREEN_FUNCTIONS = """
bgcolor colormode mode setup title tracer update delay screensize window_width window_height listen
onkey onkeypress onkeyrelease onclick onscreenclick ontimer mainloop done exitonclick bye
clearscreen resetscreen turtles setworldcoordinates numinput textinput getcanvas getshapes
register_shape addshape no_animation
""".split()

for _name in _TURTLE_FUNCTIONS:
    globals()[_name] = _turtle_function(_name)
for _name in _SCREEN_FUNCTIONS:
    globals()[_name] = _screen_function(_name)
del _name

__all__ += _TURTLE_FUNCTIONS + _SCREEN_FUNCTIONS + ["getturtle", "getpen", "getscreen"]
