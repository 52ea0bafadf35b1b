// The drawing of an explore's histogram or bar chart: bars from zero, the marker's shading, curves
// over the bars with their labels, and vertical markers that the learner drags with the pointer or
// moves with the keys. A drag in progress survives updates from the explore.
import type { Words } from '../../i18n/words';
import { addStyleSheet } from '../../styles/sheets';
import type { ChartAxis, ChartDrawing, ChartMarker } from './chart-model';
import { grabPointer, releasePointer } from './grab';
import { decimals, niceStep, round, signedText, ticks } from './numbers';
import { seriesClass } from './palette';
import { addPlotStyles } from './plot-styles';
import { el, setAttr } from './svg-el';
import { liveSay } from './live-say';

/** A draggable marker's slider: its name, ends, step and start. */
export interface ChartMarkerSpec {
  readonly id: string;
  readonly label: string;
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly origin: number;
  readonly defaultValue: number;
}

/** What a chart is drawn from. */
export interface ChartOptions {
  readonly drawing: ChartDrawing;
  readonly axis: ChartAxis;
  readonly xTitle?: string;
  readonly yTitle?: string;
  readonly label: string;
  readonly markers?: readonly ChartMarkerSpec[];
  readonly disabled?: boolean;
  /** Drawn in place of the bars while the explore hides them. */
  readonly hiddenText?: string;
  readonly words: Words;
  readonly onChange?: (id: string, value: number) => void;
  readonly announce?: (text: string) => void;
}

/** A drawn chart. */
export interface Chart {
  readonly element: HTMLDivElement;
  update(drawing: ChartDrawing, hiddenText?: string): void;
  setDisabled(disabled: boolean): void;
  destroy(): void;
}

/** The chart's fixed geometry: view box and margins. */
export const CHART_BOX = Object.freeze({ width: 520, height: 300, left: 52, right: 16, top: 16, bottom: 46 });
const PLOT_W = CHART_BOX.width - CHART_BOX.left - CHART_BOX.right;
const PLOT_H = CHART_BOX.height - CHART_BOX.top - CHART_BOX.bottom;

const CHART_CSS = `/* Explore charts. */
.fenn-chart .fenn-chart-bar { fill: var(--_s0); fill-opacity: .35; stroke: var(--_s0); stroke-width: 1.25; vector-effect: non-scaling-stroke; }
.fenn-chart .fenn-chart-shade { fill: var(--_s1); fill-opacity: .45; stroke: none; }
.fenn-chart .fenn-chart-curve { fill: none; stroke: var(--_c); stroke-width: 2.25; stroke-linejoin: round; stroke-linecap: round; vector-effect: non-scaling-stroke; }
.fenn-chart .fenn-chart-curve-label, .fenn-chart .fenn-chart-marker-label { fill: var(--_ink); font-family: var(--fenn-plane-math-font, "Literata Variable", Literata, Georgia, serif); font-style: italic; paint-order: stroke; stroke: var(--_halo); stroke-width: 3px; stroke-linejoin: round; }
.fenn-chart .fenn-chart-curve-label { fill: var(--_c); }
.fenn-chart .fenn-chart-line { stroke: var(--_ink); stroke-width: 2; stroke-dasharray: 5 3; vector-effect: non-scaling-stroke; }
.fenn-chart .fenn-plot-marker .fenn-chart-line { stroke-dasharray: none; }
.fenn-chart .fenn-plot-marker.is-disabled .fenn-chart-line { opacity: .45; }
.fenn-chart .fenn-chart-title { fill: var(--_ink); font-size: 12px; }
.fenn-chart .fenn-chart-title.is-name { font-family: var(--fenn-plane-math-font, "Literata Variable", Literata, Georgia, serif); font-style: italic; }
.fenn-chart .fenn-hit { fill: transparent; }
.fenn-chart .fenn-focus { fill: none; stroke: var(--_focus); stroke-width: 2.5; visibility: hidden; }
`;

/** The marker's value on the slider's grid, inside its ends. */
export function snapChartValue(v: number, spec: ChartMarkerSpec): number {
  const step = spec.step > 0 ? spec.step : (spec.max - spec.min) / 100 || 1;
  const snapped = spec.origin + Math.round((v - spec.origin) / step) * step;
  return round(Math.min(spec.max, Math.max(spec.min, snapped)), decimals(step));
}

/** Draws a chart into `host`. */
export function createChart(host: HTMLElement, options: ChartOptions): Chart {
  const doc = host.ownerDocument;
  addPlotStyles(doc);
  addStyleSheet(doc, 'fenn-chart-styles', CHART_CSS);
  const { words, axis } = options;
  const root = doc.createElement('div');
  root.className = 'fenn-plot fenn-chart';
  const svg = el(doc, 'svg', {
    class: 'fenn-plot-svg',
    viewBox: `0 0 ${CHART_BOX.width} ${CHART_BOX.height}`,
    role: 'group',
    'aria-label': options.label,
  });
  const groups = Object.fromEntries(
    ['fenn-grid', 'fenn-chart-bars', 'fenn-axes', 'fenn-ticks', 'fenn-chart-lines', 'fenn-chart-markers'].map((c) => {
      const g = el(doc, 'g', { class: c });
      if (c !== 'fenn-chart-bars' && c !== 'fenn-chart-markers') g.setAttribute('aria-hidden', 'true');
      svg.append(g);
      return [c, g];
    }),
  ) as Record<string, SVGGElement>;
  root.append(svg);
  const { region, say } = liveSay(doc, 'fenn-plot-sr', options.announce);
  if (region) root.append(region);
  host.append(root);

  let drawing = options.drawing;
  let hidden = options.hiddenText;
  let disabled = !!options.disabled;
  let dragging: { id: string; value: number } | undefined;
  const specs = new Map((options.markers ?? []).map((s) => [s.id, s]));
  const values = new Map<string, number>();

  const yTo = (y: number) => {
    const held = Math.min(axis.hi, Math.max(axis.lo, y));
    return CHART_BOX.top + PLOT_H - ((held - axis.lo) / (axis.hi - axis.lo)) * PLOT_H;
  };
  const xTo = (x: number) => CHART_BOX.left + ((x - drawing.xLo) / (drawing.xHi - drawing.xLo || 1)) * PLOT_W;
  const xFrom = (px: number) => drawing.xLo + ((px - CHART_BOX.left) / PLOT_W) * (drawing.xHi - drawing.xLo);
  const num = (x: number, step?: number) => words.number(signedText(x, step));
  const valueText = (id: string, v: number) => `${specs.get(id)?.label ?? id} = ${num(v, specs.get(id)?.step)}`;

  function drawFrame(): void {
    const grid = groups['fenn-grid'];
    const tickGroup = groups['fenn-ticks'];
    const axes = groups['fenn-axes'];
    grid.replaceChildren();
    tickGroup.replaceChildren();
    axes.replaceChildren();
    for (const t of ticks(axis.lo, axis.hi, axis.step)) {
      const y = yTo(t);
      grid.append(el(doc, 'line', { x1: CHART_BOX.left, x2: CHART_BOX.left + PLOT_W, y1: y, y2: y }));
      const text = el(doc, 'text', { x: CHART_BOX.left - 6, y: y + 4, 'text-anchor': 'end', 'font-size': 11.5 });
      text.textContent = num(t, axis.step);
      tickGroup.append(text);
    }
    const zero = yTo(0);
    axes.append(
      el(doc, 'line', { x1: CHART_BOX.left, x2: CHART_BOX.left + PLOT_W, y1: zero, y2: zero }),
      el(doc, 'line', { x1: CHART_BOX.left, x2: CHART_BOX.left, y1: CHART_BOX.top, y2: CHART_BOX.top + PLOT_H }),
    );
    const bottom = CHART_BOX.top + PLOT_H;
    if (drawing.kind === 'histogram') {
      const step = niceStep(drawing.xHi - drawing.xLo, 6);
      for (const t of ticks(drawing.xLo, drawing.xHi, step)) {
        const text = el(doc, 'text', { x: xTo(t), y: bottom + 16, 'text-anchor': 'middle', 'font-size': 11.5 });
        text.textContent = num(t, step);
        tickGroup.append(text);
      }
    } else {
      const size = drawing.bars.length > 16 ? 10.5 : 11.5;
      const slot = PLOT_W / Math.max(1, drawing.xHi - drawing.xLo);
      const widest = Math.max(0, ...drawing.bars.map((b) => (b.label ?? '').length * 0.56 * size + 2));
      const every = Math.max(1, Math.ceil((widest + 0.6 * size) / slot));
      drawing.bars.forEach((b, i) => {
        if (i % every !== 0) return;
        const text = el(doc, 'text', {
          x: xTo((b.lo + b.hi) / 2),
          y: bottom + 16,
          'text-anchor': 'middle',
          'font-size': size,
        });
        text.textContent = b.label ?? '';
        tickGroup.append(text);
      });
    }
    if (options.xTitle) {
      const t = el(doc, 'text', {
        x: CHART_BOX.left + PLOT_W / 2,
        y: 292,
        'text-anchor': 'middle',
        class: 'fenn-chart-title is-name',
      });
      t.textContent = options.xTitle;
      tickGroup.append(t);
    }
    if (options.yTitle) {
      const t = el(doc, 'text', {
        x: 6,
        y: 12,
        class: `fenn-chart-title${drawing.kind === 'barchart' ? ' is-name' : ''}`,
      });
      t.textContent = options.yTitle;
      tickGroup.append(t);
    }
  }

  /** The ranges a marker shades, held to the chart's x range. */
  const shadedRanges = (m: ChartMarker): [number, number][] => {
    const hold = ([a, b]: [number, number]): [number, number] => [Math.max(drawing.xLo, a), Math.min(drawing.xHi, b)];
    if (m.side === 'left') return [hold([drawing.xLo, m.x])];
    if (m.side === 'right') return [hold([m.x, drawing.xHi])];
    if (m.side === 'both') return [hold([drawing.xLo, -Math.abs(m.x)]), hold([Math.abs(m.x), drawing.xHi])];
    return [];
  };

  function drawBars(): void {
    const bars = groups['fenn-chart-bars'];
    const lines = groups['fenn-chart-lines'];
    bars.replaceChildren();
    lines.replaceChildren();
    setAttr(bars, 'role', 'img');
    setAttr(bars, 'aria-label', hidden ?? drawing.description);
    if (hidden !== undefined) return;
    const inset = drawing.kind === 'barchart' ? 0.15 : 0;
    const zero = yTo(0);
    for (const b of drawing.bars) {
      const x0 = xTo(b.lo + inset);
      const x1 = xTo(b.hi - inset);
      const y = yTo(b.height);
      bars.append(
        el(doc, 'rect', {
          class: 'fenn-chart-bar',
          x: x0,
          width: x1 - x0,
          y: Math.min(y, zero),
          height: Math.abs(zero - y),
        }),
      );
    }
    for (const m of drawing.markers)
      for (const [a, c] of shadedRanges(m))
        for (const b of drawing.bars) {
          const lo = Math.max(a, b.lo);
          const hi = Math.min(c, b.hi);
          if (!(hi > lo) || b.height === 0) continue;
          const y = yTo(b.height);
          bars.append(
            el(doc, 'rect', {
              class: 'fenn-chart-shade',
              x: xTo(lo),
              width: xTo(hi) - xTo(lo),
              y: Math.min(y, zero),
              height: Math.abs(zero - y),
            }),
          );
        }
    drawing.curves.forEach((c, i) => {
      const d = c.segments
        .filter((run) => run.length)
        .map((run) => run.map((p, k) => `${k ? 'L' : 'M'}${xTo(p.x).toFixed(2)} ${yTo(p.y).toFixed(2)}`).join(''))
        .join('');
      if (!d) return;
      lines.append(el(doc, 'path', { class: `fenn-chart-curve ${seriesClass((i + 2) % 6)}`, d }));
      const last = c.segments
        .filter((r) => r.length)
        .at(-1)!
        .at(-1)!;
      const label = el(doc, 'text', {
        class: `fenn-chart-curve-label ${seriesClass((i + 2) % 6)}`,
        x: Math.min(CHART_BOX.left + PLOT_W, xTo(last.x) - 2),
        y: yTo(last.y) - 6,
        'text-anchor': 'end',
        'font-size': 13,
      });
      label.textContent = c.label;
      lines.append(label);
    });
  }

  const markerEls = new Map<string, SVGGElement>();

  function placeMarker(g: SVGGElement, m: ChartMarker, x: number): void {
    const px = xTo(Math.min(drawing.xHi, Math.max(drawing.xLo, x)));
    for (const line of g.querySelectorAll('line')) {
      setAttr(line, 'x1', px);
      setAttr(line, 'x2', px);
    }
    const hit = g.querySelector('.fenn-hit');
    if (hit) setAttr(hit, 'x', px - 12);
    for (const c of g.querySelectorAll('circle')) setAttr(c, 'cx', px);
    const text = g.querySelector('text');
    if (text) {
      setAttr(text, 'x', px + 5);
      text.textContent = `${m.label} = ${num(x, specs.get(m.id)?.step)}`;
    }
    if (specs.has(m.id)) {
      setAttr(g, 'aria-valuenow', x);
      setAttr(g, 'aria-valuetext', valueText(m.id, x));
    }
  }

  function markerElement(m: ChartMarker): SVGGElement {
    const spec = specs.get(m.id);
    const top = CHART_BOX.top;
    const g = el(doc, 'g', { class: spec ? 'fenn-plot-marker' : 'fenn-chart-fixed' });
    g.append(el(doc, 'line', { class: 'fenn-chart-line', y1: top, y2: top + PLOT_H }));
    if (spec) {
      g.append(
        el(doc, 'rect', { class: 'fenn-hit', y: top, width: 24, height: PLOT_H }),
        el(doc, 'circle', { class: 'fenn-focus', cy: top, r: 11 }),
        el(doc, 'circle', { class: 'fenn-knob', cy: top, r: 6 }),
      );
      g.setAttribute('role', 'slider');
      g.setAttribute(
        'aria-label',
        words.t(drawing.kind === 'histogram' ? 'chart.onHistogram' : 'chart.onChart', { name: m.id }),
      );
      g.setAttribute('aria-roledescription', words.t('chart.draggableMarker'));
      g.setAttribute('aria-orientation', 'horizontal');
      g.setAttribute('aria-valuemin', String(spec.min));
      g.setAttribute('aria-valuemax', String(spec.max));
      wire(g, spec);
    } else g.setAttribute('aria-hidden', 'true');
    g.append(el(doc, 'text', { class: 'fenn-chart-marker-label', y: top + 12, 'font-size': 13 }));
    return g;
  }

  function setValue(spec: ChartMarkerSpec, v: number, announce: boolean): void {
    const snapped = snapChartValue(v, spec);
    if (values.get(spec.id) === snapped) return;
    values.set(spec.id, snapped);
    const g = markerEls.get(spec.id);
    const m = drawing.markers.find((k) => k.id === spec.id);
    if (g && m) placeMarker(g, m, snapped);
    options.onChange?.(spec.id, snapped);
    if (announce) say(valueText(spec.id, snapped));
  }

  function wire(g: SVGGElement, spec: ChartMarkerSpec): void {
    g.addEventListener('keydown', (e) => {
      if (disabled) return;
      const now = values.get(spec.id) ?? spec.defaultValue;
      const step = spec.step > 0 ? spec.step : (spec.max - spec.min) / 100;
      const moves: Record<string, number> = {
        ArrowRight: step,
        ArrowUp: step,
        ArrowLeft: -step,
        ArrowDown: -step,
        PageUp: 10 * step,
        PageDown: -10 * step,
      };
      let next: number | undefined;
      if (e.key in moves) next = now + moves[e.key] * (e.shiftKey && e.key.startsWith('Arrow') ? 10 : 1);
      else if (e.key === 'Home') next = spec.defaultValue;
      else if (e.key === 'End') next = spec.max;
      if (next === undefined) return;
      e.preventDefault();
      setValue(spec, next, false);
      // A key at an end changes nothing but is still answered.
      say(valueText(spec.id, values.get(spec.id) ?? now));
    });
    const toData = (e: PointerEvent) => {
      const box = svg.getBoundingClientRect();
      const scale = box.width > 0 ? CHART_BOX.width / box.width : 1;
      return xFrom((e.clientX - box.left) * scale);
    };
    g.addEventListener('pointerdown', (e) => {
      if (disabled) return;
      e.preventDefault();
      grabPointer(g, e.pointerId);
      dragging = { id: spec.id, value: values.get(spec.id) ?? spec.defaultValue };
      g.classList.add('is-dragging');
    });
    g.addEventListener('pointermove', (e) => {
      if (dragging?.id !== spec.id) return;
      setValue(spec, toData(e), false);
    });
    const end = (e: PointerEvent) => {
      if (dragging?.id !== spec.id) return;
      dragging = undefined;
      g.classList.remove('is-dragging');
      releasePointer(g, e.pointerId);
      say(valueText(spec.id, values.get(spec.id) ?? spec.defaultValue));
    };
    g.addEventListener('pointerup', end);
    g.addEventListener('pointercancel', end);
  }

  function drawMarkers(): void {
    const layer = groups['fenn-chart-markers'];
    const seen = new Set<string>();
    for (const m of drawing.markers) {
      seen.add(m.id);
      let g = markerEls.get(m.id);
      if (!g) {
        g = markerElement(m);
        markerEls.set(m.id, g);
        layer.append(g);
      }
      // The marker being dragged keeps the value under the pointer.
      const x = dragging?.id === m.id ? (values.get(m.id) ?? m.x) : m.x;
      if (dragging?.id !== m.id) values.set(m.id, m.x);
      placeMarker(g, m, x);
      const spec = specs.get(m.id);
      if (spec) {
        g.classList.toggle('is-disabled', disabled);
        setAttr(g, 'tabindex', disabled ? undefined : '0');
        setAttr(g, 'aria-disabled', disabled ? 'true' : undefined);
      }
    }
    for (const [id, g] of markerEls)
      if (!seen.has(id)) {
        g.remove();
        markerEls.delete(id);
      }
  }

  drawFrame();
  drawBars();
  drawMarkers();

  let gone = false;
  return {
    element: root,
    update(next, hiddenText) {
      if (gone) return;
      const frame =
        next.kind !== drawing.kind ||
        next.xLo !== drawing.xLo ||
        next.xHi !== drawing.xHi ||
        next.bars.length !== drawing.bars.length;
      drawing = next;
      hidden = hiddenText;
      if (frame) drawFrame();
      drawBars();
      drawMarkers();
    },
    setDisabled(d) {
      if (gone) return;
      disabled = d;
      drawMarkers();
    },
    destroy() {
      gone = true;
      root.remove();
    },
  };
}
