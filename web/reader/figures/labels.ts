// Label layout: where a figure's text labels go so that they avoid each other, the axes, the tick
// labels and the lines drawn. Each label tries candidate anchors and directions in order and takes
// the cheapest place; pure, in view units.
import type { Point } from './numbers';

/** A box in view units. */
export interface Box {
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
}

/** One place to try: an anchor point and the direction the label leans from it (none: centred on it). */
export interface Candidate {
  readonly at: Point;
  readonly dir?: Point;
}

/** Where a label went: its anchor, text alignment, baseline and box. */
export interface PlacedLabel {
  readonly x: number;
  readonly y: number;
  readonly anchor: 'start' | 'middle' | 'end';
  readonly box: Box;
  readonly cost: number;
}

/** What a layout knows: the figure's size, the gap, and the boxes to avoid. */
export interface LabelSpace {
  readonly width: number;
  readonly height: number;
  /** The distance of a label from its anchor, in view units. */
  readonly gap: number;
  /** Axes and tick labels. */
  readonly fixed: readonly Box[];
  /** Labels already placed (they count twice). */
  readonly placed: Box[];
  /** Small boxes along the lines drawn. */
  readonly samples: readonly Box[];
}

/** The box of a text of `width` at size h whose anchor is at x with baseline y. */
export function textBox(x: number, y: number, width: number, h: number, anchor: 'start' | 'middle' | 'end'): Box {
  const x0 = anchor === 'start' ? x : anchor === 'end' ? x - width : x - width / 2;
  return { x0, y0: y - 0.8 * h, x1: x0 + width, y1: y + 0.25 * h };
}

/** The area two boxes share. */
export function overlap(a: Box, b: Box): number {
  const w = Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0);
  const h = Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0);
  return w > 0 && h > 0 ? w * h : 0;
}

const area = (b: Box) => (b.x1 - b.x0) * (b.y1 - b.y0);

/** One candidate placed: offset by the gap along its direction, mirrored or shifted back inside, and costed. */
function tryCandidate(c: Candidate, width: number, h: number, space: LabelSpace): PlacedLabel {
  const dir = c.dir ?? { x: 0, y: 0 };
  let x = c.at.x + dir.x * (c.dir ? space.gap : 0);
  let y = c.at.y + dir.y * (c.dir ? space.gap : 0) + 0.35 * h;
  if (Math.abs(dir.x) <= 0.35) y += 0.4 * h * dir.y;
  let anchor: PlacedLabel['anchor'] = dir.x > 0.35 ? 'start' : dir.x < -0.35 ? 'end' : 'middle';
  let clamped = false;
  let box = textBox(x, y, width, h, anchor);
  if (anchor === 'start' && box.x1 > space.width - 2) {
    x = c.at.x - dir.x * space.gap;
    anchor = 'end';
    clamped = true;
  } else if (anchor === 'end' && box.x0 < 2) {
    x = c.at.x - dir.x * space.gap;
    anchor = 'start';
    clamped = true;
  }
  box = textBox(x, y, width, h, anchor);
  if (box.x1 > space.width - 2) {
    x -= box.x1 - (space.width - 2);
    clamped = true;
  }
  box = textBox(x, y, width, h, anchor);
  if (box.x0 < 2) {
    x += 2 - box.x0;
    clamped = true;
  }
  const ny = Math.min(space.height - 0.25 * h, Math.max(0.8 * h, y));
  if (ny !== y) clamped = true;
  y = ny;
  box = textBox(x, y, width, h, anchor);
  let cost = clamped ? 0.01 * area(box) : 0;
  for (const f of space.fixed) cost += overlap(box, f);
  for (const p of space.placed) cost += 2 * overlap(box, p);
  for (const s of space.samples) cost += overlap(box, s);
  return { x, y, anchor, box, cost };
}

/** The cheapest place among the candidates (the first of cost 0 ends the search); it joins the placed labels. */
export function placeLabel(
  candidates: readonly Candidate[],
  width: number,
  h: number,
  space: LabelSpace,
): PlacedLabel | undefined {
  let best: PlacedLabel | undefined;
  for (const c of candidates) {
    const got = tryCandidate(c, width, h, space);
    if (!best || got.cost < best.cost) best = got;
    if (got.cost === 0) break;
  }
  if (best) space.placed.push(best.box);
  return best;
}

/** The four diagonals a point's label tries, in order. */
export const DIAGONALS: readonly Point[] = Object.freeze([
  { x: 0.7, y: -0.7 },
  { x: -0.7, y: -0.7 },
  { x: 0.7, y: 0.7 },
  { x: -0.7, y: 0.7 },
]);

/** Sample boxes (±r) at the interior points of a line, at most 60 per line, one every 8 pixels. */
export function lineSamples(a: Point, b: Point, pixel: number, r: number): Box[] {
  const len = Math.hypot(b.x - a.x, b.y - a.y);
  const n = Math.min(60, Math.floor(len / (8 * pixel))) - 1;
  const out: Box[] = [];
  for (let i = 1; i <= n; i++) {
    const t = i / (n + 1);
    const x = a.x + t * (b.x - a.x);
    const y = a.y + t * (b.y - a.y);
    out.push({ x0: x - r, y0: y - r, x1: x + r, y1: y + r });
  }
  return out;
}
