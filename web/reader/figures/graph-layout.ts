// Where a graph's or circuit's parts go for a given width: the scale at which no two node boxes
// touch, the figure's size, each graph node's name on the side its edges leave free, each edge
// label beside its edge clear of names and nodes, and a larger scale, step by step, while some
// text finds no free place. Pure, in the figure's own units.
import type { Box } from './labels';
import { overlap } from './labels';
import type { GraphEdge, GraphNode, GraphScene } from './graph-scene';
import type { Point } from './numbers';

/** The sizes the layout works with. */
export const GRAPH_LAYOUT = Object.freeze({
  width: 480,
  radius: 13,
  top: 34,
  minSide: 34,
  gapGraph: 10,
  gapCircuit: 18,
  textSize: 12,
  textHeight: 14,
  grow: 1.15,
  tries: 12,
});

/** A text's estimated width at the figure's text size. */
export const textWidth = (text: string, size = GRAPH_LAYOUT.textSize) => 0.56 * size * [...text].length + 2;

/** A node's half width and half height: a circle in a graph, a labelled box in a circuit. */
export function nodeHalf(node: GraphNode, circuit: boolean): { readonly w: number; readonly h: number } {
  if (!circuit) return { w: GRAPH_LAYOUT.radius, h: GRAPH_LAYOUT.radius };
  const name = [...node.name].length;
  const chars = node.value === undefined ? name : Math.max(name, [...`${node.value}`].length) + 2;
  return { w: Math.max(22, 4 + 4.2 * chars), h: node.value === undefined ? 13 : 15 };
}

/** A text placed in the figure: its centre, how it is anchored there, and whether it found a free place. */
export interface PlacedText {
  readonly x: number;
  readonly y: number;
  readonly anchor: 'start' | 'middle' | 'end';
  readonly box: Box;
}

/** A laid out scene: sizes, node centres, the line each edge draws, names and labels. */
export interface GraphLayout {
  readonly width: number;
  readonly height: number;
  readonly scale: number;
  readonly centres: readonly Point[];
  readonly halves: readonly { readonly w: number; readonly h: number }[];
  readonly lines: readonly { readonly a: Point; readonly b: Point }[];
  readonly names: readonly (PlacedText | undefined)[];
  readonly labels: readonly (PlacedText | undefined)[];
  /** Some text found no free place even at the last scale. */
  readonly crowded: boolean;
}

/** The least scale at which every pair of node boxes, with the gap, stands apart along x or y. */
export function noOverlapScale(
  nodes: readonly GraphNode[],
  halves: readonly { readonly w: number; readonly h: number }[],
  gap: number,
): number {
  let most = 0;
  for (let i = 0; i < nodes.length; i++)
    for (let j = i + 1; j < nodes.length; j++) {
      const dx = Math.abs(nodes[i].x - nodes[j].x);
      const dy = Math.abs(nodes[i].y - nodes[j].y);
      const sx = dx > 0 ? (halves[i].w + halves[j].w + gap) / dx : Infinity;
      const sy = dy > 0 ? (halves[i].h + halves[j].h + gap) / dy : Infinity;
      const least = Math.min(sx, sy);
      if (Number.isFinite(least)) most = Math.max(most, least);
    }
  return most;
}

/** Lays a scene out at a width. */
export function layoutGraph(scene: GraphScene, width: number = GRAPH_LAYOUT.width): GraphLayout {
  const { nodes, circuit } = scene;
  const halves = nodes.map((n) => nodeHalf(n, circuit));
  const widest = Math.max(0, ...nodes.map((n, i) => (circuit ? halves[i].w : textWidth(n.name) / 2)));
  const side = Math.max(GRAPH_LAYOUT.minSide, widest + 4);
  const gap = circuit ? GRAPH_LAYOUT.gapCircuit : GRAPH_LAYOUT.gapGraph;
  const xs = nodes.map((n) => n.x);
  const ys = nodes.map((n) => n.y);
  const spreadX = nodes.length ? Math.max(...xs) - Math.min(...xs) : 0;
  const spreadY = nodes.length ? Math.max(...ys) - Math.min(...ys) : 0;
  const usable = width - 2 * side;
  let scale = spreadX > 0 ? usable / spreadX : spreadY > 0 ? usable / spreadY : 1;
  if (spreadY > 0) scale = Math.min(scale, (0.75 * usable) / spreadY);
  scale = Math.max(scale, noOverlapScale(nodes, halves, gap));

  const leftX = nodes.length ? Math.min(...xs) : 0;
  const topY = nodes.length ? Math.max(...ys) : 0;
  let laid = placeAt(scene, scale, width, side, halves, leftX, topY, spreadX, spreadY);
  if (spreadX > 0 || spreadY > 0)
    for (let i = 0; laid.crowded && i < GRAPH_LAYOUT.tries; i++) {
      scale *= GRAPH_LAYOUT.grow;
      laid = placeAt(scene, scale, width, side, halves, leftX, topY, spreadX, spreadY);
    }
  return laid;
}

function placeAt(
  scene: GraphScene,
  scale: number,
  minWidth: number,
  side: number,
  halves: readonly { readonly w: number; readonly h: number }[],
  leftX: number,
  topY: number,
  spreadX: number,
  spreadY: number,
): GraphLayout {
  const width = Math.max(minWidth, spreadX * scale + 2 * side);
  const height = spreadY * scale + 2 * GRAPH_LAYOUT.top;
  const left = (width - spreadX * scale) / 2;
  const centres = scene.nodes.map((n) => ({
    x: left + (n.x - leftX) * scale,
    y: GRAPH_LAYOUT.top + (topY - n.y) * scale,
  }));
  const nodeBoxes = centres.map((c, i) => ({
    x0: c.x - halves[i].w,
    y0: c.y - halves[i].h,
    x1: c.x + halves[i].w,
    y1: c.y + halves[i].h,
  }));
  const lines = scene.edges.map((e) => edgeLine(e, centres, halves, scene.circuit));
  let crowded = false;
  const names = scene.circuit
    ? scene.nodes.map(() => undefined)
    : placeNames(scene, centres, lines, { width, height }, () => (crowded = true));
  const obstacles: Box[] = [...nodeBoxes, ...names.flatMap((n) => (n ? [n.box] : []))];
  const labels = scene.edges.map((e, i) => {
    if (e.label === undefined) return undefined;
    const placed = placeEdgeLabel(e.label, lines[i], scene.circuit, obstacles, { width, height });
    if (!placed.free) crowded = true;
    obstacles.push(placed.text.box);
    return placed.text;
  });
  return { width, height, scale, centres, halves, lines, names, labels, crowded };
}

/** Where along the line between two box centres the box's edge is, from the first centre. */
function boxExit(half: { readonly w: number; readonly h: number }, ux: number, uy: number): number {
  const tx = ux !== 0 ? half.w / Math.abs(ux) : Infinity;
  const ty = uy !== 0 ? half.h / Math.abs(uy) : Infinity;
  return Math.min(tx, ty);
}

/** The line an edge draws: centre to centre in a graph; in a circuit from box edge to 2 short of the next box. */
function edgeLine(
  e: GraphEdge,
  centres: readonly Point[],
  halves: readonly { readonly w: number; readonly h: number }[],
  circuit: boolean,
): { a: Point; b: Point } {
  const a = centres[e.from - 1];
  const b = centres[e.to - 1];
  if (!circuit) return { a, b };
  const len = Math.hypot(b.x - a.x, b.y - a.y);
  if (len === 0) return { a, b };
  const ux = (b.x - a.x) / len;
  const uy = (b.y - a.y) / len;
  const start = Math.min(boxExit(halves[e.from - 1], ux, uy), len / 2);
  const end = Math.min(boxExit(halves[e.to - 1], ux, uy) + 2, len / 2);
  return { a: { x: a.x + ux * start, y: a.y + uy * start }, b: { x: b.x - ux * end, y: b.y - uy * end } };
}

const NAME_DIRECTIONS = [90, -90, 0, 180, 45, 135, -45, -135].map((d) => (d * Math.PI) / 180);

const inside = (box: Box, size: { width: number; height: number }) =>
  box.x0 >= 0 && box.y0 >= 0 && box.x1 <= size.width && box.y1 <= size.height;

/** A text box of the figure's text height centred vertically on y. */
function textAt(x: number, y: number, text: string, anchor: 'start' | 'middle' | 'end'): PlacedText {
  const w = textWidth(text);
  const x0 = anchor === 'start' ? x : anchor === 'end' ? x - w : x - w / 2;
  const h = GRAPH_LAYOUT.textHeight / 2;
  return { x, y, anchor, box: { x0, y0: y - h, x1: x0 + w, y1: y + h } };
}

/** The least angle between two directions. */
const angleBetween = (a: number, b: number) => {
  const d = Math.abs(a - b) % (2 * Math.PI);
  return d > Math.PI ? 2 * Math.PI - d : d;
};

function placeNames(
  scene: GraphScene,
  centres: readonly Point[],
  lines: readonly { a: Point; b: Point }[],
  size: { width: number; height: number },
  crowd: () => void,
): PlacedText[] {
  const r = GRAPH_LAYOUT.radius;
  const nodeBoxes = centres.map((c) => ({ x0: c.x - r, y0: c.y - r, x1: c.x + r, y1: c.y + r }));
  const placed: Box[] = [];
  return scene.nodes.map((node, i) => {
    const c = centres[i];
    // The directions its edges leave in, on screen.
    const leaving = scene.edges.flatMap((e, k) => {
      const other = e.from - 1 === i ? lines[k].b : e.to - 1 === i ? lines[k].a : undefined;
      return other && (other.x !== c.x || other.y !== c.y) ? [Math.atan2(other.y - c.y, other.x - c.x)] : [];
    });
    let best: { text: PlacedText; score: number; clear: boolean } | undefined;
    for (const dir of NAME_DIRECTIONS) {
      const cos = Math.cos(dir);
      const anchor = cos > 0.3 ? 'start' : cos < -0.3 ? 'end' : 'middle';
      const text = textAt(c.x + 18 * cos, c.y + 23 * Math.sin(dir), node.name, anchor);
      if (!inside(text.box, size)) continue;
      const clear =
        !placed.some((b) => overlap(b, text.box) > 0) && !nodeBoxes.some((b, k) => k !== i && overlap(b, text.box) > 0);
      const away = leaving.length ? Math.min(...leaving.map((a) => angleBetween(a, dir))) : Math.PI;
      const score = away - (clear ? 0 : 10);
      if (!best || score > best.score) best = { text, score, clear };
    }
    if (!best || !best.clear) crowd();
    const text = best ? best.text : textAt(c.x, c.y + 23, node.name, 'middle');
    placed.push(text.box);
    return text;
  });
}

const LABEL_AT = [0.5, 0.42, 0.58, 0.34, 0.66];

function placeEdgeLabel(
  label: string,
  line: { a: Point; b: Point },
  circuit: boolean,
  obstacles: readonly Box[],
  size: { width: number; height: number },
): { text: PlacedText; free: boolean } {
  const { a, b } = line;
  const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
  const nx = -(b.y - a.y) / len;
  const ny = (b.x - a.x) / len;
  let first: PlacedText | undefined;
  for (const d of circuit ? [11, 22] : [11])
    for (const t of LABEL_AT)
      for (const s of [1, -1]) {
        const text = textAt(a.x + (b.x - a.x) * t + nx * d * s, a.y + (b.y - a.y) * t + ny * d * s, label, 'middle');
        first ??= text;
        if (inside(text.box, size) && !obstacles.some((o) => overlap(o, text.box) > 0)) return { text, free: true };
      }
  return { text: first!, free: false };
}
