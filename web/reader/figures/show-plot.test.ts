import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { buildPlotModel, type PlotModel, type PlotParam, type PlotView } from './plot-model';
import { plotShowHook } from './plot-show';
import { riemannSum } from './show-plot';
import { slider } from './plot-fixtures';

const view = (y: string, lo = 0, hi = 2, extra: Partial<PlotView> = {}): PlotView => ({
  x: { name: 'x', range: { lo: { value: lo }, hi: { value: hi } } },
  y: { expr: y },
  ...extra,
});

const model = (
  v: PlotView,
  show: string[],
  params: PlotParam[] = [],
  items: { name: string; expr: string }[] = [],
): PlotModel => {
  const explore = { id: 'demo', params, model: items };
  const result = buildPlotModel(v, { explore, words: DEFAULT_WORDS, show: plotShowHook(show, params) });
  if (!result.ok) throw new Error(result.problem);
  return result.model;
};
const defaults = new Map();

describe('plot show items: described', () => {
  it.each([
    ['area(0, 1)', 'The area under x^2 from 0 to 1, shaded: 0.333333.'],
    ['area(0, 2, x, x^2 / 2) as A', 'The area between x and x^2 / 2 from 0 to 2, shaded: 0.666667.'],
    ['area(0, 2, x - 1)', 'The area under x - 1 from 0 to 2 (counted negative below the axis), shaded: 0.'],
    [
      'riemann(0, 1, 4)',
      'Left sum = 0.21875: 4 rectangles, each with its height at its left end under x^2 from 0 to 1.',
    ],
    [
      'riemann(0, 1, 2, right, 2*x)',
      'Right sum = 1.5: 2 rectangles, each with its height at its right end under 2*x from 0 to 1.',
    ],
    ['riemann(0, 1, 1, mid) as M', 'M = 0.25: 1 rectangle with its height at its middle under x^2 from 0 to 1.'],
    ['bars([1, 2], [3, 4])', '2 bars: 3 at 1 and 4 at 2.'],
    [
      'residuals([1, 2], [2, 3])',
      "2 residuals to the curve of x^2 (each point's y minus the curve's): 1 at 1 and −1 at 2.",
    ],
    ['points([1, 2], [3, 4])', '2 points: (1, 3) and (2, 4).'],
    ['segment((0, 0), (1, 1))', '1 segment: from (0, 0) to (1, 1).'],
    ['path([[0, 0], [1, 1], [2, 0]])', 'A path of 2 steps from (0, 0) to (2, 0).'],
  ])('%s', (text, description) => {
    const m = model(view('x^2'), [text]);
    expect(m.items(defaults).description).toBe(description);
  });

  it('fills the area from a curve down to the axis and labels it with its value, halfway up', () => {
    const m = model(view('x^2'), ['area(0, 1)']);
    const [region] = m.items(defaults).items;
    expect(region).toMatchObject({ kind: 'region', axis: true, label: 'area = 0.333333' });
    if (region.kind !== 'region') return;
    expect(region.outline[0]).toEqual({ x: 0, y: 0 });
    expect(region.outline[region.outline.length - 1]).toEqual({ x: 0, y: 0 });
    expect(region.at).toEqual({ x: 0.5, y: 0.125 });
  });

  it('sums 4000 rectangles and draws 1000 merged bars; refuses 200000', () => {
    const sum = riemannSum((x) => x, 0, 1, 4000, 'mid');
    expect(sum.bars).toHaveLength(1000);
    expect(sum.total).toBeCloseTo(0.5, 12);
    // A merged bar's height is the mean of the four it stands for.
    expect(sum.bars[0]).toEqual({ x0: 0, x1: 0.001, y: expect.closeTo(0.0005, 12) });
    const refused = plotShowHook(['riemann(0, 1, 200000)'], []);
    const result = buildPlotModel(view('x'), { explore: { params: [] }, words: DEFAULT_WORDS, show: refused });
    expect(result.ok).toBe(true);
    const problems = result.ok ? refused(result.model).problems : [];
    expect(problems.map((p) => p.problem)).toEqual([
      {
        message: '"riemann(0, 1, 200000)": the number of rectangles 200000 is 200000; riemann sums at most 100000',
        fix: 'keep 200000 at 100000 or less',
      },
    ]);
  });

  it('leaves a Riemann sum without a total where a height has no value', () => {
    const sum = riemannSum((x) => (x > 0.5 ? undefined : 1), 0, 1, 4, 'left');
    expect(sum.total).toBeUndefined();
    expect(sum.bars.map((b) => b.x0)).toEqual([0, 0.25, 0.5]);
  });

  it('gives bars 0.8 of the smallest gap, or a twentieth of the range for one', () => {
    const two = model(view('x'), ['bars([0.5, 1, 2], [1, 2, 3])']).items(defaults).items[0];
    expect(two.kind === 'bars' && two.bars[0]).toEqual({ x0: 0.3, x1: 0.7, y: 1 });
    const one = model(view('x', 0, 10), ['bars([5], [1])']).items(defaults).items[0];
    expect(one.kind === 'bars' && one.bars[0]).toEqual({ x0: 4.75, x1: 5.25, y: 1 });
  });
});

describe('plot show items: in the model', () => {
  it('draws curves of x after the main curve, labelled, and describes them', () => {
    const m = model(view('x^2'), ['2*x as twice']);
    const { curves, description } = m.curves(defaults);
    expect(curves.map((c) => [c.id, c.series, c.label])).toEqual([
      ['main', 0, 'x^2'],
      ['show-0', 1, 'twice'],
    ]);
    expect(description).toMatch(/^The curve of x\^2 .*\. The curve of twice .*\.$/u);
  });

  it('fits the y range over the bars and areas at every slider end', () => {
    const m = model(view('x', 0, 1), ['bars([0.5], [h])'], [slider('h', 1, 0, 40)]);
    expect(m.yAxis.hi).toBeGreaterThanOrEqual(40);
    expect(m.yAxis.lo).toBe(0);
  });

  it('puts a marker on another slider, riding on the curve it names', () => {
    const m = model(view('x^2'), ['2*x', 'marker(a, 2*x)'], [slider('a', 1, 0, 2, { step: 0.5 })]);
    expect(m.extraMarkers.map((k) => [k.id, k.min, k.max, k.step])).toEqual([['a', 0, 2, 0.5]]);
    expect(m.items(new Map([['a', { kind: 'number', value: 1.5 }]])).markers).toEqual([
      { id: 'a', x: 1.5, y: 3, curve: 'show-0' },
    ]);
    const plain = model(view('x^2'), ['marker(a)'], [slider('a', 1, 0, 2)]);
    expect(plain.items(defaults).markers).toEqual([{ id: 'a', x: 1, y: 1, curve: 'main' }]);
  });

  it('reads lists in the axes units', () => {
    const m = model(
      {
        x: { name: 't', range: { lo: { value: 0, unit: 's' }, hi: { value: 10, unit: 's' } } },
        y: { expr: 'v', unit: 'm/s' },
      },
      ['points(list(1 s, 2000 ms), list(1 m/s, 100 cm/s))'],
      [],
      [{ name: 'v', expr: '2 m/s' }],
    );
    expect(m.items(defaults).description).toBe('2 points: (1 s, 1 m/s) and (2 s, 1 m/s).');
  });

  it('leaves out items that do not read and reports them', () => {
    const hook = plotShowHook(['circle((0, 0), 1)', 'x + 1'], []);
    const result = buildPlotModel(view('x'), { explore: { params: [] }, words: DEFAULT_WORDS, show: hook });
    if (!result.ok) throw new Error(result.problem);
    const show = hook(result.model);
    expect(show.problems.map((p) => p.problem.message)).toEqual(['circle(...) is drawn on a plane, not on a plot']);
    expect(result.model.curves(defaults).curves.map((c) => c.id)).toEqual(['main', 'show-1']);
  });
});
