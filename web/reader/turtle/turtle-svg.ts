// A turtle trace as a standalone SVG picture: the shapes the turtles left, fitted into a box,
// with the final cursors. Every number is checked finite and every text escaped before it is
// written, so the markup is safe to save or show whatever the learner's code drew.
import { checkTrace, cleanText, idleTurtles, type CheckedTrace, type TurtleEvent, type XY } from './trace';

/** What the static picture is drawn with. */
export interface TurtleSvgOptions {
  readonly maxWidth?: number;
  readonly maxHeight?: number;
  readonly minSize?: number;
  readonly cursor?: boolean;
  readonly fontFamily?: string;
  readonly label?: string;
}

/** The picture and its size. */
export interface TurtleSvg {
  readonly svg: string;
  readonly width: number;
  readonly height: number;
  readonly bounds: { readonly minX: number; readonly minY: number; readonly maxX: number; readonly maxY: number };
}

/** A turtle's place and heading. */
export interface Pose {
  readonly x: number;
  readonly y: number;
  readonly heading: number;
}

/** One shape left on the paper. */
export type TurtleShape =
  | {
      readonly kind: 'line';
      readonly t: number;
      readonly from: XY;
      readonly to: XY;
      readonly color: string;
      readonly width: number;
    }
  | { readonly kind: 'dot'; readonly t: number; readonly at: XY; readonly size: number; readonly color: string }
  | { readonly kind: 'fill'; readonly t: number; readonly points: readonly XY[]; readonly color: string }
  | { readonly kind: 'text'; readonly t: number; readonly at: XY; readonly text: string; readonly color: string };

/** The shapes left by the events and every turtle's final pose. */
export function traceShapes(events: readonly TurtleEvent[]): { shapes: TurtleShape[]; poses: Map<number, Pose> } {
  let shapes: TurtleShape[] = [];
  const poses = new Map<number, Pose>();
  const pose = (t: number) => poses.get(t) ?? { x: 0, y: 0, heading: 0 };
  for (const e of events) {
    switch (e.op) {
      case 'new':
        poses.set(e.t, { x: e.at[0], y: e.at[1], heading: e.heading });
        break;
      case 'move':
        poses.set(e.t, { ...pose(e.t), x: e.to[0], y: e.to[1] });
        if (e.pen) shapes.push({ kind: 'line', t: e.t, from: e.from, to: e.to, color: e.color, width: e.width });
        break;
      case 'turn':
        poses.set(e.t, { ...pose(e.t), heading: e.to });
        break;
      case 'dot':
        poses.set(e.t, pose(e.t));
        shapes.push({ kind: 'dot', t: e.t, at: e.at, size: e.size, color: e.color });
        break;
      case 'fill':
        poses.set(e.t, pose(e.t));
        shapes.push({ kind: 'fill', t: e.t, points: e.points, color: e.color });
        break;
      case 'write':
        poses.set(e.t, pose(e.t));
        shapes.push({ kind: 'text', t: e.t, at: e.at, text: e.text, color: e.color });
        break;
      case 'clear':
        poses.set(e.t, pose(e.t));
        shapes = shapes.filter((s) => s.t !== e.t);
        break;
    }
  }
  return { shapes, poses };
}

/** A number for the markup: at most two decimals, 0 for zero; a non-finite one is refused. */
export function svgNumber(x: number): string {
  if (!Number.isFinite(x)) throw new Error(`cannot draw a non-finite coordinate (${x})`);
  const r = Math.round(x * 100) / 100;
  return r === 0 ? '0' : String(r);
}

/** A text for an attribute value. */
export function attr(text: string): string {
  return cleanText(text)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/** A text for element content. */
export function escapeText(text: string): string {
  return cleanText(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** The turtle cursor's corners for a pose and scale: tip, right rear, notch, left rear. */
export function cursorPoints(p: Pose, s: number): XY[] {
  const len = 9 * s;
  const half = 4.5 * s;
  const notch = 3 * s;
  const a = (p.heading * Math.PI) / 180;
  const fx = Math.cos(a);
  const fy = Math.sin(a);
  const at = (ahead: number, side: number): XY => [p.x + fx * ahead - fy * side, p.y + fy * ahead + fx * side];
  return [at(0.6 * len, 0), at(-0.4 * len, -half), at(-0.4 * len + notch, 0), at(-0.4 * len, half)];
}

/** Draws a trace as a standalone SVG picture. */
export function drawTurtleSvg(trace: unknown, options: TurtleSvgOptions = {}): TurtleSvg {
  const checked: CheckedTrace = checkTrace(trace);
  const maxWidth = options.maxWidth ?? 300;
  const maxHeight = options.maxHeight ?? 260;
  const minSize = options.minSize ?? 110;
  const withCursor = options.cursor ?? true;
  const font = options.fontFamily ?? 'Literata';
  const idle = idleTurtles(checked.events);
  const { shapes, poses } = traceShapes(checked.events);
  const cursors = withCursor ? [...poses].filter(([t]) => !idle.has(t)).map(([, p]) => p) : [];

  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  const grow = (x: number, y: number, r = 0) => {
    minX = Math.min(minX, x - r);
    maxX = Math.max(maxX, x + r);
    minY = Math.min(minY, y - r);
    maxY = Math.max(maxY, y + r);
  };
  for (const s of shapes) {
    if (s.kind === 'line') {
      grow(s.from[0], s.from[1], s.width / 2);
      grow(s.to[0], s.to[1], s.width / 2);
    } else if (s.kind === 'dot') grow(s.at[0], s.at[1], s.size / 2);
    else if (s.kind === 'fill') for (const p of s.points) grow(p[0], p[1]);
    else grow(s.at[0], s.at[1]);
  }
  for (const p of cursors) grow(p.x, p.y, 0.6 * 9);
  if (minX === Infinity) [minX, minY, maxX, maxY] = [-10, -10, 10, 10];
  const span = (lo: number, hi: number) => Math.max(1, hi - lo);

  const m = withCursor ? 36 : 24;
  const fit = () => Math.min((maxWidth - m) / span(minX, maxX), (maxHeight - m) / span(minY, maxY));
  let b = Math.min(1, fit());
  const larger = () => Math.max(span(minX, maxX), span(minY, maxY));
  if (larger() * b < minSize) b = Math.min(minSize / larger(), fit());
  if (!(b > 0) || !Number.isFinite(b)) b = 1;

  // The cursors and texts have their size on paper, so they widen the box once the scale is known.
  for (const p of cursors) for (const c of cursorPoints(p, 1 / b)) grow(c[0], c[1]);
  const size = 9 / b;
  for (const s of shapes)
    if (s.kind === 'text') {
      grow(s.at[0] + Math.min(s.text.length, 80) * size * 0.55, s.at[1]);
      grow(s.at[0], s.at[1] + 0.8 * size);
    }
  const border = 12 / b;
  const x0 = minX - border;
  const y0 = minY - border;
  const w = span(minX, maxX) + 2 * border;
  const h = span(minY, maxY) + 2 * border;
  const n = svgNumber;
  const minStroke = 0.5 / b;

  const parts: string[] = [];
  parts.push(
    `<svg xmlns="http://www.w3.org/2000/svg" width="${n(w * b)}pt" height="${n(h * b)}pt" viewBox="${n(x0)} ${n(-(y0 + h))} ${n(w)} ${n(h)}">`,
  );
  if (options.label) parts.push(`<title>${escapeText(options.label)}</title>`);
  parts.push('<g>');
  for (const s of shapes)
    if (s.kind === 'fill')
      parts.push(
        `<polygon points="${s.points.map((p) => `${n(p[0])},${n(-p[1])}`).join(' ')}" fill="${attr(s.color)}" stroke="none"/>`,
      );
  for (const s of shapes) {
    if (s.kind === 'line')
      parts.push(
        `<line x1="${n(s.from[0])}" y1="${n(-s.from[1])}" x2="${n(s.to[0])}" y2="${n(-s.to[1])}" stroke="${attr(s.color)}" stroke-width="${n(Math.max(s.width, minStroke))}" stroke-linecap="round"/>`,
      );
    else if (s.kind === 'dot')
      parts.push(
        `<circle cx="${n(s.at[0])}" cy="${n(-s.at[1])}" r="${n(Math.max(s.size / 2, minStroke))}" fill="${attr(s.color)}"/>`,
      );
    else if (s.kind === 'text')
      parts.push(
        `<text x="${n(s.at[0])}" y="${n(-s.at[1])}" font-family="${attr(font)}" font-size="${n(size)}" fill="${attr(s.color)}">${escapeText(s.text)}</text>`,
      );
  }
  for (const p of cursors)
    parts.push(
      `<polygon points="${cursorPoints(p, 1 / b)
        .map((c) => `${n(c[0])},${n(-c[1])}`)
        .join(' ')}" fill="#ffffff" stroke="#000000" stroke-width="${n(0.7 / b)}" stroke-linejoin="round"/>`,
    );
  parts.push('</g></svg>');
  return { svg: parts.join(''), width: w * b, height: h * b, bounds: { minX, minY, maxX, maxY } };
}
