// The coordinate plane: an SVG figure with grid, axes, tick labels, a scene of items with labels
// laid out to avoid each other, and handles the learner drags with the pointer or moves with the
// arrow keys. Callers hand it world coordinates and get handle values back; it evaluates nothing.
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { Words } from '../../i18n/words';
import {
  axisNames,
  boundsOf,
  centroid,
  clipSegment,
  parallelogramCorners,
  viewTransform,
  type ViewTransform,
} from './geometry';
import { DIAGONALS, lineSamples, placeLabel, type Box, type Candidate, type LabelSpace } from './labels';
import { legendBox, type LegendEntry } from './legend';
import { markPath, markShape, MARK_STYLE } from './marks';
import {
  defaultHandleStep,
  niceStep,
  pointText,
  signedText,
  snapPoint,
  stepOf,
  ticks,
  type Bounds,
  type Point,
  type Step,
} from './numbers';
import { seriesClass } from './palette';
import { addPlaneStyles } from './plane-styles';
import { el, r2, setAttr } from './svg-el';
import { frameMoves, windowFrames, type FrameMoves } from './frame-moves';
import { liveSay } from './live-say';
import { grabPointer, releasePointer } from './grab';

/** The sizes that look the same at every rendered size, in CSS pixels. */
export const PIXELS = Object.freeze({
  font: 13,
  tickFont: 11.5,
  hit: 22,
  knob: 7,
  ring: 9,
  focus: 12,
  markerFocus: 15,
  cross: 14,
  dot: 4.5,
  head: 12,
  headHalf: 5,
  diamond: 7.5,
  labelGap: 9,
  minXLabelGap: 30,
  minYLabelGap: 20,
});

/** A series number or the muted colour. */
export type Series = number | 'muted';

/** A figure shape inside a `figure` item. */
export type FigureShape =
  | {
      readonly kind: 'scatter';
      readonly points: readonly Point[];
      readonly classes?: readonly number[];
      readonly centres?: readonly Point[];
      readonly legend?: readonly LegendEntry[];
    }
  | { readonly kind: 'segments'; readonly pairs: readonly (readonly [Point, Point])[]; readonly dashed?: boolean }
  | { readonly kind: 'path'; readonly runs: readonly (readonly Point[])[]; readonly closed?: boolean }
  | { readonly kind: 'shade'; readonly points: readonly Point[] }
  | {
      readonly kind: 'cells';
      readonly from: Point;
      readonly to: Point;
      readonly nx: number;
      readonly ny: number;
      readonly shaded: number;
    }
  | {
      readonly kind: 'grid-image';
      readonly lines: readonly (readonly [Point, Point])[];
      readonly axes: readonly (readonly [Point, Point])[];
    }
  | { readonly kind: 'neighbours'; readonly at: Point; readonly near: readonly Point[] };

/** One item of a plane's scene. */
export type SceneItem = {
  readonly id: string;
  readonly label?: string;
  readonly tex?: string;
  readonly series?: Series;
} & (
  | { readonly kind: 'vector'; readonly from?: Point; readonly to: Point }
  | { readonly kind: 'point'; readonly at: Point }
  | { readonly kind: 'segment'; readonly from: Point; readonly to: Point; readonly dashed?: boolean }
  | { readonly kind: 'polygon'; readonly points: readonly Point[]; readonly dashed?: boolean }
  | { readonly kind: 'parallelogram'; readonly origin?: Point; readonly a: Point; readonly b: Point }
  | { readonly kind: 'label'; readonly at: Point; readonly text: string }
  | { readonly kind: 'figure'; readonly shape: FigureShape }
  | {
      readonly kind: 'expected';
      readonly at: Point;
      readonly from?: Point;
      readonly muted?: boolean;
      readonly math?: boolean;
    }
);

/** A handle the learner moves. */
export interface HandleSpec {
  readonly id: string;
  readonly kind?: 'vector' | 'marker';
  readonly value: Point;
  readonly origin?: Point;
  readonly step?: Step;
  readonly label?: string;
  readonly series?: number;
  readonly disabled?: boolean;
  readonly defaultValue?: Point;
}

/** How a handle's value changed. */
export interface ChangeInfo {
  readonly phase: 'move' | 'end';
  readonly source: 'pointer' | 'keyboard';
}

/** What a plane is made from. */
export interface PlaneOptions {
  /** Four bounds, or a parsed plane view. */
  readonly view: Bounds | unknown;
  readonly scene?: readonly SceneItem[];
  readonly handles?: readonly HandleSpec[];
  readonly label?: string;
  readonly description?: string;
  readonly words?: Words;
  readonly renderMath?: (tex: string, element: HTMLElement) => void;
  readonly announce?: (text: string) => void;
  readonly format?: (value: Point, step: Step | undefined) => string;
  readonly onChange?: (id: string, value: Point, info: ChangeInfo) => void;
  readonly injectStyles?: boolean;
}

/** A live plane. */
export interface Plane {
  readonly element: HTMLDivElement;
  readonly svg: SVGSVGElement;
  readonly transform: ViewTransform;
  readonly step: number;
  update(scene: readonly SceneItem[]): void;
  setDescription(text: string): void;
  setHandles(list: readonly HandleSpec[]): void;
  setHandleValue(id: string, value: Point): void;
  getHandleValue(id: string): Point | undefined;
  setDisabled(disabled: boolean, ids?: readonly string[]): void;
  destroy(): void;
}

let planeCounter = 0;

/** Which items take the next automatic series when they have none. */
function takesAutoSeries(item: SceneItem): boolean {
  if (item.kind === 'vector' || item.kind === 'point' || item.kind === 'segment') return true;
  if (item.kind !== 'figure') return false;
  const s = item.shape;
  return (
    s.kind === 'path' ||
    s.kind === 'shade' ||
    s.kind === 'cells' ||
    s.kind === 'grid-image' ||
    (s.kind === 'scatter' && !s.classes)
  );
}

/** Whether the scene classifies points: a scatter with classes turns every point item into a cross being classified. */
export function isQueryScene(scene: readonly SceneItem[]): boolean {
  return scene.some((item) => item.kind === 'figure' && item.shape.kind === 'scatter' && !!item.shape.classes);
}

/** The series of every item in scene order: its own, the automatic counter's, or muted for shapes and notes. */
export function sceneSeries(scene: readonly SceneItem[]): Series[] {
  let counter = 0;
  return scene.map((item) => {
    if (item.series !== undefined) {
      if (takesAutoSeries(item) && typeof item.series === 'number') return item.series;
      return item.series;
    }
    if (takesAutoSeries(item)) return counter++;
    return item.kind === 'polygon' || item.kind === 'parallelogram' || item.kind === 'label' ? 'muted' : 0;
  });
}

/** Ids made unique by #1, #2, … for repeats, in order. */
export function sceneKeys(scene: readonly SceneItem[]): string[] {
  const seen = new Map<string, number>();
  return scene.map((item) => {
    const n = seen.get(item.id) ?? 0;
    seen.set(item.id, n + 1);
    return n === 0 ? item.id : `${item.id}#${n}`;
  });
}

const FILLED_SHAPES = new Set(['shade', 'cells', 'grid-image']);
const FILLED = (item: SceneItem) =>
  item.kind === 'polygon' ||
  item.kind === 'parallelogram' ||
  (item.kind === 'figure' && FILLED_SHAPES.has(item.shape.kind));

/** Makes a plane in `host` and returns its controller. */
export function createPlane(host: HTMLElement, options: PlaneOptions): Plane {
  const doc = host.ownerDocument;
  if (options.injectStyles !== false) addPlaneStyles(doc);
  const words = options.words ?? DEFAULT_WORDS;
  const bounds = boundsOf(options.view) ?? (options.view as Bounds);
  const transform = viewTransform(bounds);
  const b = transform.bounds;
  const names = axisNames(options.view);
  const defaultStep = defaultHandleStep(b);
  const id = `fenn-plane-${++planeCounter}`;

  const root = doc.createElement('div');
  root.className = 'fenn-plane';
  root.id = id;
  const svg = el(doc, 'svg', {
    class: 'fenn-plane-svg',
    viewBox: `0 0 ${r2(transform.width)} ${r2(transform.height)}`,
    role: 'group',
  });
  const num = (x: number, step?: number) => words.number(signedText(x, step));
  svg.setAttribute(
    'aria-label',
    options.label ??
      words.t('plane.label', {
        x: names.x,
        y: names.y,
        xmin: num(b.xmin),
        xmax: num(b.xmax),
        ymin: num(b.ymin),
        ymax: num(b.ymax),
      }),
  );
  const help = doc.createElement('span');
  help.id = `${id}-help`;
  help.className = 'fenn-plane-sr';
  help.textContent = words.t('plane.help');
  const desc = doc.createElement('span');
  desc.id = `${id}-desc`;
  desc.className = 'fenn-plane-sr';
  const { region: live, say } = liveSay(doc, 'fenn-plane-sr', options.announce);

  const defs = el(doc, 'defs');
  const clip = el(doc, 'clipPath', { id: `fenn-plane-clip-${planeCounter}` });
  clip.appendChild(
    el(doc, 'rect', {
      x: transform.pad - 4,
      y: transform.pad - 4,
      width: transform.width - 2 * transform.pad + 8,
      height: transform.height - 2 * transform.pad + 8,
    }),
  );
  defs.appendChild(clip);
  const group = (cls: string, attrs: Record<string, string> = {}) => el(doc, 'g', { class: cls, ...attrs });
  const gGrid = group('fenn-grid', { 'aria-hidden': 'true' });
  const gAxes = group('fenn-axes', { 'aria-hidden': 'true' });
  const gTicks = group('fenn-ticks', { 'aria-hidden': 'true' });
  const gScene = group('fenn-scene', { 'clip-path': `url(#${clip.id})` });
  const gHandles = group('fenn-handles');
  const gOver = group('fenn-scene-over');
  svg.append(defs, gGrid, gAxes, gTicks, gScene, gHandles, gOver);
  const overlay = doc.createElement('div');
  overlay.className = 'fenn-fig-labels';
  overlay.setAttribute('aria-hidden', 'true');
  root.append(svg, overlay, help, desc);
  if (live) root.append(live);
  host.appendChild(root);
  const legend = legendBox(root, 'fenn-plane', options.renderMath);

  let pixel = 1;
  let fontPx: number = PIXELS.font;
  let tickPx: number = PIXELS.tickFont;
  let scene: readonly SceneItem[] = options.scene ?? [];
  let fixed: Box[] = [];
  let destroyed = false;

  const readSizes = () => {
    const w = svg.getBoundingClientRect().width;
    pixel = w > 0 ? transform.width / w : 1;
    try {
      const f = parseFloat(doc.defaultView?.getComputedStyle(host).fontSize ?? '');
      if (f > 0) {
        fontPx = Math.min(Math.max(0.85 * f, 12), 18);
        tickPx = Math.min(Math.max(0.65 * f, 10.5), 14);
      }
    } catch {
      // Without a computed font size the plane keeps its default sizes.
    }
  };

  const drawAxes = () => {
    gGrid.replaceChildren();
    gAxes.replaceChildren();
    gTicks.replaceChildren();
    const s = niceStep(Math.max(b.xmax - b.xmin, b.ymax - b.ymin), 10);
    const { pad, width, height } = transform;
    const xs = ticks(b.xmin, b.xmax, s);
    const ys = ticks(b.ymin, b.ymax, s);
    for (const x of xs) {
      const v = transform.toView({ x, y: 0 }).x;
      gGrid.appendChild(el(doc, 'line', { x1: v, y1: pad, x2: v, y2: height - pad }));
    }
    for (const y of ys) {
      const v = transform.toView({ x: 0, y }).y;
      gGrid.appendChild(el(doc, 'line', { x1: pad, y1: v, x2: width - pad, y2: v }));
    }
    const cross = { x: Math.min(b.xmax, Math.max(b.xmin, 0)), y: Math.min(b.ymax, Math.max(b.ymin, 0)) };
    const o = transform.toView(cross);
    gAxes.appendChild(el(doc, 'line', { x1: pad, y1: o.y, x2: width - pad, y2: o.y }));
    gAxes.appendChild(el(doc, 'line', { x1: o.x, y1: pad, x2: o.x, y2: height - pad }));
    const tick = tickPx * pixel;
    fixed = [
      { x0: pad, y0: o.y - 1.5 * pixel, x1: width - pad, y1: o.y + 1.5 * pixel },
      { x0: o.x - 1.5 * pixel, y0: pad, x1: o.x + 1.5 * pixel, y1: height - pad },
    ];
    const atOrigin = cross.x === 0 && cross.y === 0;
    const text = (x: number, y: number, t: string, anchor: string) => {
      const e = el(doc, 'text', { x, y, 'text-anchor': anchor, 'font-size': tick });
      e.textContent = t;
      gTicks.appendChild(e);
      const w = t.length * 0.6 * tick;
      const x0 = anchor === 'start' ? x : anchor === 'end' ? x - w : x - w / 2;
      fixed.push({ x0, y0: y - 0.8 * tick, x1: x0 + w, y1: y + 0.25 * tick });
    };
    const kx = Math.max(1, Math.ceil((Math.max(PIXELS.minXLabelGap, 2.6 * tickPx) * pixel) / (s * transform.scale)));
    const ky = Math.max(1, Math.ceil((Math.max(PIXELS.minYLabelGap, 1.7 * tickPx) * pixel) / (s * transform.scale)));
    const label = (v: number) => words.number(signedText(v, s));
    xs.forEach((x) => {
      if (Math.round(x / s) % kx !== 0) return;
      if (atOrigin && x === 0) return;
      text(transform.toView({ x, y: 0 }).x, o.y + 4 * pixel + 0.8 * tick, label(x), 'middle');
    });
    const leftEdge = cross.x === b.xmin;
    ys.forEach((y) => {
      if (Math.round(y / s) % ky !== 0) return;
      if (atOrigin && y === 0) return;
      const vy = transform.toView({ x: 0, y }).y + 0.35 * tick;
      text(leftEdge ? o.x + 5 * pixel : o.x - 5 * pixel, vy, label(y), leftEdge ? 'start' : 'end');
    });
    if (atOrigin) text(o.x - 5 * pixel, o.y + 4 * pixel + 0.8 * tick, label(0), 'end');
  };

  let query = false;
  const renderedLabels = new Map<string, HTMLSpanElement>();
  const drawScene = () => {
    gScene.replaceChildren();
    gOver.replaceChildren();
    const series = sceneSeries(scene);
    const keys = sceneKeys(scene);
    query = isQueryScene(scene);
    // An entry without a class shows its scatter's own series.
    const entries: LegendEntry[] = [];
    scene.forEach((item, i) => {
      if (item.kind !== 'figure' || item.shape.kind !== 'scatter') return;
      const own = typeof series[i] === 'number' ? series[i] : 0;
      for (const e of item.shape.legend ?? [])
        entries.push(e.cls === undefined ? { ...e, series: e.series ?? own } : e);
    });
    legend.set(entries);
    const space: LabelSpace = {
      width: transform.width,
      height: transform.height,
      gap: PIXELS.labelGap * pixel,
      fixed,
      placed: [],
      samples: [],
    };
    const h = fontPx * pixel;
    const samples: Box[] = space.samples as Box[];
    const v = transform.toView;
    // Lines first leave their samples, so labels placed later avoid every line.
    for (const item of scene) {
      if (item.kind === 'vector')
        samples.push(...lineSamples(v(item.from ?? { x: 0, y: 0 }), v(item.to), pixel, 2.5 * pixel));
      if (item.kind === 'segment') samples.push(...lineSamples(v(item.from), v(item.to), pixel, 2.5 * pixel));
      if (item.kind === 'figure' && item.shape.kind === 'segments')
        for (const [a, c] of item.shape.pairs.slice(0, 40))
          samples.push(...lineSamples(v(a), v(c), pixel, 2.5 * pixel));
    }
    const order = scene.map((item, i) => i).sort((i, j) => Number(!FILLED(scene[i])) - Number(!FILLED(scene[j])));
    const keep = new Set<string>();
    const labels: { key: string; item: SceneItem; cands: Candidate[]; g: SVGGElement; note: boolean }[] = [];
    for (const i of order) {
      const item = scene[i];
      const g = el(doc, 'g', {
        class: [
          'fenn-item',
          KIND_CLASS[item.kind](item),
          seriesClass(series[i]),
          'dashed' in item && item.dashed ? 'fenn-dashed' : '',
          item.kind === 'parallelogram' ? 'fenn-dashed' : '',
          item.kind === 'expected' && item.muted ? 'is-muted' : '',
        ]
          .filter(Boolean)
          .join(' '),
        'data-id': keys[i],
        'data-kind': item.kind,
      });
      const cands = drawItem(g, item);
      if (item.kind === 'expected') {
        g.setAttribute('role', 'img');
        g.setAttribute(
          'aria-label',
          item.label ?? words.t('plane.expected', { point: pointText(item.at, words, defaultStep) }),
        );
        gOver.appendChild(g);
      } else {
        g.setAttribute('aria-hidden', 'true');
        gScene.appendChild(g);
      }
      const text = item.kind === 'label' ? item.text : item.label;
      if ((text || item.tex) && cands.length)
        labels.push({ key: keys[i], item, cands, g, note: item.kind === 'label' });
    }
    for (const { key, item, cands, g, note } of labels) {
      const text = item.kind === 'label' ? item.text : (item.label ?? '');
      const typeset = !!(item.tex && options.renderMath);
      const width = typeset ? measureTex(item.tex!, h) : Math.max(1, text.length) * 0.56 * h;
      const placed = placeLabel(cands, width, h, space);
      if (!placed) continue;
      if (typeset) {
        keep.add(key);
        let span = renderedLabels.get(key);
        if (!span) {
          span = doc.createElement('span');
          renderedLabels.set(key, span);
          overlay.appendChild(span);
        }
        if (span.dataset.tex !== item.tex) {
          span.dataset.tex = item.tex!;
          try {
            options.renderMath!(item.tex!, span);
          } catch {
            span.textContent = text;
          }
        }
        span.className = `fenn-fig-label is-${placed.anchor}`;
        span.style.left = `${((placed.x / transform.width) * 100).toFixed(3)}%`;
        span.style.top = `${(((placed.y - 0.3 * h) / transform.height) * 100).toFixed(3)}%`;
      } else {
        const t = el(doc, 'text', {
          x: placed.x,
          y: placed.y,
          'text-anchor': placed.anchor,
          'font-size': h,
          class: note ? undefined : 'fenn-math',
        });
        t.textContent = text;
        g.appendChild(t);
      }
    }
    for (const [key, span] of renderedLabels)
      if (!keep.has(key)) {
        span.remove();
        renderedLabels.delete(key);
      }
  };

  const texWidths = new Map<string, number>();
  const measureTex = (tex: string, h: number): number => {
    const key = `${h}|${tex}`;
    const known = texWidths.get(key);
    if (known !== undefined) return known;
    const rendered = svg.getBoundingClientRect().width;
    if (!(rendered > 0)) return tex.length * 0.56 * h;
    const probe = doc.createElement('span');
    probe.className = 'fenn-fig-label fenn-fig-probe';
    overlay.appendChild(probe);
    let width = tex.length * 0.56 * h;
    try {
      options.renderMath!(tex, probe);
      width = probe.getBoundingClientRect().width * pixel;
      texWidths.set(key, width);
    } catch {
      // A label that cannot be typeset is measured by its characters.
    }
    probe.remove();
    return width;
  };

  /** Draws one item into its group and returns its label candidates. */
  const drawItem = (g: SVGGElement, item: SceneItem): Candidate[] => {
    const v = transform.toView;
    const dot = PIXELS.dot * pixel;
    switch (item.kind) {
      case 'vector': {
        const a = v(item.from ?? { x: 0, y: 0 });
        const c = v(item.to);
        const len = Math.hypot(c.x - a.x, c.y - a.y);
        if (len < pixel) {
          g.appendChild(el(doc, 'circle', { class: 'fenn-dot', cx: c.x, cy: c.y, r: 3.5 * pixel }));
          return DIAGONALS.map((dir) => ({ at: c, dir }));
        }
        const ux = (c.x - a.x) / len;
        const uy = (c.y - a.y) / len;
        const p = Math.min(PIXELS.head * pixel, 0.6 * len);
        const half = (p * 5) / 12;
        const base = { x: c.x - ux * p, y: c.y - uy * p };
        g.appendChild(el(doc, 'line', { x1: a.x, y1: a.y, x2: base.x + ux * pixel, y2: base.y + uy * pixel }));
        g.appendChild(
          el(doc, 'path', {
            d: `M${r2(c.x)} ${r2(c.y)}L${r2(base.x - uy * half)} ${r2(base.y + ux * half)}L${r2(base.x + uy * half)} ${r2(base.y - ux * half)}Z`,
          }),
        );
        return [0.65, 0.5, 0.8, 0.35].flatMap((t) => {
          const at = { x: a.x + t * (c.x - a.x), y: a.y + t * (c.y - a.y) };
          return [
            { at, dir: { x: uy, y: -ux } },
            { at, dir: { x: -uy, y: ux } },
          ];
        });
      }
      case 'point': {
        const c = v(item.at);
        if (query) {
          const e = 1.4 * dot;
          g.appendChild(
            el(doc, 'path', {
              class: 'is-query',
              d: `M${r2(c.x - e)} ${r2(c.y - e)}L${r2(c.x + e)} ${r2(c.y + e)}M${r2(c.x - e)} ${r2(c.y + e)}L${r2(c.x + e)} ${r2(c.y - e)}`,
            }),
          );
        } else {
          g.appendChild(el(doc, 'circle', { cx: c.x, cy: c.y, r: dot }));
        }
        return DIAGONALS.map((dir) => ({ at: c, dir }));
      }
      case 'segment': {
        const a = v(item.from);
        const c = v(item.to);
        g.appendChild(el(doc, 'line', { x1: a.x, y1: a.y, x2: c.x, y2: c.y }));
        const inside = clipSegment(item.from, item.to, b);
        if (!inside) return [];
        const [p, q] = inside.map(v);
        const len = Math.hypot(q.x - p.x, q.y - p.y) || 1;
        const n = { x: (q.y - p.y) / len, y: -(q.x - p.x) / len };
        return [0.5, 0.35, 0.65, 0.2, 0.8].flatMap((t) => {
          const at = { x: p.x + t * (q.x - p.x), y: p.y + t * (q.y - p.y) };
          return [
            { at, dir: n },
            { at, dir: { x: -n.x, y: -n.y } },
          ];
        });
      }
      case 'polygon': {
        const pts = item.points.map(v);
        g.appendChild(el(doc, 'polygon', { points: pts.map((p) => `${r2(p.x)},${r2(p.y)}`).join(' ') }));
        return [{ at: centroid(pts) }];
      }
      case 'parallelogram': {
        const pts = parallelogramCorners(item.a, item.b, item.origin).map(v);
        g.appendChild(el(doc, 'polygon', { points: pts.map((p) => `${r2(p.x)},${r2(p.y)}`).join(' ') }));
        g.appendChild(el(doc, 'line', { x1: pts[1].x, y1: pts[1].y, x2: pts[2].x, y2: pts[2].y }));
        g.appendChild(el(doc, 'line', { x1: pts[3].x, y1: pts[3].y, x2: pts[2].x, y2: pts[2].y }));
        return [{ at: centroid(pts) }];
      }
      case 'label':
        return [{ at: v(item.at) }];
      case 'expected': {
        const c = v(item.at);
        const e = PIXELS.diamond * pixel;
        let dir = { x: 0.8, y: 0.6 };
        if (item.from) {
          const f = v(item.from);
          g.appendChild(el(doc, 'line', { x1: f.x, y1: f.y, x2: c.x, y2: c.y }));
          const len = Math.hypot(c.x - f.x, c.y - f.y);
          if (len > 0) dir = { x: (c.x - f.x) / len, y: (c.y - f.y) / len };
        }
        g.appendChild(
          el(doc, 'path', {
            class: 'fenn-expected-mark',
            d: `M${r2(c.x)} ${r2(c.y - e)}L${r2(c.x + e)} ${r2(c.y)}L${r2(c.x)} ${r2(c.y + e)}L${r2(c.x - e)} ${r2(c.y)}Z`,
          }),
        );
        return [dir, { x: -dir.y, y: dir.x }, { x: dir.y, y: -dir.x }, { x: -dir.x, y: -dir.y }].map((d) => ({
          at: c,
          dir: d,
        }));
      }
      case 'figure':
        return drawShape(g, item.shape);
    }
  };

  const drawShape = (g: SVGGElement, shape: FigureShape): Candidate[] => {
    const v = transform.toView;
    const dot = PIXELS.dot * pixel;
    switch (shape.kind) {
      case 'scatter': {
        const query = !!shape.classes;
        shape.points.forEach((p, i) => {
          const c = v(p);
          if (query && shape.classes) {
            const s = markShape(shape.classes[i]);
            g.appendChild(
              el(doc, 'path', {
                class: `fenn-mark ${MARK_STYLE[s].paint} ${seriesClass(shape.classes[i])}`,
                d: markPath(s, c.x, c.y, dot),
              }),
            );
          } else {
            g.appendChild(el(doc, 'path', { class: 'fenn-mark is-filled', d: markPath('circle', c.x, c.y, dot) }));
          }
        });
        (shape.centres ?? []).forEach((p, k) => {
          const c = v(p);
          g.appendChild(
            el(doc, 'path', {
              class: `fenn-mark is-centre ${seriesClass(k)}`,
              d: markPath(markShape(k), c.x, c.y, 2.1 * dot),
            }),
          );
        });
        return shape.points.length ? DIAGONALS.map((dir) => ({ at: v(shape.points[0]), dir })) : [];
      }
      case 'segments': {
        for (const [a, c] of shape.pairs) {
          const p = v(a);
          const q = v(c);
          g.appendChild(el(doc, 'line', { x1: p.x, y1: p.y, x2: q.x, y2: q.y }));
        }
        const first = shape.pairs[0];
        return first
          ? DIAGONALS.map((dir) => ({
              at: v({ x: (first[0].x + first[1].x) / 2, y: (first[0].y + first[1].y) / 2 }),
              dir,
            }))
          : [];
      }
      case 'path': {
        const d = shape.runs
          .filter((run) => run.length > 0)
          .map((run, i) => {
            const pts = run.map(v);
            return `M${pts.map((p) => `${r2(p.x)} ${r2(p.y)}`).join('L')}${shape.closed && i === 0 ? 'Z' : ''}`;
          })
          .join('');
        g.appendChild(el(doc, 'path', { d }));
        let right: Point | undefined;
        for (const run of shape.runs)
          for (const p of run) if (!right || p.x > right.x || (p.x === right.x && p.y > right.y)) right = p;
        if (!right) return [];
        const at = v(right);
        return [{ x: 0.7, y: -0.7 }, { x: 0.7, y: 0.7 }, ...DIAGONALS].map((dir) => ({ at, dir }));
      }
      case 'shade': {
        const pts = shape.points.map(v);
        g.appendChild(el(doc, 'polygon', { points: pts.map((p) => `${r2(p.x)},${r2(p.y)}`).join(' ') }));
        return [{ at: centroid(pts) }];
      }
      case 'cells': {
        const a = v(shape.from);
        const c = v(shape.to);
        const nx = Math.max(1, Math.floor(shape.nx));
        const ny = Math.max(1, Math.floor(shape.ny));
        const x0 = Math.min(a.x, c.x);
        const y0 = Math.min(a.y, c.y);
        const w = Math.abs(c.x - a.x) / nx;
        const h = Math.abs(c.y - a.y) / ny;
        // Cells fill row by row from the top left.
        for (let k = 0; k < Math.min(shape.shaded, nx * ny); k++) {
          const x = x0 + (k % nx) * w;
          const y = y0 + Math.floor(k / nx) * h;
          g.appendChild(el(doc, 'rect', { class: 'fenn-cell', x, y, width: w, height: h }));
        }
        let d = '';
        for (let i = 1; i < nx; i++) d += `M${r2(x0 + i * w)} ${r2(y0)}V${r2(y0 + ny * h)}`;
        for (let j = 1; j < ny; j++) d += `M${r2(x0)} ${r2(y0 + j * h)}H${r2(x0 + nx * w)}`;
        if (d) g.appendChild(el(doc, 'path', { class: 'fenn-cell-lines', d }));
        g.appendChild(el(doc, 'rect', { class: 'fenn-cell-frame', x: x0, y: y0, width: nx * w, height: ny * h }));
        return [{ at: { x: x0 + (nx * w) / 2, y: y0 + (ny * h) / 2 } }];
      }
      case 'grid-image': {
        const path = (pairs: readonly (readonly [Point, Point])[]) =>
          pairs
            .map(([p, q]) => {
              const a = v(p);
              const c = v(q);
              return `M${r2(a.x)} ${r2(a.y)}L${r2(c.x)} ${r2(c.y)}`;
            })
            .join('');
        if (shape.lines.length) g.appendChild(el(doc, 'path', { class: 'fenn-grid-lines', d: path(shape.lines) }));
        if (shape.axes.length) g.appendChild(el(doc, 'path', { class: 'fenn-grid-axes', d: path(shape.axes) }));
        return [];
      }
      case 'neighbours': {
        const a = v(shape.at);
        const ring = (PIXELS.ring + 1.5) * pixel;
        for (const p of shape.near) {
          const c = v(p);
          g.appendChild(el(doc, 'line', { class: 'fenn-near-line', x1: a.x, y1: a.y, x2: c.x, y2: c.y }));
          g.appendChild(el(doc, 'circle', { class: 'fenn-near-ring', cx: c.x, cy: c.y, r: ring }));
        }
        return [];
      }
    }
  };

  // Handles.
  interface HandleState {
    spec: HandleSpec;
    value: Point;
    initial: Point;
    g: SVGGElement;
    drag?: { pointerId: number; offset: Point; start: Point; moved: boolean };
    /** The drag's pointer moves, drawn at most once a frame. */
    moves: FrameMoves<{ clientX: number; clientY: number }>;
  }
  const handles = new Map<string, HandleState>();
  const handleSeries = (hid: string) => {
    const i = scene.findIndex((item) => item.id === hid);
    const s = i >= 0 ? sceneSeries(scene)[i] : 0;
    return typeof s === 'number' ? s : 0;
  };
  const shifted = (o: Point | undefined): Bounds =>
    o ? { xmin: b.xmin - o.x, xmax: b.xmax - o.x, ymin: b.ymin - o.y, ymax: b.ymax - o.y } : b;
  const valueText = (h: HandleState) =>
    options.format
      ? options.format(h.value, h.spec.step ?? defaultStep)
      : pointText(h.value, words, stepOf(h.spec.step, 'x') ?? defaultStep);
  const spokenLabel = (h: HandleState) => `${h.spec.label ?? h.spec.id}, ${valueText(h)}`;

  const syncHandle = (h: HandleState) => {
    const o = h.spec.origin ?? { x: 0, y: 0 };
    const at = { x: o.x + h.value.x, y: o.y + h.value.y };
    const p = transform.toView(at);
    // Only what changed is written: a drag changes the place, and each attribute written anew
    // would be one more change for the engine to look at before the frame.
    setAttr(h.g, 'transform', `translate(${r2(p.x)} ${r2(p.y)})`);
    const tol = 1e-9 * Math.max(b.xmax - b.xmin, b.ymax - b.ymin);
    const outside = at.x < b.xmin - tol || at.x > b.xmax + tol || at.y < b.ymin - tol || at.y > b.ymax + tol;
    const marker = h.spec.kind === 'marker';
    setAttr(
      h.g,
      'class',
      [
        'fenn-plane-handle',
        marker ? 'is-marker' : 'is-vector',
        seriesClass(h.spec.series ?? handleSeries(h.spec.id)),
        h.spec.disabled ? 'is-disabled' : '',
        h.drag ? 'is-dragging' : '',
        outside ? 'is-outside' : '',
      ]
        .filter(Boolean)
        .join(' '),
    );
    setAttr(h.g, 'tabindex', h.spec.disabled ? '-1' : '0');
    setAttr(h.g, 'aria-label', spokenLabel(h));
    setAttr(h.g, 'aria-disabled', h.spec.disabled ? 'true' : 'false');
  };

  const drawHandleShapes = (h: HandleState) => {
    h.g.replaceChildren();
    const marker = h.spec.kind === 'marker';
    h.g.appendChild(el(doc, 'circle', { class: 'fenn-hit', r: PIXELS.hit * pixel }));
    h.g.appendChild(
      el(doc, 'circle', { class: 'fenn-focus', r: (marker ? PIXELS.markerFocus : PIXELS.focus) * pixel }),
    );
    if (marker) {
      const ring = PIXELS.ring * pixel;
      const inner = 0.45 * ring;
      const arm = PIXELS.cross * pixel;
      h.g.appendChild(el(doc, 'circle', { class: 'fenn-ring', r: ring }));
      h.g.appendChild(
        el(doc, 'path', {
          class: 'fenn-cross',
          d: `M${r2(-arm)} 0H${r2(-inner)}M${r2(inner)} 0H${r2(arm)}M0 ${r2(-arm)}V${r2(-inner)}M0 ${r2(inner)}V${r2(arm)}`,
        }),
      );
    } else {
      h.g.appendChild(el(doc, 'circle', { class: 'fenn-knob', r: PIXELS.knob * pixel }));
    }
  };

  const setValue = (h: HandleState, value: Point, info: ChangeInfo | undefined) => {
    const next = snapPoint(value, h.spec.step ?? defaultStep, shifted(h.spec.origin));
    const changed = next.x !== h.value.x || next.y !== h.value.y;
    h.value = next;
    syncHandle(h);
    if (changed && info) options.onChange?.(h.spec.id, next, info);
    return changed;
  };

  // Where the drawing sits while a handle is dragged: read when the drag starts and after a
  // scroll, not on every move, where it would make the engine lay out the page it just changed.
  let dragRect: DOMRect | undefined;
  const forgetRect = () => {
    dragRect = undefined;
  };
  const pointerWorld = (e: { clientX: number; clientY: number }, dragging = false): Point => {
    const r = dragging ? (dragRect ??= svg.getBoundingClientRect()) : svg.getBoundingClientRect();
    if (!(r.width > 0) || !(r.height > 0)) return transform.toWorld({ x: 0, y: 0 });
    const k = Math.min(r.width / transform.width, r.height / transform.height);
    const ox = r.left + (r.width - transform.width * k) / 2;
    const oy = r.top + (r.height - transform.height * k) / 2;
    return transform.toWorld({ x: (e.clientX - ox) / k, y: (e.clientY - oy) / k });
  };

  const endDrag = (h: HandleState, restore: boolean) => {
    const drag = h.drag;
    if (!drag) return;
    h.moves.flush();
    h.moves.cancel();
    h.drag = undefined;
    dragRect = undefined;
    doc.removeEventListener('scroll', forgetRect, { capture: true });
    releasePointer(h.g, drag.pointerId);
    if (restore) {
      h.value = drag.start;
      syncHandle(h);
      options.onChange?.(h.spec.id, h.value, { phase: 'end', source: 'pointer' });
      return;
    }
    syncHandle(h);
    if (drag.moved) {
      options.onChange?.(h.spec.id, h.value, { phase: 'end', source: 'pointer' });
      say(spokenLabel(h));
    }
  };

  const makeHandle = (spec: HandleSpec): HandleState => {
    const g = el(doc, 'g', { role: 'application', 'data-handle': spec.id });
    g.setAttribute('aria-roledescription', words.t('figure.draggablePoint'));
    g.setAttribute('aria-describedby', help.id);
    const h: HandleState = {
      spec,
      value: spec.value,
      initial: spec.value,
      g,
      moves: frameMoves(windowFrames(doc.defaultView), (e) => {
        if (!h.drag || destroyed) return;
        const w = pointerWorld(e, true);
        const o = h.spec.origin ?? { x: 0, y: 0 };
        if (
          setValue(
            h,
            { x: w.x + h.drag.offset.x - o.x, y: w.y + h.drag.offset.y - o.y },
            { phase: 'move', source: 'pointer' },
          )
        )
          h.drag.moved = true;
      }),
    };
    g.addEventListener('pointerdown', (e) => {
      if (h.spec.disabled || h.drag || e.button !== 0) return;
      e.preventDefault();
      grabPointer(g, e.pointerId);
      dragRect = undefined;
      doc.addEventListener('scroll', forgetRect, { capture: true, passive: true });
      const w = pointerWorld(e, true);
      const o = h.spec.origin ?? { x: 0, y: 0 };
      h.drag = {
        pointerId: e.pointerId,
        offset: { x: o.x + h.value.x - w.x, y: o.y + h.value.y - w.y },
        start: h.value,
        moved: false,
      };
      syncHandle(h);
    });
    g.addEventListener('pointermove', (e) => {
      if (!h.drag || e.pointerId !== h.drag.pointerId) return;
      h.moves.push({ clientX: e.clientX, clientY: e.clientY });
    });
    const finish = (e: PointerEvent) => {
      if (h.drag && e.pointerId === h.drag.pointerId) endDrag(h, false);
    };
    g.addEventListener('pointerup', finish);
    g.addEventListener('pointercancel', finish);
    g.addEventListener('lostpointercapture', finish);
    g.addEventListener(
      'touchstart',
      (e) => {
        if (!h.spec.disabled) e.preventDefault();
      },
      { passive: false },
    );
    g.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && h.drag) {
        e.preventDefault();
        endDrag(h, true);
        return;
      }
      if (h.spec.disabled || h.drag || e.altKey || e.ctrlKey || e.metaKey) return;
      const step = h.spec.step ?? defaultStep;
      const k = e.shiftKey ? 10 : 1;
      const sx = (stepOf(step, 'x') ?? defaultStep) * k;
      const sy = (stepOf(step, 'y') ?? defaultStep) * k;
      const moves: Record<string, Point | undefined> = {
        ArrowLeft: { x: h.value.x - sx, y: h.value.y },
        ArrowRight: { x: h.value.x + sx, y: h.value.y },
        ArrowUp: { x: h.value.x, y: h.value.y + sy },
        ArrowDown: { x: h.value.x, y: h.value.y - sy },
        Home: h.spec.defaultValue ?? h.initial,
      };
      const to = moves[e.key];
      if (!to) return;
      e.preventDefault();
      setValue(h, to, { phase: 'end', source: 'keyboard' });
      say(spokenLabel(h));
    });
    drawHandleShapes(h);
    syncHandle(h);
    gHandles.appendChild(g);
    return h;
  };

  const layout = () => {
    readSizes();
    drawAxes();
    drawScene();
    for (const h of handles.values()) {
      drawHandleShapes(h);
      syncHandle(h);
    }
  };

  for (const spec of options.handles ?? []) handles.set(spec.id, makeHandle(spec));
  if (options.description) {
    desc.textContent = options.description;
    svg.setAttribute('aria-describedby', desc.id);
  }
  layout();

  let observed = svg.getBoundingClientRect().width;
  const Observer = doc.defaultView?.ResizeObserver;
  const observer = Observer
    ? new Observer(() => {
        const w = svg.getBoundingClientRect().width;
        if (!(w > 0)) return;
        if (observed > 0 && Math.abs(w - observed) / observed <= 0.02) return;
        observed = w;
        layout();
      })
    : undefined;
  observer?.observe(svg);

  const plane: Plane = {
    element: root,
    svg,
    transform,
    step: defaultStep,
    update(next) {
      if (destroyed) return;
      scene = next;
      drawScene();
      for (const h of handles.values()) syncHandle(h);
    },
    setDescription(text) {
      if (destroyed) return;
      desc.textContent = text;
      if (text) svg.setAttribute('aria-describedby', desc.id);
      else svg.removeAttribute('aria-describedby');
    },
    setHandles(list) {
      if (destroyed) return;
      const wanted = new Set(list.map((s) => s.id));
      for (const [hid, h] of handles)
        if (!wanted.has(hid)) {
          endDrag(h, false);
          h.g.remove();
          handles.delete(hid);
        }
      for (const spec of list) {
        const h = handles.get(spec.id);
        if (!h) {
          handles.set(spec.id, makeHandle(spec));
          continue;
        }
        const kindChanged = (h.spec.kind ?? 'vector') !== (spec.kind ?? 'vector');
        h.spec = spec;
        if (kindChanged) drawHandleShapes(h);
        if (!h.drag && (spec.value.x !== h.value.x || spec.value.y !== h.value.y)) setValue(h, spec.value, undefined);
        else syncHandle(h);
      }
    },
    setHandleValue(hid, value) {
      const h = handles.get(hid);
      if (destroyed || !h) return;
      if (h.drag) {
        h.moves.cancel();
        h.drag = undefined;
        try {
          h.g.releasePointerCapture?.(0);
        } catch {
          // Nothing to release.
        }
      }
      setValue(h, value, undefined);
    },
    getHandleValue(hid) {
      return handles.get(hid)?.value;
    },
    setDisabled(disabled, ids) {
      if (destroyed) return;
      for (const h of handles.values()) {
        if (ids && !ids.includes(h.spec.id)) continue;
        if (disabled) endDrag(h, false);
        h.spec = { ...h.spec, disabled };
        syncHandle(h);
      }
    },
    destroy() {
      if (destroyed) return;
      destroyed = true;
      for (const h of handles.values()) h.moves.cancel();
      doc.removeEventListener('scroll', forgetRect, { capture: true });
      observer?.disconnect();
      legend.destroy();
      root.remove();
      handles.clear();
    },
  };
  return plane;
}

/** The class of each item kind. */
const KIND_CLASS: Readonly<Record<SceneItem['kind'], (item: SceneItem) => string>> = {
  vector: () => 'fenn-vector',
  point: () => 'fenn-point',
  segment: () => 'fenn-segment',
  polygon: () => 'fenn-shape fenn-polygon',
  parallelogram: () => 'fenn-shape fenn-parallelogram',
  label: () => 'fenn-label is-note',
  figure: (item) => `fenn-figure fenn-fig-${(item as { shape: FigureShape }).shape.kind}`,
  expected: () => 'fenn-expected',
};
