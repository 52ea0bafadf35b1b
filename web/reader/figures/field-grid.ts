// A scalar field f(x, y) sampled on a grid over a plane: its extent, the level values that read
// well, the level curves traced by marching squares (segments, and the same joined into
// polylines for drawing), and the eight shading steps of a heatmap. Pure functions over numbers.
import { decimals, niceStep, round, type Bounds, type Point } from './numbers';

/** A field sampled at (nx + 1)·(ny + 1) grid points, row by row from the bottom, NaN where it has no value. */
export interface FieldGrid {
  readonly bounds: Bounds;
  readonly nx: number;
  readonly ny: number;
  readonly values: Float64Array;
}

/** Where a field is lowest and highest (the first grid point reaching each). */
export interface FieldExtent {
  readonly min: number;
  readonly max: number;
  readonly argmin: Point;
  readonly argmax: Point;
}

/** The cells across the longer side of a plane by default. */
export const FIELD_CELLS = 48;
/** The most levels a field draws. */
export const MAX_LEVELS = 200;
/** The shading steps of a heatmap. */
export const HEAT_BINS = 8;

/** Samples f over the bounds: `n` cells on the longer side, the other side in proportion, at least 2 each. */
export function sampleField(
  f: (x: number, y: number) => number | undefined,
  bounds: Bounds,
  n = FIELD_CELLS,
): FieldGrid {
  const w = bounds.xmax - bounds.xmin;
  const h = bounds.ymax - bounds.ymin;
  const nx = Math.max(2, w >= h ? n : Math.round((n * w) / h));
  const ny = Math.max(2, h >= w ? n : Math.round((n * h) / w));
  const values = new Float64Array((nx + 1) * (ny + 1));
  let k = 0;
  for (let j = 0; j <= ny; j++) {
    const y = bounds.ymin + (h * j) / ny;
    for (let i = 0; i <= nx; i++) {
      let v: number | undefined;
      try {
        v = f(bounds.xmin + (w * i) / nx, y);
      } catch {
        v = undefined;
      }
      values[k++] = typeof v === 'number' && Number.isFinite(v) ? v : NaN;
    }
  }
  return { bounds, nx, ny, values };
}

/** The world point of grid node (i, j). */
export function gridPoint(grid: FieldGrid, i: number, j: number): Point {
  const { bounds: b, nx, ny } = grid;
  return { x: b.xmin + ((b.xmax - b.xmin) * i) / nx, y: b.ymin + ((b.ymax - b.ymin) * j) / ny };
}

/** The lowest and highest values and where they are first reached; nothing when f has no value anywhere. */
export function fieldExtent(grid: FieldGrid): FieldExtent | undefined {
  let lo = -1;
  let hi = -1;
  const v = grid.values;
  for (let k = 0; k < v.length; k++) {
    if (Number.isNaN(v[k])) continue;
    if (lo < 0 || v[k] < v[lo]) lo = k;
    if (hi < 0 || v[k] > v[hi]) hi = k;
  }
  if (lo < 0) return undefined;
  const at = (k: number) => gridPoint(grid, k % (grid.nx + 1), Math.floor(k / (grid.nx + 1)));
  return { min: v[lo], max: v[hi], argmin: at(lo), argmax: at(hi) };
}

/** Whether any grid point has no value. */
export function hasHoles(grid: FieldGrid): boolean {
  return grid.values.some(Number.isNaN);
}

/** How levels are asked for: a count, or the level values themselves. */
export type LevelsOption = number | readonly number[] | undefined;

/**
 * The levels strictly between lo and hi: a list's own values, else the multiples of `step` (or the
 * nice step of the span for the count asked, default 10), at most 200.
 */
export function fieldLevels(lo: number, hi: number, option: LevelsOption, step?: number): number[] {
  if (!(hi > lo)) return [];
  if (Array.isArray(option))
    return [...new Set(option.filter((v) => v > lo && v < hi))].sort((a, b) => a - b).slice(0, MAX_LEVELS);
  const count = typeof option === 'number' && option >= 1 ? option : 10;
  const s = step ?? niceStep(hi - lo, count);
  const d = decimals(s);
  const out: number[] = [];
  for (let k = Math.floor(lo / s) + 1; out.length < MAX_LEVELS; k++) {
    const v = round(k * s, d);
    if (v >= hi) break;
    if (v > lo) out.push(v);
  }
  return out;
}

/** The edges each marching-squares code joins (0 bottom, 1 right, 2 top, 3 left); saddles are decided apart. */
const EDGES: readonly (readonly (readonly [number, number])[])[] = [
  [],
  [[3, 0]],
  [[0, 1]],
  [[3, 1]],
  [[1, 2]],
  [],
  [[0, 2]],
  [[3, 2]],
  [[3, 2]],
  [[0, 2]],
  [],
  [[1, 2]],
  [[3, 1]],
  [[0, 1]],
  [[3, 0]],
  [],
];

/** The segments of one level curve, traced cell by cell; each is a pair of world points. */
export function levelSegments(grid: FieldGrid, level: number): [Point, Point][] {
  const { nx, ny, values: v, bounds: b } = grid;
  const cw = (b.xmax - b.xmin) / nx;
  const ch = (b.ymax - b.ymin) / ny;
  const out: [Point, Point][] = [];
  const t = (a: number, c: number) => (a === c ? 0.5 : (level - a) / (c - a));
  for (let j = 0; j < ny; j++) {
    for (let i = 0; i < nx; i++) {
      const k = j * (nx + 1) + i;
      const bl = v[k];
      const br = v[k + 1];
      const tr = v[k + nx + 2];
      const tl = v[k + nx + 1];
      if (Number.isNaN(bl) || Number.isNaN(br) || Number.isNaN(tr) || Number.isNaN(tl)) continue;
      const code = (bl >= level ? 1 : 0) | (br >= level ? 2 : 0) | (tr >= level ? 4 : 0) | (tl >= level ? 8 : 0);
      if (code === 0 || code === 15) continue;
      const x0 = b.xmin + i * cw;
      const y0 = b.ymin + j * ch;
      const edge = (e: number): Point => {
        if (e === 0) return { x: x0 + t(bl, br) * cw, y: y0 };
        if (e === 1) return { x: x0 + cw, y: y0 + t(br, tr) * ch };
        if (e === 2) return { x: x0 + t(tl, tr) * cw, y: y0 + ch };
        return { x: x0, y: y0 + t(bl, tl) * ch };
      };
      let pairs = EDGES[code];
      if (code === 5 || code === 10) {
        const high = (bl + br + tr + tl) / 4 >= level;
        const joinsBottomRight = code === 5 ? high : !high;
        pairs = joinsBottomRight
          ? [
              [0, 1],
              [2, 3],
            ]
          : [
              [3, 0],
              [1, 2],
            ];
      }
      for (const [a, c] of pairs) out.push([edge(a), edge(c)]);
    }
  }
  return out;
}

/** Segments joined end to end into polylines (ends that meet to within a millionth of the plane's span). */
export function joinSegments(segments: readonly (readonly [Point, Point])[], bounds: Bounds): Point[][] {
  const tol = 1e-6 * Math.max(bounds.xmax - bounds.xmin, bounds.ymax - bounds.ymin);
  const key = (p: Point) => `${Math.round(p.x / tol)},${Math.round(p.y / tol)}`;
  const ends = new Map<string, number[]>();
  segments.forEach(([a, b], s) => {
    for (const p of [a, b]) {
      const k = key(p);
      const list = ends.get(k);
      if (list) list.push(s);
      else ends.set(k, [s]);
    }
  });
  const used = new Uint8Array(segments.length);
  const next = (p: Point): number | undefined => ends.get(key(p))?.find((s) => !used[s]);
  const lines: Point[][] = [];
  for (let s = 0; s < segments.length; s++) {
    if (used[s]) continue;
    used[s] = 1;
    const line: Point[] = [segments[s][0], segments[s][1]];
    // Grow forward from the last point, then backward from the first.
    for (const forward of [true, false]) {
      for (;;) {
        const tip = forward ? line[line.length - 1] : line[0];
        const n = next(tip);
        if (n === undefined) break;
        used[n] = 1;
        const [a, b] = segments[n];
        const other = key(a) === key(tip) ? b : a;
        if (forward) line.push(other);
        else line.unshift(other);
      }
    }
    lines.push(line);
  }
  return lines;
}

/** The shading step, 0 to 7, of every cell whose four corners have values (−1 for the others). */
export function heatBins(grid: FieldGrid, scale: { readonly min: number; readonly max: number }): Int8Array {
  const { nx, ny, values: v } = grid;
  const out = new Int8Array(nx * ny).fill(-1);
  const span = scale.max - scale.min;
  for (let j = 0; j < ny; j++) {
    for (let i = 0; i < nx; i++) {
      const k = j * (nx + 1) + i;
      const m = (v[k] + v[k + 1] + v[k + nx + 1] + v[k + nx + 2]) / 4;
      if (Number.isNaN(m)) continue;
      const bin = span > 0 ? Math.floor(((m - scale.min) / span) * HEAT_BINS) : 0;
      out[j * nx + i] = Math.min(HEAT_BINS - 1, Math.max(0, bin));
    }
  }
  return out;
}
