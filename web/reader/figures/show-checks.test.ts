import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { PlotParam } from './plot-model';
import { showItemChecks } from './show-checks';
import { slider } from './plot-fixtures';

const plane = { kind: 'plane', x: { lo: { value: -5 }, hi: { value: 5 } }, y: { lo: { value: -5 }, hi: { value: 5 } } };
const plot = { kind: 'plot', x: { name: 'x', range: { lo: { value: 0 }, hi: { value: 1 } } }, y: { expr: 'x^2' } };
const params = [
  slider('n', 4, 1, 20),
  slider('h', 2, 0, 10, { step: 0.5 }),
  slider('g', 2, 0.5, 10.5, { step: 1 }),
  slider('k', 3, 1, 9, { step: 1 }),
  slider('d', 30, 0, 100, { value: { kind: 'number', value: 30, unit: 'cm' } }),
  { name: 'v', value: { kind: 'vector', components: [1, 2] }, control: 'handle' } as PlotParam,
  { name: 'w', value: { kind: 'vector', components: [1, 2, 3] }, control: 'constant' } as PlotParam,
];
const check = (view: unknown, show: string[]) =>
  showItemChecks({ explore: { id: 'e', params }, view, show, words: DEFAULT_WORDS }).map((f) => [f.message, f.fix]);

describe('show-item author checks', () => {
  it.each([
    [
      plane,
      'v form (1, 1)',
      '"v form (1, 1)": "form" between "v" and "(1, 1)" reads as nothing; an arrow from a point is written "v from p"',
      'write "v from (1, 1)"',
    ],
    [
      plane,
      'w',
      '"w" is a vector with 3 components, not a 2D vector, so the plane cannot draw it at the parameter defaults',
      'show 2D vectors (a, a + b), v from p, point(p), segment(p, q), polygon(p1, p2, p3), parallelogram(a, b), or a figure item: points, segments, circle, ellipse, curve, shade, cells, grid, neighbours (SPEC 8.3)',
    ],
    [
      plane,
      'cells((0, 0), (1, 1), n, 2)',
      '"cells((0, 0), (1, 1), n, 2)": the number of columns is the slider n, which can take values that are not whole numbers (it has no step)',
      'give n whole-number steps from a whole number in :params:, e.g. "n = 4 in 1..20 step 1"',
    ],
    [
      plot,
      'riemann(0, 1, h)',
      '"riemann(0, 1, h)": the number of rectangles is the slider h, which can take values that are not whole numbers (step 0.5)',
      'give h whole-number steps from a whole number in :params:, e.g. "h = 2 in 0..10 step 1"',
    ],
    [
      plane,
      'neighbours(v, [[0, 0], [1, 1]], g)',
      '"neighbours(v, [[0, 0], [1, 1]], g)": k is the slider g, which can take values that are not whole numbers (step 1, from 0.5)',
      'give g whole-number steps from a whole number in :params:, e.g. "g = 2 in 1..10 step 1"',
    ],
    [
      plot,
      'marker(d)',
      '"marker(d)": d (in cm) is not a number on x\'s axis (in no unit), so the marker has no place on it',
      'give d the unit of the x range, or mark a parameter that is one',
    ],
    [plot, 'circle((0, 0), 1)', '"circle((0, 0), 1)": circle(...) is drawn on a plane, not on a plot', undefined],
    [
      plot,
      'riemann(0, 1, 200000)',
      '"riemann(0, 1, 200000)": the number of rectangles 200000 is 200000; riemann sums at most 100000',
      'keep 200000 at 100000 or less',
    ],
  ])('%#: %s', (view, item, message, fix) => {
    const found = check(view, [item]);
    expect(found).toHaveLength(1);
    expect(found[0][0]).toBe(message);
    if (fix) expect(found[0][1]).toBe(fix);
  });

  it('finds nothing in items that draw at the defaults', () => {
    expect(check(plane, ['v from (1, 1)', 'cells((0, 0), (1, 1), k, 2)', 'points([[0, 0]], nearest(v))'])).toEqual([]);
    expect(check(plot, ['riemann(0, 1, k, mid)', 'area(0, 1) as A', 'marker(k)', '2*x as twice'])).toEqual([]);
  });
});
