// The geometry every figure shares: the view transform between world and drawing units, bounds
// read from a plane view, nearest points, ellipses, lines through a box, clipping, centroids and
// cells. Pure functions over plain values.
import type { Bounds, Point } from './numbers';
import { numberText } from './numbers';

/** The drawing width of a plane in view units, and the margin on every side. */
export const DRAW_WIDTH = 480;
/** The margin around the drawing area, in view units. */
export const PAD = 20;

/** The mapping between world coordinates and the figure's view units. */
export interface ViewTransform {
  readonly bounds: Bounds;
  readonly scale: number;
  readonly pad: number;
  readonly width: number;
  readonly height: number;
  toView(p: Point): Point;
  toWorld(p: Point): Point;
}

/** Bounds checked: every one finite and each range with lo < hi; throws a range error otherwise. */
export function checkBounds(b: Bounds): Bounds {
  for (const v of [b.xmin, b.xmax, b.ymin, b.ymax]) {
    if (typeof v !== 'number' || !Number.isFinite(v)) {
      throw new RangeError(`plane bounds must be finite numbers, got ${String(v)}`);
    }
  }
  if (!(b.xmin < b.xmax) || !(b.ymin < b.ymax)) {
    throw new RangeError(
      `plane(${numberText(b.xmin)}..${numberText(b.xmax)}, ${numberText(b.ymin)}..${numberText(b.ymax)}) is empty: each range needs lo < hi`,
    );
  }
  return b;
}

/** A view as four numbers, or a parsed plane view whose x.lo.value … y.hi.value give them; undefined otherwise. */
export function boundsOf(view: unknown): Bounds | undefined {
  const v = view as Record<string, unknown> | null | undefined;
  if (!v || typeof v !== 'object') return undefined;
  if (['xmin', 'xmax', 'ymin', 'ymax'].every((k) => typeof v[k] === 'number')) return v as unknown as Bounds;
  const at = (axis: string, end: string) =>
    (((v[axis] as Record<string, unknown> | undefined)?.[end] as Record<string, unknown> | undefined)?.value ??
      undefined) as unknown;
  const nums = [at('x', 'lo'), at('x', 'hi'), at('y', 'lo'), at('y', 'hi')];
  if (!nums.every((n) => typeof n === 'number')) return undefined;
  const [xmin, xmax, ymin, ymax] = nums as number[];
  return { xmin, xmax, ymin, ymax };
}

/** The names of a plane view's axes ("x" and "y" unless its field names them). */
export function axisNames(view: unknown): { readonly x: string; readonly y: string } {
  const field = (view as { field?: { x?: unknown; y?: unknown } } | null | undefined)?.field;
  return {
    x: typeof field?.x === 'string' ? field.x : 'x',
    y: typeof field?.y === 'string' ? field.y : 'y',
  };
}

/** The transform of a plane over checked bounds: 480 units wide plus a margin of 20, equal scale on both axes. */
export function viewTransform(bounds: Bounds): ViewTransform {
  const b = checkBounds(bounds);
  const scale = DRAW_WIDTH / (b.xmax - b.xmin);
  return Object.freeze({
    bounds: b,
    scale,
    pad: PAD,
    width: DRAW_WIDTH + 2 * PAD,
    height: (b.ymax - b.ymin) * scale + 2 * PAD,
    toView: (p: Point) => ({ x: PAD + (p.x - b.xmin) * scale, y: PAD + (b.ymax - p.y) * scale }),
    toWorld: (p: Point) => ({ x: b.xmin + (p.x - PAD) / scale, y: b.ymax - (p.y - PAD) / scale }),
  });
}

const d2 = (a: Point, b: Point) => (a.x - b.x) ** 2 + (a.y - b.y) ** 2;

/** The index of the point nearest p (the first on a tie), or −1 for none. */
export function nearestIndex(p: Point, points: readonly Point[]): number {
  let best = -1;
  let bestD = Infinity;
  points.forEach((q, i) => {
    const d = d2(p, q);
    if (d < bestD) {
      best = i;
      bestD = d;
    }
  });
  return best;
}

/** The indices of the k points nearest p, by distance then index. */
export function kNearest(p: Point, points: readonly Point[], k: number): number[] {
  return points
    .map((q, i) => ({ i, d: d2(p, q) }))
    .sort((a, b) => a.d - b.d || a.i - b.i)
    .slice(0, Math.min(points.length, Math.floor(k)))
    .map((e) => e.i);
}

/** n points of an ellipse with half axes a and b, turned by angle (radians) about its centre. */
export function ellipse(centre: Point, a: number, b: number, angle: number, n = 180): Point[] {
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  return Array.from({ length: n }, (_, k) => {
    const t = (2 * Math.PI * k) / n;
    const x = a * Math.cos(t);
    const y = b * Math.sin(t);
    return { x: centre.x + x * c - y * s, y: centre.y + x * s + y * c };
  });
}

/** The infinite line through p along direction, clipped to the bounds; undefined when it misses. */
export function lineThroughBox(p: Point, direction: Point, b: Bounds): [Point, Point] | undefined {
  let t0 = -Infinity;
  let t1 = Infinity;
  for (const [o, d, lo, hi] of [
    [p.x, direction.x, b.xmin, b.xmax],
    [p.y, direction.y, b.ymin, b.ymax],
  ] as const) {
    if (Math.abs(d) < 1e-15) {
      if (o < lo || o > hi) return undefined;
      continue;
    }
    const a = (lo - o) / d;
    const c = (hi - o) / d;
    t0 = Math.max(t0, Math.min(a, c));
    t1 = Math.min(t1, Math.max(a, c));
  }
  if (!(t0 <= t1) || !Number.isFinite(t0) || !Number.isFinite(t1)) return undefined;
  return [
    { x: p.x + t0 * direction.x, y: p.y + t0 * direction.y },
    { x: p.x + t1 * direction.x, y: p.y + t1 * direction.y },
  ];
}

/** The part of segment a–b inside the bounds (Liang–Barsky), or undefined when it lies wholly outside. */
export function clipSegment(a: Point, b: Point, box: Bounds): [Point, Point] | undefined {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  let t0 = 0;
  let t1 = 1;
  const edges: [number, number][] = [
    [-dx, a.x - box.xmin],
    [dx, box.xmax - a.x],
    [-dy, a.y - box.ymin],
    [dy, box.ymax - a.y],
  ];
  for (const [p, q] of edges) {
    if (p === 0) {
      if (q < 0) return undefined;
      continue;
    }
    const r = q / p;
    if (p < 0) t0 = Math.max(t0, r);
    else t1 = Math.min(t1, r);
    if (t0 > t1) return undefined;
  }
  return [
    { x: a.x + t0 * dx, y: a.y + t0 * dy },
    { x: a.x + t1 * dx, y: a.y + t1 * dy },
  ];
}

/** The corners origin, origin+a, origin+a+b, origin+b. */
export function parallelogramCorners(a: Point, b: Point, origin: Point = { x: 0, y: 0 }): Point[] {
  return [
    origin,
    { x: origin.x + a.x, y: origin.y + a.y },
    { x: origin.x + a.x + b.x, y: origin.y + a.y + b.y },
    { x: origin.x + b.x, y: origin.y + b.y },
  ];
}

/** The mean of the points; (0, 0) for none. */
export function centroid(points: readonly Point[]): Point {
  if (points.length === 0) return { x: 0, y: 0 };
  return {
    x: points.reduce((s, p) => s + p.x, 0) / points.length,
    y: points.reduce((s, p) => s + p.y, 0) / points.length,
  };
}

/** One cell of a divided rectangle, with whether it is shaded. */
export interface CellBox {
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
  readonly shaded: boolean;
}

/** The cells between `from` and `to`, row by row from the top, left to right; the first `shaded` are shaded. */
export function cells(from: Point, to: Point, nx: number, ny: number, shaded: number): CellBox[] {
  const cols = Math.max(1, Math.floor(nx));
  const rows = Math.max(1, Math.floor(ny));
  const left = Math.min(from.x, to.x);
  const top = Math.max(from.y, to.y);
  const w = Math.abs(to.x - from.x) / cols;
  const h = Math.abs(to.y - from.y) / rows;
  const out: CellBox[] = [];
  for (let r = 0; r < rows; r++)
    for (let c = 0; c < cols; c++) {
      const k = r * cols + c;
      out.push({
        x0: left + c * w,
        y0: top - (r + 1) * h,
        x1: left + (c + 1) * w,
        y1: top - r * h,
        shaded: k < shaded,
      });
    }
  return out;
}

/** The kinds a plane item can have in an author's show list. */
const PLANE_ITEM_KINDS = new Set(['arrow', 'point', 'segment', 'polygon', 'parallelogram']);

/** Whether a show item's kind draws on a plane. */
export function isPlaneItemKind(kind: string): boolean {
  return PLANE_ITEM_KINDS.has(kind);
}
