// @vitest-environment happy-dom
// Cell charts: run data read with its limits (hostile data refused or cut, never injected), the
// picture's ranges, runs, bars and clip id, and the spoken description.
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { readCellChart, type CellChart } from './chart-data';
import { renderCellChart } from './render-cell-chart';

const draw = (chart: CellChart) => renderCellChart(chart, { words: DEFAULT_WORDS });
const dom = (svg: string) => new DOMParser().parseFromString(svg, 'image/svg+xml');
const attr = (svg: string, css: string, name: string) =>
  [...dom(svg).querySelectorAll(css)].map((e) => e.getAttribute(name));
// The y tick texts stand right-aligned left of the plot.
const yTicks = (svg: string) => [...dom(svg).querySelectorAll('text[text-anchor="end"]')].map((t) => t.textContent);

describe('reading the data a run hands over', () => {
  const cases: { name: string; raw: unknown; expect: unknown }[] = [
    { name: 'not a chart', raw: '<svg onload=alert(1)>', expect: undefined },
    { name: 'no series', raw: { title: 'x', series: [] }, expect: undefined },
    { name: 'an unknown kind', raw: { series: [{ kind: 'pie', values: [1] }] }, expect: undefined },
    {
      name: 'control characters and unpaired surrogates dropped, long names cut to 80',
      raw: { title: 'a\u0000b\u001b[31m\ud800c\uffff', x: 'x'.repeat(200), series: [{ kind: 'line', x: [0], y: [1] }] },
      expect: { title: 'ab[31mc', x: 'x'.repeat(80) },
    },
    {
      name: 'a non-number y is a gap, a non-number x drops its point',
      raw: { series: [{ kind: 'line', x: [0, 'a', 2, 3], y: [1, 2, 'NaN', Infinity] }] },
      expect: { series: [{ kind: 'line', x: [0, NaN, 2, 3], y: [1, null, null, null] }] },
    },
    {
      name: 'bars after lines are left out',
      raw: {
        series: [
          { kind: 'line', x: [0, 1], y: [0, 1] },
          { kind: 'bars', labels: ['a'], values: [1] },
        ],
      },
      expect: { series: [{ kind: 'line' }] },
    },
  ];
  it.each(cases)('$name', ({ raw, expect: want }) => {
    const read = readCellChart(raw);
    if (want === undefined) expect(read).toBeUndefined();
    else expect(read).toMatchObject(want as object);
  });

  it('keeps at most 12 series of at most 10,000 values', () => {
    const x = Array.from({ length: 20000 }, (_, i) => i);
    const read = readCellChart({ series: Array.from({ length: 30 }, () => ({ kind: 'points', x, y: x })) })!;
    expect(read.series).toHaveLength(12);
    expect((read.series[0] as unknown as { x: number[] }).x).toHaveLength(10000);
  });

  it('escapes markup in every text it draws', () => {
    const chart = readCellChart({
      title: '<script>alert(1)</script>',
      x: '" onload="x',
      series: [{ kind: 'bars', labels: ['<b>&</b>'], values: [1], label: '<img src=x>' }],
    })!;
    const { svg } = draw(chart);
    const doc = dom(svg);
    expect(doc.querySelector('script, img, b')).toBeNull();
    expect(doc.querySelector('parsererror')).toBeNull();
    expect(svg).toContain('&lt;script&gt;');
    const texts = [...doc.querySelectorAll('text')].map((t) => t.textContent);
    expect(texts).toContain('<script>alert(1)</script>');
    expect(texts).toContain('<b>&</b>');
  });
});

describe('the picture', () => {
  it('fits a flat line between 4.4 and 5.6, and bars of 5 from 0 to 5', () => {
    const line = draw({ series: [{ kind: 'line', x: [0, 1, 2], y: [5, 5, 5] }] });
    expect([yTicks(line.svg)[0], yTicks(line.svg).at(-1)]).toEqual(['4.4', '5.6']);
    const bars = draw({ series: [{ kind: 'bars', labels: ['a', 'b'], values: [5, 5] }] });
    expect([yTicks(bars.svg)[0], yTicks(bars.svg).at(-1)]).toEqual(['0', '5']);
  });

  it('draws a line with a missing value as two polylines and says so', () => {
    const c = draw({ series: [{ kind: 'line', x: [0, 1, 2, 3, 4], y: [0, 1, null, 3, 4] }] });
    expect(dom(c.svg).querySelectorAll('polyline')).toHaveLength(2);
    expect(c.description).toBe(
      'Chart. The line: y rises from 0 at x 0 to 1 at x 1; after a break where it has no value, rises from 3 at x 3 to 4 at x 4.',
    );
  });

  it('sets two bar series side by side in each slot, the second at half opacity', () => {
    const c = draw({
      series: [
        { kind: 'bars', labels: ['a', 'b'], values: [1, 2], label: 'first' },
        { kind: 'bars', labels: ['a', 'b'], values: [3, 4], label: 'second' },
      ],
    });
    const rects = [...dom(c.svg).querySelectorAll('rect[clip-path]')];
    expect(rects.map((r) => r.getAttribute('fill-opacity'))).toEqual(['0.85', '0.85', '0.5', '0.5']);
    const x = rects.map((r) => Number(r.getAttribute('x')));
    const w = Number(rects[0].getAttribute('width'));
    expect(x[2]).toBeGreaterThanOrEqual(x[0] + w);
    expect(x[1]).toBeGreaterThan(x[2]);
    expect(c.description).toBe('Chart. first: bars a 1, b 2. second: bars a 3, b 4.');
  });

  it('names its clip by the data alone, so identical charts share it and others do not', () => {
    const chart: CellChart = { title: 'v', series: [{ kind: 'points', x: [1, 2], y: [3, 4] }] };
    const a = attr(draw(chart).svg, 'clipPath', 'id')[0];
    expect(a).toMatch(/^cc-[0-9a-z]+$/);
    expect(attr(draw(structuredClone(chart)).svg, 'clipPath', 'id')[0]).toBe(a);
    expect(attr(draw({ ...chart, title: 'w' }).svg, 'clipPath', 'id')[0]).not.toBe(a);
  });

  it('scales every size with the width and rounds numbers to two decimals', () => {
    const chart: CellChart = { series: [{ kind: 'line', x: [0, 1 / 3, 1], y: [0, 1 / 7, 1] }] };
    const small = renderCellChart(chart, { words: DEFAULT_WORDS, width: 240 });
    const big = draw(chart);
    expect(big.height).toBeCloseTo(2 * small.height, 6);
    expect(big.svg).not.toMatch(/\d\.\d{3}/);
  });
});

describe('the description', () => {
  const cases: { name: string; chart: CellChart; says: string }[] = [
    {
      name: 'points with their spans and the axis names',
      chart: { title: 'Runs', x: 'time', y: 'distance', series: [{ kind: 'points', x: [1, 4, 2], y: [10, 40, 20] }] },
      says: 'Chart: Runs. 3 points, time from 1 to 4, distance from 10 to 40.',
    },
    {
      name: 'a point series with nothing to draw',
      chart: { series: [{ kind: 'points', x: [1], y: [null] }] },
      says: 'Chart. no points.',
    },
    {
      name: 'the first 20 bars and how many more, large values in exponent form',
      chart: {
        series: [
          {
            kind: 'bars',
            labels: Array.from({ length: 25 }, (_, i) => `b${i}`),
            values: Array.from({ length: 25 }, () => 123456),
          },
        ],
      },
      says: `Chart. bars ${Array.from({ length: 20 }, (_, i) => `b${i} 1.23 × 10⁵`).join(', ')}, and 5 more.`,
    },
    {
      name: 'a named line and an unnamed one among several',
      chart: {
        series: [
          { kind: 'line', x: [0, 1], y: [0, -0.0004], label: 'drift' },
          { kind: 'line', x: [0, 1], y: [1, 1] },
        ],
      },
      says: 'Chart. drift: y falls from 0 at x 0 to \u22124 × 10⁻⁴ at x 1. Series 2: y stays at 1 from x 0 to x 1.',
    },
  ];
  it.each(cases)('$name', ({ chart, says }) => {
    expect(draw(chart).description).toBe(says);
  });

  it('says a second unnamed series by its number, with minus signs and the learner’s decimal mark', () => {
    const d = draw({
      series: [
        { kind: 'points', x: [-1.5, 2], y: [0, 1] },
        { kind: 'points', x: [0, 1], y: [0, 1] },
      ],
    }).description;
    expect(d).toContain('Series 1: 2 points, x from \u22121.5 to 2');
    expect(d).toContain('Series 2: 2 points');
  });
});
