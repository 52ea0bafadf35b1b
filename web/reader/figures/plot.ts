// The function plot: curves of y against x on independent axes, with shaded regions, bars, segments
// and point sets under them, labels in a right margin, and markers the learner drags along x. Its
// drawing is as wide as its host; large and small numbers are written in a power of ten. Callers
// sample their own curves and hand in points; the plot evaluates nothing.
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { Words } from '../../i18n/words';
import { legendBox, type LegendEntry } from './legend';
import { markPath, markShape, MARK_STYLE } from './marks';
import { niceStep, round, signedText, type Point } from './numbers';
import { seriesClass } from './palette';
import {
  axisTitle,
  checkAxis,
  curveDash,
  keptXTicks,
  plotLayout,
  plotTextSizes,
  plotTransform,
  PLOT_SIZES,
  snapMarker,
  spreadLabels,
  stepMarker,
  textWidth,
  tickText,
  type MarkerGrid,
  type PlotAxis,
  type PlotLayout,
} from './plot-layout';
import { addPlotStyles } from './plot-styles';
import type { ChangeInfo } from './plane';
import { el, r2, setAttr } from './svg-el';
import { liveSay } from './live-say';
import { grabPointer, releasePointer } from './grab';

/** An axis of the plot as its callers describe it. */
export type { PlotAxis } from './plot-layout';

/** One curve: runs of points, a break between runs where it has no value. */
export interface PlotCurve {
  readonly id: string;
  readonly segments: readonly (readonly Point[])[];
  readonly label?: string;
  readonly tex?: string;
  readonly series?: number;
  /** The curve of the values chosen now: drawn in ink, heavier, without dashes. */
  readonly current?: boolean;
}

/** One bar from x0 to x1 up (or down) to y. */
export interface PlotBar {
  readonly x0: number;
  readonly x1: number;
  readonly y: number;
}

/** Something drawn under the curves. */
export type PlotItem =
  | {
      readonly kind: 'region';
      readonly id: string;
      readonly outline: readonly Point[];
      readonly series?: number;
      /** Hatch the part below y = 0 (an area counted negative). */
      readonly axis?: boolean;
      readonly label?: string;
      readonly tex?: string;
      readonly at?: Point;
    }
  | {
      readonly kind: 'bars';
      readonly id: string;
      readonly bars: readonly PlotBar[];
      readonly series?: number;
      readonly label?: string;
      readonly tex?: string;
      readonly at?: Point;
    }
  | {
      readonly kind: 'segments';
      readonly id: string;
      readonly pairs: readonly (readonly [Point, Point])[];
      readonly dashed?: boolean;
    }
  | {
      readonly kind: 'points';
      readonly id: string;
      readonly points: readonly Point[];
      readonly classes?: readonly number[];
      readonly centres?: readonly Point[];
      readonly series?: number;
    };

/** A marker the learner moves along x. */
export interface PlotMarker {
  readonly id: string;
  readonly label?: string;
  readonly value: number;
  readonly min: number;
  readonly max: number;
  readonly step?: number;
  /** Where the step grid counts from (default: min). */
  readonly origin?: number;
  readonly defaultValue?: number;
  readonly disabled?: boolean;
  readonly valueText?: (x: number, y: number | undefined) => string;
}

/** A further marker with its height and the curve it rides. */
export interface PlotMarkerAt extends PlotMarker {
  readonly y?: number;
  readonly curve?: string;
}

/** What a plot is made from. */
export interface PlotOptions {
  readonly x: PlotAxis;
  readonly y: PlotAxis;
  readonly curves?: readonly PlotCurve[];
  readonly items?: readonly PlotItem[];
  readonly legend?: readonly LegendEntry[];
  readonly description?: string;
  readonly marker?: PlotMarker;
  readonly markerY?: number;
  readonly markerCurve?: string;
  readonly markers?: readonly PlotMarkerAt[];
  readonly valueText?: (x: number, y: number | undefined) => string;
  readonly label?: string;
  readonly equalScale?: boolean;
  readonly words?: Words;
  readonly renderMath?: (tex: string, element: HTMLElement) => void;
  readonly announce?: (text: string) => void;
  readonly onChange?: (id: string, x: number, info: ChangeInfo) => void;
  readonly injectStyles?: boolean;
}

/** What can change on a live plot. */
export interface PlotChanges {
  readonly curves?: readonly PlotCurve[];
  readonly items?: readonly PlotItem[];
  readonly legend?: readonly LegendEntry[];
  readonly markerY?: number;
  readonly markerCurve?: string;
  readonly markers?: readonly { readonly id: string; readonly y?: number; readonly curve?: string }[];
  readonly description?: string;
}

/** A live plot. */
export interface Plot {
  readonly element: HTMLDivElement;
  readonly svg: SVGSVGElement;
  update(changes: PlotChanges): void;
  setMarkerValue(x: number, id?: string): void;
  getMarkerValue(id?: string): number | undefined;
  setDisabled(disabled: boolean): void;
  toView(x: number, y: number): Point;
  toData(x: number, y: number): Point;
  destroy(): void;
}

let plotCounter = 0;

interface MarkerState {
  spec: PlotMarker;
  index: number;
  x: number;
  y?: number;
  curve?: string;
  outside: boolean;
  disabled: boolean;
  g: SVGGElement;
  knob: SVGCircleElement;
  drops: SVGGElement;
  /** The drop lines drawn now (the first marker's sit in the shared group beside the others' groups). */
  lines: SVGLineElement[];
  drag?: { pointerId: number; offset: number; start: number; moved: boolean };
}

const finite = (v: number | undefined): v is number => typeof v === 'number' && Number.isFinite(v);

/** Makes a function plot in `host` and returns its controller. */
export function createPlot(host: HTMLElement, options: PlotOptions): Plot {
  const xAxis = checkAxis(options.x);
  const yAxis = checkAxis(options.y);
  const doc = host.ownerDocument;
  if (options.injectStyles !== false) addPlotStyles(doc);
  const words = options.words ?? DEFAULT_WORDS;
  const id = `fenn-plot-${++plotCounter}`;
  const num = (v: number, step?: number) => words.number(signedText(v, step));

  const root = doc.createElement('div');
  root.className = 'fenn-plot';
  root.id = id;
  const svg = el(doc, 'svg', { class: 'fenn-plot-svg', role: 'group' });
  svg.setAttribute('aria-label', options.label ?? words.t('plot.label', { x: xAxis.name, y: yAxis.name }));
  const help = doc.createElement('span');
  help.id = `${id}-help`;
  help.className = 'fenn-plot-sr';
  help.textContent = words.t('plot.help');
  const { region: live, say } = liveSay(doc, 'fenn-plot-sr', options.announce);

  const defs = el(doc, 'defs');
  const clipRect = (suffix: string) => {
    const clip = el(doc, 'clipPath', { id: `${id}-${suffix}` });
    const rect = el(doc, 'rect');
    clip.appendChild(rect);
    defs.appendChild(clip);
    return rect;
  };
  const clipAll = clipRect('clip');
  const clipAbove = clipRect('above');
  const clipBelow = clipRect('below');
  const regionClips = el(doc, 'g');
  defs.appendChild(regionClips);
  const clipped = { 'clip-path': `url(#${id}-clip)` };
  const group = (cls: string, attrs: Record<string, string> = {}) => el(doc, 'g', { class: cls, ...attrs });
  const gGrid = group('fenn-grid', { 'aria-hidden': 'true' });
  const gAxes = group('fenn-axes', { 'aria-hidden': 'true' });
  const gTicks = group('fenn-ticks', { 'aria-hidden': 'true' });
  const gRegions = group('fenn-plot-regions', { 'aria-hidden': 'true', ...clipped });
  const gItems = group('fenn-plot-items', { 'aria-hidden': 'true', ...clipped });
  const gCurves = group('fenn-plot-curves', { role: 'img', ...clipped });
  const gDrops = group('fenn-plot-drops', { 'aria-hidden': 'true', ...clipped });
  const gLabels = group('fenn-plot-labels', { 'aria-hidden': 'true' });
  const gMarkers = group('fenn-plot-marker-layer');
  svg.append(defs, gGrid, gAxes, gTicks, gRegions, gItems, gCurves, gDrops, gLabels, gMarkers);
  const overlay = doc.createElement('div');
  overlay.className = 'fenn-fig-labels';
  overlay.setAttribute('aria-hidden', 'true');
  root.append(svg, overlay, help);
  if (live) root.append(live);
  host.appendChild(root);
  const legend = legendBox(root, 'fenn-plot', options.renderMath);

  let curves: readonly PlotCurve[] = options.curves ?? [];
  let items: readonly PlotItem[] = options.items ?? [];
  let legendEntries: readonly LegendEntry[] = options.legend ?? [];
  let description = options.description;
  let sizes = plotTextSizes();
  let layout: PlotLayout;
  let tf: ReturnType<typeof plotTransform>;
  let destroyed = false;
  let frame: number | undefined;

  const readSizes = () => {
    try {
      const f = parseFloat(doc.defaultView?.getComputedStyle(host).fontSize ?? '');
      sizes = plotTextSizes(f);
    } catch {
      // Without a computed font size the plot keeps its default sizes.
    }
  };
  const hostWidth = () => {
    const w = root.getBoundingClientRect().width || host.getBoundingClientRect().width;
    return w > 0 ? w : PLOT_SIZES.defaultWidth;
  };

  // Typeset labels are measured once per size and text.
  const texWidths = new Map<string, number>();
  const labelWidth = (text: string, tex: string | undefined, size: number): number => {
    if (!tex || !options.renderMath) return textWidth(text, size);
    const key = `${size}|${tex}`;
    const known = texWidths.get(key);
    if (known !== undefined) return known;
    let width = textWidth(text, size);
    const probe = doc.createElement('span');
    probe.className = 'fenn-fig-label fenn-fig-probe';
    probe.style.fontSize = `${size}px`;
    overlay.appendChild(probe);
    try {
      options.renderMath(tex, probe);
      const measured = probe.getBoundingClientRect().width;
      if (measured > 0) width = measured;
      texWidths.set(key, width);
    } catch {
      // A label that cannot be typeset is measured by its characters.
    }
    probe.remove();
    return width;
  };

  const hasPoints = (c: PlotCurve) => c.segments.some((run) => run.length > 0);
  const labelled = () => curves.filter((c) => c.label && hasPoints(c));
  const labelsKey = (list: readonly PlotCurve[]) => JSON.stringify(list.map((c) => [c.id, c.label ?? '', c.tex ?? '']));
  let shownLabelsKey = labelsKey(curves);
  const curveSeries = (c: PlotCurve, i: number) => c.series ?? i;

  const doLayout = () => {
    readSizes();
    const withLabels = labelled();
    const widest = withLabels.length
      ? Math.max(...withLabels.map((c) => labelWidth(c.label ?? '', c.tex, sizes.label)))
      : undefined;
    layout = plotLayout({
      width: hostWidth(),
      x: xAxis,
      y: yAxis,
      label: sizes.label,
      tick: sizes.tick,
      curveLabelWidth: widest,
      equalScale: options.equalScale,
      words,
    });
    tf = plotTransform(layout, xAxis, yAxis);
    const w = round(layout.width, 2);
    const h = round(layout.height, 2);
    setAttr(svg, 'viewBox', `0 0 ${r2(w)} ${r2(h)}`);
    setAttr(svg, 'width', w);
    setAttr(svg, 'height', h);
    const { left, top, pw, ph } = layout;
    const zero = Math.min(Math.max(tf.toView(0, 0).y, top), top + ph);
    for (const [rect, y0, y1] of [
      [clipAll, top, top + ph],
      [clipAbove, top, zero],
      [clipBelow, zero, top + ph],
    ] as const) {
      setAttr(rect, 'x', left);
      setAttr(rect, 'y', y0);
      setAttr(rect, 'width', pw);
      setAttr(rect, 'height', Math.max(0, y1 - y0));
    }
    drawAxes();
    drawItems();
    drawCurves();
    drawLabels();
    for (const m of markers.values()) drawMarker(m);
  };

  const drawAxes = () => {
    gGrid.replaceChildren();
    gAxes.replaceChildren();
    gTicks.replaceChildren();
    const { left, top, pw, ph, xTicks, yTicks } = layout;
    const bottomY = top + ph;
    for (const x of xTicks.values) {
      const vx = tf.toView(x, 0).x;
      gGrid.appendChild(el(doc, 'line', { x1: vx, y1: top, x2: vx, y2: bottomY }));
    }
    for (const y of yTicks.values) {
      const vy = tf.toView(0, y).y;
      gGrid.appendChild(el(doc, 'line', { x1: left, y1: vy, x2: left + pw, y2: vy }));
    }
    gAxes.appendChild(el(doc, 'line', { x1: left, y1: bottomY, x2: left + pw, y2: bottomY }));
    gAxes.appendChild(el(doc, 'line', { x1: left, y1: top, x2: left, y2: bottomY }));
    if (yAxis.lo < 0 && yAxis.hi > 0) {
      const vy = tf.toView(0, 0).y;
      gAxes.appendChild(el(doc, 'line', { class: 'fenn-zero', x1: left, y1: vy, x2: left + pw, y2: vy }));
    }
    if (xAxis.lo < 0 && xAxis.hi > 0) {
      const vx = tf.toView(0, 0).x;
      gAxes.appendChild(el(doc, 'line', { class: 'fenn-zero', x1: vx, y1: top, x2: vx, y2: bottomY }));
    }
    const tick = sizes.tick;
    const xTexts = keptXTicks(
      xTicks.values.map((x) => ({
        at: tf.toView(x, 0).x,
        text: tickText(x, xTicks.step, layout.xExponent, words),
      })),
      tick,
    );
    for (const t of xTexts) {
      const text = el(doc, 'text', { x: t.at, y: bottomY + 4 + tick, 'text-anchor': 'middle', 'font-size': tick });
      text.textContent = t.text;
      gTicks.appendChild(text);
    }
    for (const y of yTicks.values) {
      const text = el(doc, 'text', {
        x: left - 5,
        y: tf.toView(0, y).y + 0.35 * tick,
        'text-anchor': 'end',
        'font-size': tick,
      });
      text.textContent = tickText(y, yTicks.step, layout.yExponent, words);
      gTicks.appendChild(text);
    }
  };

  const pointsPath = (pts: readonly Point[]) =>
    pts.map((p, i) => `${i ? 'L' : 'M'}${r2(tf.toView(p.x, p.y).x)} ${r2(tf.toView(p.x, p.y).y)}`).join('');

  /** The hatching lines of a region below the axis: 45° from the bottom edge up to y = 0, 7 apart. */
  const hatchPath = (outline: readonly Point[]) => {
    const { top, ph } = layout;
    const bottomY = top + ph;
    const zero = Math.min(Math.max(tf.toView(0, 0).y, top), bottomY);
    const rise = bottomY - zero;
    if (!(rise > 0) || !outline.length) return '';
    const xs = outline.map((p) => tf.toView(p.x, p.y).x);
    const from = Math.min(...xs) - rise;
    const to = Math.max(...xs);
    let d = '';
    for (let x = from; x < to && d.length < 200000; x += 7) d += `M${r2(x)} ${r2(bottomY)}L${r2(x + rise)} ${r2(zero)}`;
    return d;
  };

  const drawItems = () => {
    gRegions.replaceChildren();
    gItems.replaceChildren();
    regionClips.replaceChildren();
    const dot = PLOT_SIZES.dot;
    for (const item of items) {
      switch (item.kind) {
        case 'region': {
          const g = el(doc, 'g', { class: `fenn-plot-region ${seriesClass(item.series ?? 0)}`, 'data-item': item.id });
          const d = `${pointsPath(item.outline)}Z`;
          g.append(
            el(doc, 'path', { class: 'fenn-region-fill', d }),
            el(doc, 'path', { class: 'fenn-region-edge', d }),
          );
          if (item.axis && yAxis.lo < 0) {
            const clipId = `${id}-r-${item.id}`;
            const clip = el(doc, 'clipPath', { id: clipId });
            clip.appendChild(el(doc, 'path', { d }));
            regionClips.appendChild(clip);
            const below = el(doc, 'g', { 'clip-path': `url(#${id}-below)` });
            below.appendChild(
              el(doc, 'path', {
                class: 'fenn-region-hatch',
                d: hatchPath(item.outline),
                'clip-path': `url(#${clipId})`,
              }),
            );
            g.appendChild(below);
          }
          gRegions.appendChild(g);
          break;
        }
        case 'bars': {
          const g = el(doc, 'g', { class: `fenn-plot-bars ${seriesClass(item.series ?? 0)}`, 'data-item': item.id });
          const { top, ph } = layout;
          const base = Math.min(Math.max(tf.toView(0, 0).y, top), top + ph);
          for (const bar of item.bars) {
            const a = tf.toView(bar.x0, bar.y);
            const b = tf.toView(bar.x1, bar.y);
            const x = Math.min(a.x, b.x);
            g.appendChild(
              el(doc, 'rect', {
                x,
                y: Math.min(a.y, base),
                width: Math.abs(b.x - a.x),
                height: Math.abs(base - a.y),
              }),
            );
          }
          gItems.appendChild(g);
          break;
        }
        case 'segments': {
          const g = el(doc, 'g', {
            class: `fenn-plot-segments${item.dashed ? ' is-dashed' : ''}`,
            'data-item': item.id,
          });
          for (const [p, q] of item.pairs) {
            const a = tf.toView(p.x, p.y);
            const b = tf.toView(q.x, q.y);
            g.appendChild(el(doc, 'line', { x1: a.x, y1: a.y, x2: b.x, y2: b.y }));
          }
          gItems.appendChild(g);
          break;
        }
        case 'points': {
          const g = el(doc, 'g', { class: `fenn-fig-scatter ${seriesClass(item.series ?? 0)}`, 'data-item': item.id });
          item.points.forEach((p, i) => {
            const c = tf.toView(p.x, p.y);
            const cls = item.classes?.[i];
            const shape = markShape(cls);
            g.appendChild(
              el(doc, 'path', {
                class: `fenn-mark ${MARK_STYLE[shape].paint}${cls !== undefined ? ` ${seriesClass(cls)}` : ''}`,
                d: markPath(shape, c.x, c.y, dot),
              }),
            );
          });
          (item.centres ?? []).forEach((p, k) => {
            const c = tf.toView(p.x, p.y);
            g.appendChild(
              el(doc, 'path', {
                class: `fenn-mark is-centre ${MARK_STYLE[markShape(k)].paint} ${seriesClass(k)}`,
                d: markPath(markShape(k), c.x, c.y, 2.1 * dot),
              }),
            );
          });
          gItems.appendChild(g);
          break;
        }
      }
    }
    legend.set(legendEntries);
  };

  const curvePaths = new Map<string, SVGPathElement>();
  const drawCurves = () => {
    const keep = new Set<string>();
    curves.forEach((c, i) => {
      keep.add(c.id);
      let path = curvePaths.get(c.id);
      if (!path) {
        path = el(doc, 'path', { 'data-curve': c.id });
        curvePaths.set(c.id, path);
      }
      gCurves.appendChild(path);
      const d = c.segments
        .filter((run) => run.length > 0)
        .map((run) => {
          const p = pointsPath(run);
          // A run of one point draws a zero-length step so that round caps show it as a dot.
          return run.length === 1 ? `${p}h0` : p;
        })
        .join('');
      setAttr(path, 'd', d || undefined);
      setAttr(path, 'class', `fenn-plot-curve ${c.current ? 'is-current' : seriesClass(curveSeries(c, i))}`);
      const dash = c.current ? '' : curveDash(curveSeries(c, i));
      setAttr(path, 'stroke-dasharray', dash || undefined);
      setAttr(path, 'visibility', d ? undefined : 'hidden');
    });
    for (const [key, path] of curvePaths)
      if (!keep.has(key)) {
        path.remove();
        curvePaths.delete(key);
      }
    gCurves.setAttribute('aria-label', description ?? `${yAxis.name}${words.t('plot.against')}${xAxis.name}`);
  };

  const labelSpans = new Map<string, HTMLSpanElement>();
  /** Writes a label at a view place: typeset in the overlay with a renderer, else as SVG text. */
  const placeLabelAt = (
    key: string,
    text: string,
    tex: string | undefined,
    at: Point,
    anchor: 'start' | 'middle' | 'end',
    classes: string,
    keep: Set<string>,
  ) => {
    const size = sizes.label;
    if (options.renderMath) {
      keep.add(key);
      let span = labelSpans.get(key);
      if (!span) {
        span = doc.createElement('span');
        labelSpans.set(key, span);
        overlay.appendChild(span);
      }
      // A label without TeX is plain text in the overlay, not mathematics.
      const source = tex ?? `text:${text}`;
      if (span.dataset.tex !== source) {
        span.dataset.tex = source;
        try {
          if (tex === undefined) span.textContent = text;
          else options.renderMath(tex, span);
        } catch {
          span.textContent = text;
        }
      }
      span.className = `fenn-fig-label is-${anchor} ${classes}`;
      span.style.fontSize = `${size}px`;
      span.style.left = `${((at.x / layout.width) * 100).toFixed(3)}%`;
      span.style.top = `${((at.y / layout.height) * 100).toFixed(3)}%`;
      return;
    }
    const t = el(doc, 'text', {
      class: `fenn-plot-label ${classes}`,
      x: at.x,
      y: at.y + 0.35 * size,
      'text-anchor': anchor,
      'font-size': size,
    });
    t.textContent = text;
    gLabels.appendChild(t);
  };

  const drawLabels = () => {
    gLabels.replaceChildren();
    const keep = new Set<string>();
    const { left, top, pw, ph } = layout;
    const size = sizes.label;
    const yTitle = axisTitle(yAxis, layout.yExponent);
    const xTitle = axisTitle(xAxis, layout.xExponent);
    placeLabelAt(
      'axis-y',
      yTitle.text,
      yTitle.tex,
      { x: Math.max(2, left - 6), y: top - 1.05 * size },
      'start',
      'is-axis',
      keep,
    );
    placeLabelAt(
      'axis-x',
      xTitle.text,
      xTitle.tex,
      { x: left + pw, y: top + ph + 1.4 * sizes.tick + 8 + 0.7 * size },
      'end',
      'is-axis',
      keep,
    );
    // Curve labels in the right margin, at their last point inside the y range.
    const wanted: { id: string; y: number }[] = [];
    const byId = new Map<string, { c: PlotCurve; i: number }>();
    curves.forEach((c, i) => {
      if (!c.label || !hasPoints(c)) return;
      let anchor: Point | undefined;
      let last: Point | undefined;
      for (let r = c.segments.length - 1; r >= 0 && !anchor; r--) {
        const run = c.segments[r];
        for (let k = run.length - 1; k >= 0; k--) {
          last ??= run[k];
          if (run[k].y >= yAxis.lo && run[k].y <= yAxis.hi) {
            anchor = run[k];
            break;
          }
        }
      }
      const at = anchor ?? last!;
      wanted.push({ id: c.id, y: tf.toView(at.x, at.y).y });
      byId.set(c.id, { c, i });
    });
    const places = spreadLabels(wanted, top, top + ph, size);
    for (const [cid, y] of places) {
      const { c, i } = byId.get(cid)!;
      const cls = `is-curve ${c.current ? 'is-current' : seriesClass(curveSeries(c, i))}`;
      placeLabelAt(`curve-${cid}`, c.label!, c.tex, { x: left + pw + PLOT_SIZES.gap, y }, 'start', cls, keep);
    }
    for (const item of items) {
      if ((item.kind !== 'region' && item.kind !== 'bars') || !item.label || !item.at) continue;
      const v = tf.toView(item.at.x, item.at.y);
      const at = {
        x: Math.min(Math.max(v.x, left + 4), left + pw - 4),
        y: Math.min(Math.max(v.y - (item.kind === 'bars' ? size : 0), top + 0.6 * size), top + ph - 0.6 * size),
      };
      placeLabelAt(
        `item-${item.id}`,
        item.label,
        item.tex,
        at,
        'middle',
        `is-item ${seriesClass(item.series ?? 0)}`,
        keep,
      );
    }
    for (const [key, span] of labelSpans)
      if (!keep.has(key)) {
        span.remove();
        labelSpans.delete(key);
      }
  };

  // Markers.
  const markers = new Map<string, MarkerState>();
  const gridOf = (spec: PlotMarker): MarkerGrid => {
    const step =
      spec.step !== undefined && spec.step > 0 && Number.isFinite(spec.step)
        ? spec.step
        : niceStep(spec.max - spec.min || 1, 100);
    return { min: spec.min, max: spec.max, step, origin: spec.origin ?? spec.min };
  };
  const curveIndex = (cid: string | undefined) => (cid === undefined ? -1 : curves.findIndex((c) => c.id === cid));
  const markerValueText = (m: MarkerState): string => {
    const own = m.spec.valueText ?? (m.index === 0 ? options.valueText : undefined);
    if (own) return own(m.x, m.y);
    const g = gridOf(m.spec);
    const xText = `${num(m.x, g.step)}${xAxis.unit ? ` ${xAxis.unit}` : ''}`;
    const yText = finite(m.y)
      ? `${yAxis.name} = ${num(m.y, layout ? layout.yTicks.step / 100 : undefined)}${yAxis.unit ? ` ${yAxis.unit}` : ''}`
      : words.t('explore.noValue');
    return `${m.spec.label ?? xAxis.name} = ${xText}, ${yText}`;
  };

  const drawMarker = (m: MarkerState) => {
    const { left, top, ph } = layout;
    const bottomY = top + ph;
    const hasY = finite(m.y);
    const vx = tf.toView(m.x, 0).x;
    const vyRaw = hasY ? tf.toView(m.x, m.y!).y : bottomY;
    const clippedY = hasY && (m.y! < yAxis.lo || m.y! > yAxis.hi);
    const vy = Math.min(Math.max(vyRaw, top), bottomY);
    const c = curveIndex(m.curve);
    const curve = c >= 0 ? curves[c] : undefined;
    const colour = !curve || curve.current ? 'is-current' : seriesClass(curveSeries(curve, c));
    m.g.setAttribute(
      'class',
      [
        'fenn-plot-marker',
        colour,
        hasY ? '' : 'is-novalue',
        clippedY ? 'is-clipped' : '',
        m.disabled ? 'is-disabled' : '',
        m.drag ? 'is-dragging' : '',
        m.outside ? 'is-outside' : '',
      ]
        .filter(Boolean)
        .join(' '),
    );
    setAttr(m.g, 'transform', `translate(${r2(vx)} ${r2(vy)})`);
    setAttr(m.g, 'tabindex', m.disabled || m.outside ? '-1' : '0');
    setAttr(m.g, 'aria-hidden', m.outside ? 'true' : undefined);
    const g = gridOf(m.spec);
    setAttr(m.g, 'aria-valuemin', String(g.min));
    setAttr(m.g, 'aria-valuemax', String(g.max));
    setAttr(m.g, 'aria-valuenow', String(m.x));
    setAttr(m.g, 'aria-valuetext', markerValueText(m));
    setAttr(m.g, 'aria-disabled', m.disabled ? 'true' : 'false');
    for (const l of m.lines) l.remove();
    m.lines = m.outside
      ? []
      : hasY && !clippedY
        ? [
            el(doc, 'line', { x1: vx, y1: vy, x2: vx, y2: bottomY }),
            el(doc, 'line', { x1: left, y1: vy, x2: vx, y2: vy }),
          ]
        : [el(doc, 'line', { x1: vx, y1: top, x2: vx, y2: bottomY })];
    m.drops.append(...m.lines);
  };

  const report = (m: MarkerState, info: ChangeInfo) => options.onChange?.(m.spec.id, m.x, info);

  const pointerX = (e: PointerEvent): number => {
    const r = svg.getBoundingClientRect();
    const k = r.width > 0 ? layout.width / r.width : 1;
    return tf.toData((e.clientX - r.left) * k, 0).x;
  };

  const endDrag = (m: MarkerState, restore: boolean) => {
    const drag = m.drag;
    if (!drag) return;
    if (restore && m.x !== drag.start) {
      m.x = drag.start;
      drag.moved = true;
      drawMarker(m);
      report(m, { phase: 'move', source: 'pointer' });
    }
    m.drag = undefined;
    releasePointer(m.g, drag.pointerId);
    drawMarker(m);
    if (drag.moved) {
      report(m, { phase: 'end', source: 'pointer' });
      say(markerValueText(m));
    }
  };

  const makeMarker = (spec: PlotMarker, index: number, y: number | undefined, curve: string | undefined) => {
    const g = el(doc, 'g', { role: 'slider', 'data-marker': spec.id });
    g.setAttribute('aria-roledescription', words.t('figure.draggablePoint'));
    g.setAttribute('aria-orientation', 'horizontal');
    g.setAttribute('aria-describedby', help.id);
    if (spec.label) g.setAttribute('aria-label', spec.label);
    g.append(
      el(doc, 'circle', { class: 'fenn-hit', r: PLOT_SIZES.hit }),
      el(doc, 'circle', { class: 'fenn-focus', r: PLOT_SIZES.focus }),
    );
    const knob = el(doc, 'circle', { class: 'fenn-knob', r: PLOT_SIZES.knob });
    g.appendChild(knob);
    const drops = index === 0 ? gDrops : el(doc, 'g', { 'data-marker': spec.id });
    if (index > 0) gDrops.appendChild(drops);
    const outside = !(spec.value >= spec.min && spec.value <= spec.max);
    const m: MarkerState = {
      spec,
      index,
      x: Math.min(spec.max, Math.max(spec.min, spec.value)),
      y,
      curve,
      outside,
      disabled: !!spec.disabled,
      g,
      knob,
      drops,
      lines: [],
    };
    g.addEventListener('pointerdown', (e) => {
      if (m.disabled || m.outside || m.drag || e.button !== 0 || destroyed) return;
      e.preventDefault();
      grabPointer(g, e.pointerId);
      m.drag = { pointerId: e.pointerId, offset: m.x - pointerX(e), start: m.x, moved: false };
      drawMarker(m);
    });
    g.addEventListener('pointermove', (e) => {
      const drag = m.drag;
      if (!drag || e.pointerId !== drag.pointerId) return;
      const next = snapMarker(pointerX(e) + drag.offset, gridOf(m.spec));
      if (next === m.x) return;
      m.x = next;
      drag.moved = true;
      drawMarker(m);
      report(m, { phase: 'move', source: 'pointer' });
    });
    const finish = (e: PointerEvent) => {
      if (m.drag && e.pointerId === m.drag.pointerId) endDrag(m, false);
    };
    g.addEventListener('pointerup', finish);
    g.addEventListener('pointercancel', finish);
    g.addEventListener('lostpointercapture', finish);
    g.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && m.drag) {
        e.preventDefault();
        endDrag(m, true);
        return;
      }
      if (m.disabled || m.outside || e.altKey || e.ctrlKey || e.metaKey) return;
      const grid = gridOf(m.spec);
      const k = e.shiftKey ? 10 : 1;
      const steps: Record<string, number> = {
        ArrowRight: k,
        ArrowUp: k,
        ArrowLeft: -k,
        ArrowDown: -k,
        PageUp: 10,
        PageDown: -10,
      };
      let next: number | undefined;
      if (e.key in steps) next = stepMarker(m.x, m.x + steps[e.key] * grid.step, grid);
      else if (e.key === 'Home') next = Math.min(grid.max, Math.max(grid.min, m.spec.defaultValue ?? m.spec.value));
      else if (e.key === 'End') next = grid.max;
      if (next === undefined) return;
      e.preventDefault();
      m.x = next;
      drawMarker(m);
      report(m, { phase: 'end', source: 'keyboard' });
      say(markerValueText(m));
    });
    gMarkers.appendChild(g);
    return m;
  };

  const specs: { spec: PlotMarker; y?: number; curve?: string }[] = [];
  if (options.marker) specs.push({ spec: options.marker, y: options.markerY, curve: options.markerCurve });
  for (const extra of options.markers ?? []) specs.push({ spec: extra, y: extra.y, curve: extra.curve });
  specs.forEach((s, i) => markers.set(s.spec.id, makeMarker(s.spec, i, s.y, s.curve)));

  doLayout();

  let observed = root.getBoundingClientRect().width;
  const Observer = doc.defaultView?.ResizeObserver;
  const observer = Observer
    ? new Observer(() => {
        const w = root.getBoundingClientRect().width;
        if (!(w > 0) || Math.abs(w - observed) <= 0.5 || frame !== undefined) return;
        observed = w;
        const win = doc.defaultView;
        const run = () => {
          frame = undefined;
          if (!destroyed) doLayout();
        };
        frame = win?.requestAnimationFrame
          ? win.requestAnimationFrame(run)
          : (setTimeout(run, 16) as unknown as number);
      })
    : undefined;
  observer?.observe(root);

  const firstMarker = () => (specs.length ? markers.get(specs[0].spec.id) : undefined);
  const markerOf = (mid?: string) => (mid === undefined ? firstMarker() : markers.get(mid));

  return {
    element: root,
    svg,
    update(changes) {
      if (destroyed) return;
      const first = firstMarker();
      if (first && 'markerY' in changes) first.y = changes.markerY;
      if (first && 'markerCurve' in changes) first.curve = changes.markerCurve;
      for (const mc of changes.markers ?? []) {
        const m = markers.get(mc.id);
        if (!m) continue;
        m.y = mc.y;
        m.curve = mc.curve;
      }
      if (changes.description !== undefined) description = changes.description;
      if (changes.legend) legendEntries = changes.legend;
      if (changes.items) items = changes.items;
      if (changes.curves) {
        curves = changes.curves;
        const key = labelsKey(curves.filter(hasPoints));
        if (key !== shownLabelsKey) {
          shownLabelsKey = key;
          doLayout();
          return;
        }
      }
      if (changes.items || changes.legend) drawItems();
      if (changes.curves || changes.description !== undefined) drawCurves();
      if (changes.curves || changes.items) drawLabels();
      for (const m of markers.values()) drawMarker(m);
    },
    setMarkerValue(x, mid) {
      if (destroyed) return;
      const m = markerOf(mid);
      if (!m) return;
      if (m.drag) {
        releasePointer(m.g, m.drag.pointerId);
        m.drag = undefined;
      }
      m.outside = !(x >= m.spec.min && x <= m.spec.max);
      if (Number.isFinite(x)) m.x = Math.min(m.spec.max, Math.max(m.spec.min, x));
      drawMarker(m);
    },
    getMarkerValue(mid) {
      if (destroyed) return undefined;
      const m = markerOf(mid);
      return m && !m.outside ? m.x : undefined;
    },
    setDisabled(disabled) {
      if (destroyed) return;
      for (const m of markers.values()) {
        m.disabled = disabled;
        if (disabled && m.drag) endDrag(m, false);
        drawMarker(m);
      }
    },
    toView: (x, y) => (destroyed ? { x: NaN, y: NaN } : tf.toView(x, y)),
    toData: (x, y) => (destroyed ? { x: NaN, y: NaN } : tf.toData(x, y)),
    destroy() {
      if (destroyed) return;
      destroyed = true;
      observer?.disconnect();
      if (frame !== undefined) {
        const win = doc.defaultView;
        if (win?.cancelAnimationFrame) win.cancelAnimationFrame(frame);
      }
      legend.destroy();
      root.remove();
    },
  };
}
