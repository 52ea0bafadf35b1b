// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { latticeLines, MAX_LATTICE_LINES } from './lattice';
import { collectLegend } from './legend';
import { createPlane, type Plane, type SceneItem } from './plane';

let made: Plane[] = [];
afterEach(() => {
  for (const p of made) p.destroy();
  made = [];
  document.body.replaceChildren();
});

function plane(scene: readonly SceneItem[]): Plane {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const p = createPlane(host, { view: { xmin: -4, xmax: 4, ymin: -4, ymax: 4 }, scene });
  made.push(p);
  return p;
}

const scatter = (legend: { cls?: number; text: string }[], classes?: number[]): SceneItem => ({
  id: 'data',
  kind: 'figure',
  shape: {
    kind: 'scatter',
    points: [
      { x: 1, y: 1 },
      { x: 2, y: 2 },
    ],
    classes,
    legend,
  },
});

describe('legend', () => {
  it('collects entries once by class or series with the same text, and a classless entry takes its scatter series', () => {
    expect(
      collectLegend([
        { cls: 0, text: 'cats' },
        { cls: 0, text: 'cats' },
        { series: 2, text: 'all' },
        { series: 3, text: 'all' },
      ]),
    ).toEqual([
      { cls: 0, text: 'cats' },
      { series: 2, text: 'all' },
      { series: 3, text: 'all' },
    ]);
    const p = plane([
      {
        id: 'd',
        kind: 'figure',
        series: 4,
        shape: { kind: 'scatter', points: [{ x: 0, y: 0 }], legend: [{ text: 'all' }] },
      },
    ]);
    const mark = (p.element.nextElementSibling as HTMLElement).querySelector('.fenn-legend-mark path')!;
    expect(mark.getAttribute('class')).toContain('fenn-s4');
  });

  it('follows the figure once for two scatters with the same entry, is kept when unchanged and goes when empty', () => {
    const entries = [{ cls: 1, text: 'dogs' }];
    const p = plane([scatter(entries, [1, 1]), { ...scatter(entries, [1, 1]), id: 'more' }]);
    const box = p.element.nextElementSibling as HTMLElement;
    expect(box.className).toBe('fenn-plane fenn-legend-box');
    expect(box.getAttribute('aria-hidden')).toBe('true');
    expect([...box.querySelectorAll('.fenn-legend-text')].map((t) => t.textContent)).toEqual(['dogs']);
    expect(box.querySelector('.fenn-legend-mark path')!.getAttribute('class')).toContain('is-hollow');
    const list = box.querySelector('ul');
    p.update([scatter(entries, [1, 1])]);
    expect(box.querySelector('ul')).toBe(list);
    p.update([scatter([], [1, 1])]);
    expect(p.element.nextElementSibling).toBeNull();
  });
});

describe('shapes and query mode', () => {
  it('draws points as crosses once a scatter has classes', () => {
    const point: SceneItem = { id: 'q', kind: 'point', at: { x: 0, y: 0 } };
    const plain = plane([point]);
    expect(plain.svg.querySelector('[data-id="q"] circle')).not.toBeNull();
    const classified = plane([scatter([], [0, 1]), point]);
    expect(classified.svg.querySelector('[data-id="q"] path.is-query')).not.toBeNull();
    expect(classified.svg.querySelector('[data-id="q"] circle')).toBeNull();
  });

  it('shades the first cells of a divided rectangle and draws its inner lines and frame', () => {
    const p = plane([
      {
        id: 'c',
        kind: 'figure',
        shape: { kind: 'cells', from: { x: 0, y: 0 }, to: { x: 3, y: 2 }, nx: 3, ny: 2, shaded: 4 },
      },
    ]);
    const g = p.svg.querySelector('[data-id="c"]')!;
    expect(g.querySelectorAll('.fenn-cell')).toHaveLength(4);
    expect(g.querySelector('.fenn-cell-lines')!.getAttribute('d')!.match(/M/g)).toHaveLength(3);
    expect(g.querySelector('.fenn-cell-frame')).not.toBeNull();
    expect(g.getAttribute('class')).toContain('fenn-s0');
  });

  it('draws a ring around each neighbour and a dashed line to it', () => {
    const p = plane([
      {
        id: 'n',
        kind: 'figure',
        shape: {
          kind: 'neighbours',
          at: { x: 0, y: 0 },
          near: [
            { x: 1, y: 0 },
            { x: 0, y: 2 },
          ],
        },
      },
    ]);
    expect(p.svg.querySelectorAll('[data-id="n"] .fenn-near-ring')).toHaveLength(2);
    expect(p.svg.querySelectorAll('[data-id="n"] .fenn-near-line')).toHaveLength(2);
  });
});

describe('lattice lines', () => {
  const view = { xmin: -2, xmax: 2, ymin: -2, ymax: 2 };

  it('gives the grid lines of each family inside the view and the axes apart', () => {
    const cases: { m: number[][]; n: number; lines: number; axes: number }[] = [
      {
        m: [
          [1, 0],
          [0, 1],
        ],
        n: 1,
        lines: 8,
        axes: 2,
      },
      {
        m: [
          [1, 0],
          [0, 1],
        ],
        n: 2,
        lines: 4,
        axes: 2,
      },
      {
        m: [
          [2, 0],
          [0, 2],
        ],
        n: 1,
        lines: 4,
        axes: 2,
      },
      {
        m: [
          [1, 1],
          [0, 1],
        ],
        n: 1,
        lines: 10,
        axes: 2,
      },
    ];
    for (const { m, n, lines, axes } of cases) {
      const got = latticeLines(m, n, view);
      expect([got.lines.length, got.axes.length], JSON.stringify(m)).toEqual([lines, axes]);
      for (const [p, q] of [...got.lines, ...got.axes])
        for (const c of [p, q]) expect(Math.abs(c.x) <= 2 + 1e-9 && Math.abs(c.y) <= 2 + 1e-9).toBe(true);
    }
  });

  it('draws a flat image as the axis along its longer column, and nothing for zero or a bad spacing', () => {
    const flat = latticeLines(
      [
        [1, 2],
        [1, 2],
      ],
      1,
      view,
    );
    expect(flat.lines).toHaveLength(0);
    expect(flat.axes).toHaveLength(1);
    const [p, q] = flat.axes[0];
    expect(Math.abs((q.y - p.y) / (q.x - p.x) - 1)).toBeLessThan(1e-9);
    expect(
      latticeLines(
        [
          [0, 0],
          [0, 0],
        ],
        1,
        view,
      ),
    ).toEqual({ lines: [], axes: [] });
    expect(
      latticeLines(
        [
          [1, 0],
          [0, 1],
        ],
        0,
        view,
      ),
    ).toEqual({ lines: [], axes: [] });
  });

  it('keeps at most 160 lines of a family, around the middle', () => {
    const got = latticeLines(
      [
        [0.001, 0],
        [0, 1],
      ],
      1,
      view,
    );
    const vertical = got.lines.filter(([p, q]) => p.x === q.x);
    expect(vertical.length).toBeLessThanOrEqual(MAX_LATTICE_LINES);
    expect(Math.min(...vertical.map(([p]) => p.x))).toBeLessThan(-0.07);
    expect(Math.max(...vertical.map(([p]) => p.x))).toBeGreaterThan(0.07);
  });
});
