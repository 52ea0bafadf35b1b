// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlot, type Plot, type PlotOptions } from './plot';

let made: Plot[] = [];
afterEach(() => {
  for (const p of made) p.destroy();
  made = [];
  document.body.replaceChildren();
});

function plot(options: Partial<PlotOptions> = {}): Plot {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const p = createPlot(host, {
    x: { name: 'x', lo: 0, hi: 10 },
    y: { name: 'y', lo: -2, hi: 3 },
    ...options,
  });
  made.push(p);
  return p;
}

const key = (target: Element, k: string, extra: KeyboardEventInit = {}) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...extra }));
const line = (pts: [number, number][]) => [pts.map(([x, y]) => ({ x, y }))];

describe('function plot', () => {
  it('builds its groups in order, names itself and adds its sheet once', () => {
    const p = plot();
    plot();
    expect(p.element.className).toBe('fenn-plot');
    expect(p.svg.getAttribute('aria-label')).toBe('Plot of y against x');
    const groups = [...p.svg.children].map((g) => g.getAttribute('class') ?? g.tagName);
    expect(groups).toEqual([
      'defs',
      'fenn-grid',
      'fenn-axes',
      'fenn-ticks',
      'fenn-plot-regions',
      'fenn-plot-items',
      'fenn-plot-curves',
      'fenn-plot-drops',
      'fenn-plot-labels',
      'fenn-plot-marker-layer',
    ]);
    const id = p.element.id;
    expect([...p.svg.querySelectorAll('clipPath')].map((c) => c.id)).toEqual([
      `${id}-clip`,
      `${id}-above`,
      `${id}-below`,
    ]);
    expect(document.querySelectorAll('#fenn-plot-styles')).toHaveLength(1);
    expect(p.svg.querySelector('.fenn-plot-curves')!.getAttribute('aria-label')).toBe('y against x');
  });

  it.each([
    [-2, 3, true],
    [0, 3, false],
    [-5, 0, false],
  ])('y from %s to %s has a dashed zero line: %s', (lo, hi, zero) => {
    const p = plot({ y: { name: 'y', lo, hi } });
    expect(p.svg.querySelectorAll('.fenn-axes .fenn-zero')).toHaveLength(zero ? 1 : 0);
  });

  it('hides a curve without points, shows a one-point run as a dot, and dashes by series', () => {
    const p = plot({
      curves: [
        { id: 'empty', segments: [] },
        { id: 'dots', segments: [[{ x: 1, y: 1 }], [{ x: 2, y: 2 }]] },
        {
          id: 'now',
          segments: line([
            [0, 0],
            [10, 1],
          ]),
          current: true,
        },
        {
          id: 'other',
          segments: line([
            [0, 0],
            [10, 2],
          ]),
          series: 1,
        },
      ],
    });
    const path = (id: string) => p.svg.querySelector(`[data-curve="${id}"]`)!;
    expect(path('empty').getAttribute('visibility')).toBe('hidden');
    expect(path('dots').getAttribute('d')).toMatch(/^M[\d.]+ [\d.]+h0M[\d.]+ [\d.]+h0$/u);
    expect(path('now').getAttribute('class')).toBe('fenn-plot-curve is-current');
    expect(path('now').hasAttribute('stroke-dasharray')).toBe(false);
    expect(path('other').getAttribute('class')).toBe('fenn-plot-curve fenn-s1');
    expect(path('other').getAttribute('stroke-dasharray')).toBe('8 5');
  });

  it('writes the scaled axis title and scaled tick texts', () => {
    const p = plot({ x: { name: 't', unit: 's', lo: 0, hi: 250000 } });
    const labels = [...p.svg.querySelectorAll('.fenn-plot-label.is-axis')].map((t) => t.textContent);
    expect(labels).toContain('t (×10⁵ s)');
    const ticks = [...p.svg.querySelectorAll('.fenn-ticks text')].map((t) => t.textContent);
    expect(ticks).toContain('2.5');
    expect(ticks).not.toContain('250000');
  });

  it('labels curves in the right margin at their last visible point, apart when they meet', () => {
    const p = plot({
      curves: [
        {
          id: 'a',
          label: 'first',
          segments: line([
            [0, 0],
            [10, 1],
          ]),
        },
        {
          id: 'b',
          label: 'second',
          segments: line([
            [0, 2],
            [10, 1],
          ]),
          series: 1,
        },
        { id: 'c', label: 'gone', segments: [] },
      ],
    });
    const labels = [...p.svg.querySelectorAll('.fenn-plot-label.is-curve')];
    expect(labels.map((l) => l.textContent)).toEqual(['first', 'second']);
    const ys = labels.map((l) => Number(l.getAttribute('y')));
    const size = Number(labels[0].getAttribute('font-size'));
    expect(Math.abs(ys[1] - ys[0])).toBeCloseTo(1.25 * size, 1);
    const xs = labels.map((l) => Number(l.getAttribute('x')));
    expect(xs[0]).toBe(xs[1]);
    const right = Number(p.svg.querySelector('.fenn-axes line')!.getAttribute('x2'));
    expect(xs[0]).toBeCloseTo(right + 6, 1);
    expect(labels[1].getAttribute('class')).toContain('fenn-s1');
  });

  it('draws items under the curves: regions hatched below zero, bars from the zero line, dashed segments, points', () => {
    const p = plot({
      items: [
        {
          kind: 'region',
          id: 'area',
          axis: true,
          outline: [
            { x: 1, y: 0 },
            { x: 2, y: -1 },
            { x: 3, y: 0 },
          ],
          label: 'A = 1',
          at: { x: 2, y: -0.5 },
        },
        { kind: 'bars', id: 'b', bars: [{ x0: 4, x1: 5, y: 2 }], series: 2 },
        {
          kind: 'segments',
          id: 's',
          pairs: [
            [
              { x: 1, y: 1 },
              { x: 1, y: 2 },
            ],
          ],
          dashed: true,
        },
        { kind: 'points', id: 'p', points: [{ x: 6, y: 1 }], classes: [1] },
      ],
    });
    const region = p.svg.querySelector('.fenn-plot-regions .fenn-plot-region')!;
    expect(region.querySelector('.fenn-region-fill')).not.toBeNull();
    const hatch = region.querySelector('.fenn-region-hatch')!;
    expect(hatch.getAttribute('clip-path')).toBe(`url(#${p.element.id}-r-area)`);
    expect(hatch.getAttribute('d')).toMatch(/^M/u);
    const bar = p.svg.querySelector('.fenn-plot-bars rect')!;
    const zeroY = p.toView(0, 0).y;
    expect(Number(bar.getAttribute('y')) + Number(bar.getAttribute('height'))).toBeCloseTo(zeroY, 1);
    expect(p.svg.querySelector('.fenn-plot-segments.is-dashed line')).not.toBeNull();
    expect(p.svg.querySelector('.fenn-fig-scatter path')!.getAttribute('class')).toContain('is-hollow');
    expect(p.svg.querySelector('.fenn-plot-label.is-item')!.textContent).toBe('A = 1');
  });

  it('shows a legend box after the figure only while it has entries, without repeats', () => {
    const p = plot({
      legend: [
        { cls: 0, text: 'red' },
        { cls: 0, text: 'red' },
        { cls: 1, text: 'blue' },
      ],
    });
    const box = p.element.nextElementSibling!;
    expect(box.className).toBe('fenn-plot fenn-legend-box');
    expect([...box.querySelectorAll('li')].map((li) => li.textContent)).toEqual(['red', 'blue']);
    p.update({ legend: [] });
    expect(p.element.nextElementSibling).toBeNull();
  });

  it('lays the whole plot out again only when the curve labels change', () => {
    const p = plot({
      curves: [
        {
          id: 'a',
          label: 'f',
          segments: line([
            [0, 0],
            [10, 1],
          ]),
        },
      ],
    });
    const gridLine = p.svg.querySelector('.fenn-grid line');
    p.update({
      curves: [
        {
          id: 'a',
          label: 'f',
          segments: line([
            [0, 1],
            [10, 2],
          ]),
        },
      ],
    });
    expect(p.svg.querySelector('.fenn-grid line')).toBe(gridLine);
    p.update({
      curves: [
        {
          id: 'a',
          label: 'a much longer label',
          segments: line([
            [0, 1],
            [10, 2],
          ]),
        },
      ],
    });
    expect(p.svg.querySelector('.fenn-grid line')).not.toBe(gridLine);
  });
});

describe('plot markers', () => {
  const marker = { id: 'a', label: 'a', value: 2, min: 0, max: 10, step: 1 };

  it('is a slider with its range and value text, at its y with drop lines', () => {
    const p = plot({
      marker,
      markerY: 1,
      curves: [
        {
          id: 'main',
          segments: line([
            [0, 0],
            [10, 3],
          ]),
        },
      ],
      markerCurve: 'main',
    });
    const m = p.svg.querySelector('.fenn-plot-marker')!;
    expect(m.getAttribute('role')).toBe('slider');
    expect(m.getAttribute('aria-roledescription')).toBe('draggable point');
    expect(m.getAttribute('aria-valuemin')).toBe('0');
    expect(m.getAttribute('aria-valuemax')).toBe('10');
    expect(m.getAttribute('aria-valuenow')).toBe('2');
    expect(m.getAttribute('aria-valuetext')).toBe('a = 2, y = 1');
    expect(m.getAttribute('class')).toBe('fenn-plot-marker fenn-s0');
    expect(p.svg.querySelectorAll('.fenn-plot-drops > line')).toHaveLength(2);
  });

  it('sits hollow at the bottom edge without a value, and says so', () => {
    const p = plot({ marker });
    const m = p.svg.querySelector('.fenn-plot-marker')!;
    expect(m.getAttribute('class')).toContain('is-novalue');
    expect(m.getAttribute('aria-valuetext')).toBe('a = 2, no value');
    expect(p.svg.querySelectorAll('.fenn-plot-drops > line')).toHaveLength(1);
    p.update({ markerY: 9 });
    expect(m.getAttribute('class')).toContain('is-clipped');
  });

  it('is hidden while its value lies outside its range, and comes back when set inside', () => {
    const p = plot({ marker: { ...marker, value: 12 } });
    const m = p.svg.querySelector('.fenn-plot-marker')!;
    expect(m.getAttribute('class')).toContain('is-outside');
    expect(m.getAttribute('tabindex')).toBe('-1');
    expect(p.getMarkerValue()).toBeUndefined();
    p.setMarkerValue(4.37);
    expect(m.getAttribute('class')).not.toContain('is-outside');
    expect(p.getMarkerValue()).toBe(4.37);
    p.setMarkerValue(-3);
    expect(p.getMarkerValue()).toBeUndefined();
  });

  it('steps with the keys onto the grid, reports keyboard ends and announces', () => {
    const changes: [number, string, string][] = [];
    const said: string[] = [];
    const p = plot({
      marker: { ...marker, step: 0.5, value: 1.2, defaultValue: 3 },
      onChange: (_, x, info) => changes.push([x, info.phase, info.source]),
      announce: (t) => said.push(t),
    });
    const m = p.svg.querySelector('.fenn-plot-marker')!;
    const cases: [string, KeyboardEventInit, number][] = [
      ['ArrowRight', {}, 1.5],
      ['ArrowRight', { shiftKey: true }, 6.5],
      ['ArrowDown', {}, 6],
      ['PageDown', {}, 1],
      ['End', {}, 10],
      ['ArrowUp', {}, 10],
      ['Home', {}, 3],
    ];
    for (const [k, extra, x] of cases) {
      key(m, k, extra);
      expect(p.getMarkerValue(), k).toBe(x);
    }
    key(m, 'ArrowLeft', { ctrlKey: true });
    expect(p.getMarkerValue()).toBe(3);
    expect(changes[0]).toEqual([1.5, 'end', 'keyboard']);
    expect(said[0]).toBe('a = 1.5, no value');
  });

  it('follows the pointer on its step grid and puts it back on Escape', () => {
    const changes: [number, string][] = [];
    const p = plot({ marker, onChange: (_, x, info) => changes.push([x, info.phase]) });
    const m = p.svg.querySelector('.fenn-plot-marker')!;
    (m as unknown as { setPointerCapture: () => void }).setPointerCapture = () => {};
    (m as unknown as { releasePointerCapture: () => void }).releasePointerCapture = () => {};
    const rect = { left: 0, top: 0, width: 480, height: 300, right: 480, bottom: 300, x: 0, y: 0, toJSON: () => ({}) };
    vi.spyOn(p.svg, 'getBoundingClientRect').mockReturnValue(rect as DOMRect);
    const at = (x: number) => p.toView(x, 0).x;
    const fire = (type: string, x: number) =>
      m.dispatchEvent(new PointerEvent(type, { pointerId: 1, button: 0, clientX: at(x), clientY: 50, bubbles: true }));
    fire('pointerdown', 2);
    fire('pointermove', 4.4);
    expect(p.getMarkerValue()).toBe(4);
    expect(m.getAttribute('class')).toContain('is-dragging');
    key(m, 'Escape');
    expect(p.getMarkerValue()).toBe(2);
    expect(changes).toEqual([
      [4, 'move'],
      [2, 'move'],
      [2, 'end'],
    ]);
    fire('pointerdown', 2);
    fire('pointermove', 7.2);
    fire('pointerup', 7.2);
    expect(changes.slice(3)).toEqual([
      [7, 'move'],
      [7, 'end'],
    ]);
  });

  it('takes no keys or presses when disabled, and does nothing after destroy', () => {
    const p = plot({ marker });
    const m = p.svg.querySelector('.fenn-plot-marker')!;
    p.setDisabled(true);
    expect(m.getAttribute('tabindex')).toBe('-1');
    key(m, 'ArrowRight');
    expect(p.getMarkerValue()).toBe(2);
    p.destroy();
    expect(document.querySelector('.fenn-plot')).toBeNull();
    expect(p.getMarkerValue()).toBeUndefined();
    p.update({ markerY: 1 });
  });

  it('gives each extra marker drop lines of its own and the colour of the curve it rides', () => {
    const p = plot({
      curves: [
        {
          id: 'main',
          segments: line([
            [0, 0],
            [10, 1],
          ]),
        },
        {
          id: 'show-0',
          segments: line([
            [0, 1],
            [10, 2],
          ]),
          series: 1,
        },
      ],
      marker,
      markerY: 0.2,
      markerCurve: 'main',
      markers: [{ id: 'b', value: 5, min: 0, max: 10, step: 1, y: 1.5, curve: 'show-0' }],
    });
    const extra = p.svg.querySelector('[data-marker="b"].fenn-plot-marker')!;
    expect(extra.getAttribute('class')).toContain('fenn-s1');
    expect(p.svg.querySelectorAll('.fenn-plot-drops > g[data-marker="b"] line')).toHaveLength(2);
    p.update({ markers: [{ id: 'b', y: undefined, curve: 'show-0' }] });
    expect(extra.getAttribute('class')).toContain('is-novalue');
  });
});
