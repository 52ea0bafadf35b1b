// The image of the square grid under a 2 × 2 matrix: the lines k·n·e1 + t·e2 and k·n·e2 + t·e1
// (e1, e2 its columns, n the spacing) that cross the view, clipped to it, with k = 0 as the axes.
import { lineThroughBox } from './geometry';
import type { Bounds, Point } from './numbers';

/** A line from one point to another. */
export type Pair = readonly [Point, Point];

/** The lines and the two axes of a transformed grid. */
export interface Lattice {
  readonly lines: readonly Pair[];
  readonly axes: readonly Pair[];
}

/** The most lines of one family; a longer run keeps this many around its middle. */
export const MAX_LATTICE_LINES = 160;

const EMPTY: Lattice = Object.freeze({ lines: [], axes: [] });

/** One family: the lines through k·n·step in the direction `along`, for the k between lo and hi. */
function family(step: Point, along: Point, n: number, lo: number, hi: number, view: Bounds): Lattice {
  let first = Math.ceil(lo - 1e-9);
  let last = Math.floor(hi + 1e-9);
  if (last - first + 1 > MAX_LATTICE_LINES) {
    const mid = Math.round((first + last) / 2);
    first = mid - MAX_LATTICE_LINES / 2;
    last = first + MAX_LATTICE_LINES - 1;
  }
  const lines: Pair[] = [];
  const axes: Pair[] = [];
  const span = Math.max(view.xmax - view.xmin, view.ymax - view.ymin);
  for (let k = first; k <= last; k++) {
    const clipped = lineThroughBox({ x: k * n * step.x, y: k * n * step.y }, along, view);
    // A line that only touches a corner of the view draws nothing.
    if (!clipped || Math.hypot(clipped[1].x - clipped[0].x, clipped[1].y - clipped[0].y) <= 1e-9 * span) continue;
    (k === 0 ? axes : lines).push(clipped);
  }
  return { lines, axes };
}

/** The lattice of a matrix's image in the view at spacing n; a flat image gives only the axis along its longer column. */
export function latticeLines(m: readonly (readonly number[])[], n: number, view: Bounds): Lattice {
  const [[a, b], [c, d]] = m;
  const biggest = Math.max(Math.abs(a), Math.abs(b), Math.abs(c), Math.abs(d));
  if (!(n > 0) || !(biggest > 0) || ![a, b, c, d].every(Number.isFinite)) return EMPTY;
  const e1 = { x: a, y: c };
  const e2 = { x: b, y: d };
  const det = a * d - b * c;
  if (Math.abs(det) <= 1e-12 * biggest * biggest) {
    const longer = Math.hypot(e1.x, e1.y) >= Math.hypot(e2.x, e2.y) ? e1 : e2;
    const axis = lineThroughBox({ x: 0, y: 0 }, longer, view);
    return { lines: [], axes: axis ? [axis] : [] };
  }
  // Each corner of the view in the matrix's own coordinates says which k can reach it.
  const corners = [
    { x: view.xmin, y: view.ymin },
    { x: view.xmax, y: view.ymin },
    { x: view.xmin, y: view.ymax },
    { x: view.xmax, y: view.ymax },
  ].map((p) => ({ u: (d * p.x - b * p.y) / det / n, v: (-c * p.x + a * p.y) / det / n }));
  const us = corners.map((q) => q.u);
  const vs = corners.map((q) => q.v);
  const alongE2 = family(e1, e2, n, Math.min(...us), Math.max(...us), view);
  const alongE1 = family(e2, e1, n, Math.min(...vs), Math.max(...vs), view);
  return { lines: [...alongE2.lines, ...alongE1.lines], axes: [...alongE2.axes, ...alongE1.axes] };
}
