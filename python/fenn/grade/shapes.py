"""Reading a turtle drawing as a picture: its lines, length, extent, corners and closed shapes."""

import math

from .trace import Clear, Move, New, Turn, distance, parse_trace, signed_turn

__all__ = [
    "Segment",
    "segments",
    "path_length",
    "bounding_box",
    "points_visited",
    "turn_angles",
    "closed_path",
    "closed_polygon",
    "MAX_STROKES",
]

ZERO = 1e-9
STRAIGHTNESS = 1e-6
MAX_STROKES = 2000


class Segment:
    """One straight line still on the canvas."""

    __slots__ = ("start", "end", "t", "color", "width")

    def __init__(self, start, end, t, color, width):
        for name, value in zip(self.__slots__, (start, end, t, color, width)):
            object.__setattr__(self, name, value)

    def __setattr__(self, name, value):
        raise AttributeError("a Segment cannot be changed")

    @property
    def length(self):
        return distance(self.start, self.end)

    def __eq__(self, other):
        if not isinstance(other, Segment):
            return NotImplemented
        return all(getattr(self, f) == getattr(other, f) for f in self.__slots__)

    def __hash__(self):
        return hash((self.start, self.end, self.t, self.color, self.width))

    def __repr__(self):
        return f"Segment({self.start!r}, {self.end!r}, t={self.t}, color={self.color!r}, width={self.width!r})"


def _events(trace, turtle):
    events = parse_trace(trace).events
    if turtle is None:
        return events
    return tuple(e for e in events if e.t == turtle)


def segments(trace, turtle=None):
    out = []
    for event in _events(trace, turtle):
        if isinstance(event, Clear):
            out = [s for s in out if s.t != event.t]
        elif isinstance(event, Move) and event.pen and event.length > ZERO:
            out.append(Segment(event.start, event.end, event.t, event.color, event.width))
    return out


def path_length(trace, turtle=None):
    return math.fsum(s.length for s in segments(trace, turtle))


def bounding_box(trace, turtle=None):
    segs = segments(trace, turtle)
    if not segs:
        return None
    xs = [p[0] for s in segs for p in (s.start, s.end)]
    ys = [p[1] for s in segs for p in (s.start, s.end)]
    return (min(xs), min(ys), max(xs), max(ys))


def points_visited(trace, turtle=None):
    out = []

    def stand(point):
        if not out or out[-1] != point:
            out.append(point)

    for event in _events(trace, turtle):
        if isinstance(event, New):
            stand(event.at)
        elif isinstance(event, Move):
            stand(event.start)
            stand(event.end)
    return out


def turn_angles(trace, turtle=None):
    events = _events(trace, turtle)
    if turtle is None:
        order = []
        for e in events:
            if e.t not in order:
                order.append(e.t)
    else:
        order = [turtle]
    result = []
    for t in order:
        corners, drawn, pending = [], False, 0.0

        def flush():
            turn = signed_turn(pending)
            if abs(turn) > ZERO:
                corners.append(turn)

        for event in events:
            if event.t != t:
                continue
            if isinstance(event, Clear):
                corners, drawn, pending = [], False, 0.0
            elif isinstance(event, Turn):
                if drawn:
                    pending += event.angle
            elif isinstance(event, Move) and event.length > ZERO:
                if drawn:
                    flush()
                if event.pen:
                    drawn = True
                pending = 0.0
        flush()
        result.extend(corners)
    return result


# -- closed loops -----------------------------------------------------------------


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def _cross(u, v):
    return u[0] * v[1] - u[1] * v[0]


def _dot(u, v):
    return u[0] * v[0] + u[1] * v[1]


def _turn_at(a, b, c):
    u, v = _sub(b, a), _sub(c, b)
    return math.degrees(math.atan2(_cross(u, v), _dot(u, v)))


def _point_segment_distance(p, a, b):
    ab = _sub(b, a)
    length2 = _dot(ab, ab)
    if length2 == 0:
        return distance(p, a)
    u = max(0.0, min(1.0, _dot(_sub(p, a), ab) / length2))
    return distance(p, (a[0] + ab[0] * u, a[1] + ab[1] * u))


def _strictly_between(p, a, b, tol):
    """p projects strictly inside a-b and lies within tol of its line."""
    ab = _sub(b, a)
    length2 = _dot(ab, ab)
    if length2 == 0:
        return False
    u = _dot(_sub(p, a), ab) / length2
    if not 0.0 < u < 1.0:
        return False
    return abs(_cross(ab, _sub(p, a))) / math.sqrt(length2) <= tol


def _join_runs(segs):
    runs = []
    for s in segs:
        if runs:
            prev = runs[-1]
            dp, ds = _sub(prev.end, prev.start), _sub(s.end, s.start)
            if (
                prev.t == s.t
                and s.start == prev.end
                and _dot(dp, ds) > 0
                and abs(_cross(dp, ds)) <= STRAIGHTNESS * math.hypot(*dp)
            ):
                runs[-1] = Segment(prev.start, s.end, prev.t, prev.color, prev.width)
                continue
        runs.append(s)
    return runs


class _Grid:
    def __init__(self, cell):
        self.cell = cell
        self.cells = {}

    def key(self, p):
        return (math.floor(p[0] / self.cell), math.floor(p[1] / self.cell))

    def add(self, p, index):
        self.cells.setdefault(self.key(p), []).append(index)

    def near(self, p):
        kx, ky = self.key(p)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                yield from self.cells.get((kx + dx, ky + dy), ())


def closed_path(trace, tol=1e-6, turtle=None, *, straight=1.0):
    """The corners of the drawing, in drawing order, when it is one closed loop; else None."""
    if tol < 0:
        raise ValueError("closed_path: tol must not be negative")
    if not straight >= 0:
        raise ValueError("closed_path: straight must be an angle of at least 0 degrees")
    runs = _join_runs(segments(trace, turtle))
    if not runs:
        return None

    vertices, exact, grid = [], {}, _Grid(max(tol, ZERO))

    def vertex(p):
        if p in exact:
            return exact[p]
        candidates = [i for i in grid.near(p) if distance(vertices[i], p) <= tol]
        if candidates:
            index = min(candidates)
        else:
            index = len(vertices)
            vertices.append(p)
            grid.add(p, index)
        exact[p] = index
        return index

    ends = [(vertex(s.start), vertex(s.end)) for s in runs]
    lines = sorted({(min(a, b), max(a, b)) for a, b in ends if a != b})
    if len(lines) > MAX_STROKES:
        return None

    xs = [v[0] for v in vertices]
    ys = [v[1] for v in vertices]
    extent = max(max(xs) - min(xs), max(ys) - min(ys))
    cell = max(2 * tol, extent / math.sqrt(len(vertices)), ZERO)
    split_grid = _Grid(cell)
    for i, v in enumerate(vertices):
        split_grid.add(v, i)
    edges = set()
    for a, b in lines:
        pa, pb = vertices[a], vertices[b]
        ab = _sub(pb, pa)
        length = math.hypot(*ab)
        length2 = length * length
        steps = max(1, math.ceil(2 * length / cell))
        inner = {}
        for k in range(steps + 1):
            sample = (pa[0] + ab[0] * k / steps, pa[1] + ab[1] * k / steps)
            for c in split_grid.near(sample):
                if c in (a, b) or c in inner:
                    continue
                pc = vertices[c]
                u = _dot(_sub(pc, pa), ab) / length2
                if 0.0 < u < 1.0 and abs(_cross(ab, _sub(pc, pa))) / length <= tol:
                    inner[c] = u
        chain = [a] + sorted(inner, key=lambda c: (inner[c], c)) + [b]
        for x, y in zip(chain, chain[1:]):
            if x != y:
                edges.add((min(x, y), max(x, y)))
    if not edges:
        return None

    neighbours = {}
    for x, y in sorted(edges):
        neighbours.setdefault(x, []).append(y)
        neighbours.setdefault(y, []).append(x)
    if any(len(n) != 2 for n in neighbours.values()):
        return None
    first_start, first_end = ends[0]
    first = runs[0]
    if first_start in neighbours:
        start = first_start
        step = neighbours[start][0]
        for n in neighbours[start]:
            if n == first_end or _point_segment_distance(vertices[n], first.start, first.end) <= tol:
                step = n
                break
    else:
        start = min(neighbours)
        step = neighbours[start][0]
    walk, previous, current = [start], start, step
    while current != start:
        walk.append(current)
        a, b = neighbours[current]
        previous, current = current, (b if a == previous else a)
        if len(walk) > len(neighbours):
            return None
    if len(walk) != len(neighbours):
        return None

    points = [vertices[i] for i in walk]
    removed = True
    while removed and len(points) >= 3:
        removed = False
        kept = []
        n = len(points)
        for i, p in enumerate(points):
            before = kept[-1] if kept else points[-1]
            after = points[(i + 1) % n]
            if abs(_turn_at(before, p, after)) < straight and _strictly_between(p, before, after, tol):
                removed = True
                continue
            kept.append(p)
        points = kept
    return points if len(points) >= 3 else None


def _edges_distance(a, b, c, d):
    d1, d2 = _cross(_sub(b, a), _sub(c, a)), _cross(_sub(b, a), _sub(d, a))
    d3, d4 = _cross(_sub(d, c), _sub(a, c)), _cross(_sub(d, c), _sub(b, c))
    if ((d1 > 0 > d2) or (d1 < 0 < d2)) and ((d3 > 0 > d4) or (d3 < 0 < d4)):
        return 0.0
    return min(
        _point_segment_distance(a, c, d),
        _point_segment_distance(b, c, d),
        _point_segment_distance(c, a, b),
        _point_segment_distance(d, a, b),
    )


def closed_polygon(trace, sides, side, tol=1e-6, *, regular=True, angle_tol=1.0, turtle=None):
    """Whether the drawing is one simple closed polygon with `sides` sides of length `side`."""
    if not isinstance(sides, int) or isinstance(sides, bool) or sides < 3:
        raise ValueError("closed_polygon: sides must be an integer of at least 3")
    if tol < 0:
        raise ValueError("closed_polygon: tol must not be negative")
    trace = parse_trace(trace)
    box = bounding_box(trace, turtle)
    if box is None:
        return False
    reach = (sides // 2) * (side + tol) + 2 * tol
    if box[2] - box[0] > reach or box[3] - box[1] > reach:
        return False
    corners = closed_path(trace, tol, turtle, straight=180 / sides)
    if corners is None or len(corners) != sides:
        return False
    edges = [(corners[i], corners[(i + 1) % sides]) for i in range(sides)]
    if any(abs(distance(a, b) - side) > tol for a, b in edges):
        return False
    for i in range(sides):
        for j in range(i + 1, sides):
            if j - i in (1, sides - 1):
                continue
            if _edges_distance(*edges[i], *edges[j]) <= tol:
                return False
    if regular:
        expected = 360 / sides
        turns = [_turn_at(corners[i - 1], corners[i], corners[(i + 1) % sides]) for i in range(sides)]
        sign = 1 if turns[0] >= 0 else -1
        if any(abs(t * sign - expected) > angle_tol for t in turns):
            return False
    return True
