// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { createChart, snapChartValue, type Chart, type ChartMarkerSpec, type ChartOptions } from './chart';
import type { ChartDrawing } from './chart-model';

let made: Chart[] = [];
afterEach(() => {
  for (const c of made) c.destroy();
  made = [];
  document.body.replaceChildren();
});

const drawing = (x: number, extra: Partial<ChartDrawing> = {}): ChartDrawing => ({
  kind: 'histogram',
  bars: [
    { lo: -2, hi: 0, height: 1 },
    { lo: 0, hi: 2, height: 3 },
  ],
  curves: [
    {
      label: 'f',
      segments: [
        [
          { x: -2, y: 0 },
          { x: 2, y: 2 },
        ],
      ],
    },
  ],
  markers: [{ id: 'a', x, draggable: true, label: 'a', side: 'right' }],
  xLo: -2,
  xHi: 2,
  outside: 0,
  total: 4,
  description: 'A histogram of xs.',
  ...extra,
});
const spec: ChartMarkerSpec = { id: 'a', label: 'a', min: -2, max: 2, step: 0.5, origin: -2, defaultValue: 0 };

function chart(options: Partial<ChartOptions> = {}): Chart {
  const host = document.createElement('div');
  document.body.append(host);
  const c = createChart(host, {
    drawing: drawing(0),
    axis: { lo: 0, hi: 4, step: 1 },
    xTitle: 'x',
    yTitle: 'count',
    label: 'Figure 1',
    markers: [spec],
    words: DEFAULT_WORDS,
    ...options,
  });
  made.push(c);
  return c;
}
const key = (target: Element, k: string, extra: KeyboardEventInit = {}) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...extra }));

describe('chart drawing', () => {
  it('draws bars, the shaded part right of the marker, the curve and a named slider', () => {
    const c = chart();
    const svg = c.element.querySelector('svg')!;
    expect(svg.getAttribute('aria-label')).toBe('Figure 1');
    expect(svg.querySelectorAll('.fenn-chart-bar')).toHaveLength(2);
    // Only the bar right of the marker at 0 is shaded.
    const shades = svg.querySelectorAll('.fenn-chart-shade');
    expect(shades).toHaveLength(1);
    expect(Number(shades[0].getAttribute('x'))).toBeCloseTo(52 + 452 / 2, 1);
    expect(svg.querySelector('.fenn-chart-bars')!.getAttribute('aria-label')).toBe('A histogram of xs.');
    expect(svg.querySelector('.fenn-chart-curve-label')!.textContent).toBe('f');
    const m = svg.querySelector('.fenn-plot-marker')!;
    expect(m.getAttribute('role')).toBe('slider');
    expect(m.getAttribute('aria-label')).toBe('a on the histogram');
    expect(m.getAttribute('aria-roledescription')).toBe('draggable marker');
    expect(m.getAttribute('aria-valuetext')).toBe('a = 0');
  });

  it('hides everything in the bars group behind the hidden text', () => {
    const c = chart({ hiddenText: 'Commit your prediction to see the bars' });
    const bars = c.element.querySelector('.fenn-chart-bars')!;
    expect(bars.getAttribute('aria-label')).toBe('Commit your prediction to see the bars');
    expect(bars.children).toHaveLength(0);
    c.update(drawing(0));
    expect(bars.children.length).toBeGreaterThan(0);
  });

  it.each([
    ['ArrowRight', {}, 0.5],
    ['ArrowUp', { shiftKey: true }, 2],
    ['ArrowLeft', {}, -0.5],
    ['PageDown', {}, -2],
    ['End', {}, 2],
  ])('moves the marker by %s', (k, extra, want) => {
    const changes: number[] = [];
    const said: string[] = [];
    const c = chart({ onChange: (_, v) => changes.push(v), announce: (t) => said.push(t) });
    key(c.element.querySelector('.fenn-plot-marker')!, k, extra);
    expect(changes).toEqual([want]);
    expect(said.at(-1)).toBe(`a = ${String(want).replace('-', '\u2212')}`);
  });

  it('keeps a drag going through an update from the explore, and takes no keys when disabled', () => {
    const changes: number[] = [];
    const c = chart({ onChange: (_, v) => changes.push(v) });
    const svg = c.element.querySelector('svg')!;
    const m = svg.querySelector('.fenn-plot-marker')! as SVGGElement;
    Object.assign(m, { setPointerCapture: () => {}, releasePointerCapture: () => {} });
    vi.spyOn(svg, 'getBoundingClientRect').mockReturnValue({ left: 0, top: 0, width: 520, height: 300 } as DOMRect);
    const at = (x: number) => 52 + ((x + 2) / 4) * 452;
    const fire = (type: string, x: number) =>
      m.dispatchEvent(new PointerEvent(type, { pointerId: 1, clientX: at(x), clientY: 50, bubbles: true }));
    fire('pointerdown', 0);
    fire('pointermove', 1.1);
    // The explore redraws with the value it had before the move reached it.
    c.update(drawing(0));
    expect(m.getAttribute('aria-valuenow')).toBe('1');
    expect(svg.querySelector('.fenn-plot-marker')).toBe(m);
    fire('pointerup', 1.1);
    expect(changes).toEqual([1]);
    c.setDisabled(true);
    key(m, 'ArrowRight');
    expect(changes).toEqual([1]);
    expect(m.hasAttribute('tabindex')).toBe(false);
  });

  it('snaps values to the step from the origin and holds them inside the ends', () => {
    expect(snapChartValue(0.74, spec)).toBe(0.5);
    expect(snapChartValue(9, spec)).toBe(2);
    expect(snapChartValue(0.3, { ...spec, origin: 0.1, step: 0.25 })).toBe(0.35);
  });

  it('thins bar chart labels that would not fit', () => {
    const bars = Array.from({ length: 20 }, (_, i) => ({ lo: i, hi: i + 1, height: 1, label: `label ${i}` }));
    const c = chart({
      drawing: drawing(0, { kind: 'barchart', bars, markers: [], curves: [], xLo: 0, xHi: 20 }),
      markers: [],
    });
    const labels = [...c.element.querySelectorAll('.fenn-ticks text')].filter((t) =>
      t.textContent?.startsWith('label'),
    );
    expect(labels.length).toBeLessThan(20);
    expect(labels.length).toBeGreaterThan(4);
    expect(labels[0].textContent).toBe('label 0');
  });
});
