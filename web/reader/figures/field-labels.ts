// Where a contour map writes its level values: on a level's own curve, clear of the tick labels
// under the x axis and left of the y axis and of the labels already placed, inside the plane; with
// many levels only every second or third is labelled. Pure geometry in view units.
import type { Point } from './numbers';

/** A placed level label in view units: its text's anchor point and which side of the curve it sits. */
export interface PlacedLabel {
  readonly level: number;
  readonly text: string;
  readonly x: number;
  readonly y: number;
  readonly anchor: 'start' | 'end';
}

/** The label font size and the gap around labels, in view units. */
export const LABEL_FONT = 11;
const GAP = 3;

interface Box {
  readonly x0: number;
  readonly x1: number;
  readonly y0: number;
  readonly y1: number;
}

/** Which levels get a label: every third past 12 levels, every second past 6, else every one. */
export function labelledLevels(count: number): number[] {
  const every = count > 12 ? 3 : count > 6 ? 2 : 1;
  const out: number[] = [];
  for (let i = every - 1; i < count; i += every) out.push(i);
  return out;
}

/**
 * Places the labels of levels (their segments already in view units) inside `area`, avoiding the
 * band under the x axis at `axisY` and the band left of the y axis at `axisX`.
 */
export function placeLevelLabels(
  levels: readonly { readonly text: string; readonly segments: readonly (readonly [Point, Point])[] }[],
  area: Box,
  axes: { readonly axisX: number; readonly axisY: number },
): PlacedLabel[] {
  const obstacles: Box[] = [
    { x0: area.x0, x1: area.x1, y0: axes.axisY - GAP / 2, y1: axes.axisY + 1.3 * LABEL_FONT },
    { x0: axes.axisX - (2.4 * LABEL_FONT + GAP), x1: axes.axisX, y0: area.y0, y1: area.y1 },
  ];
  const placed: Box[] = [];
  const out: PlacedLabel[] = [];
  const height = area.y1 - area.y0;
  const middle = (p: Point) => p.y >= area.y0 + 0.1 * height && p.y <= area.y1 - 0.1 * height;
  const overlaps = (a: Box, b: Box, dx = 0, dy = 0) =>
    a.x0 < b.x1 + dx && b.x0 < a.x1 + dx && a.y0 < b.y1 + dy && b.y0 < a.y1 + dy;
  for (const index of labelledLevels(levels.length)) {
    const level = levels[index];
    if (level.segments.length === 0) continue;
    const seen = new Set<string>();
    const points: Point[] = [];
    for (const pair of level.segments)
      for (const p of pair) {
        const k = `${p.x.toFixed(3)},${p.y.toFixed(3)}`;
        if (!seen.has(k)) {
          seen.add(k);
          points.push(p);
        }
      }
    // In view units y grows downwards; "y descending" in the world is y ascending here.
    points.sort((a, b) => Number(middle(b)) - Number(middle(a)) || b.x - a.x || a.y - b.y);
    const width = 0.6 * LABEL_FONT * level.text.length;
    for (const p of points) {
      const fit = (['start', 'end'] as const).find((anchor) => {
        const x0 = anchor === 'start' ? p.x + GAP : p.x - GAP - width;
        const box = { x0, x1: x0 + width, y0: p.y - 0.45 * LABEL_FONT, y1: p.y + 0.45 * LABEL_FONT };
        const inside = box.x0 >= area.x0 + 1 && box.x1 <= area.x1 - 1 && box.y0 >= area.y0 + 1 && box.y1 <= area.y1 - 1;
        if (!inside || obstacles.some((o) => overlaps(box, o))) return false;
        if (placed.some((q) => overlaps(box, q, GAP, GAP / 2))) return false;
        placed.push(box);
        return true;
      });
      if (!fit) continue;
      out.push({
        level: index,
        text: level.text,
        x: fit === 'start' ? p.x + GAP : p.x - GAP,
        y: p.y + 0.36 * LABEL_FONT,
        anchor: fit,
      });
      break;
    }
  }
  return out;
}
