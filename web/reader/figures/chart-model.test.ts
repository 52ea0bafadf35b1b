import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { makeEnv, num, vec, type Value } from '../expr';
import { binValues } from './chart-bins';
import { buildChart, checkChart, type ChartModel, type ChartView } from './chart-model';

const vars: Record<string, Value> = {
  xs: vec([1, 2, 2, 3]),
  a: num(-1),
  p: vec([0.2, 0.5, 0.3]),
  s: num(1),
  word: { kind: 'string', value: 'w' },
  mixed: { kind: 'list', items: [num(1), { kind: 'string', value: 'two' }] },
};
const env = makeEnv({ vars });
const params = [{ name: 'a', control: 'slider' }];
const hist = (
  data: string,
  lo: number,
  hi: number,
  extra: Partial<Extract<ChartView, { kind: 'histogram' }>> = {},
): ChartView => ({
  kind: 'histogram',
  data,
  x: { name: 'x', range: { lo: { value: lo }, hi: { value: hi } } },
  ...extra,
});
const model = (view: ChartView, show: string[] = []): ChartModel => {
  const built = buildChart(view, { env, show, params, words: DEFAULT_WORDS });
  if (!built.ok) throw new Error(built.problem.message);
  return built.model;
};

describe('histogram bins', () => {
  it.each([
    [[1, 2, 2, 3], 0, 4, 4, 'count', [0, 1, 2, 1], 0],
    [[1, 2, 2, 4], 0, 4, 4, 'count', [0, 1, 2, 1], 0],
    [[1, 2, 2, 5, -1], 0, 4, 4, 'count', [0, 1, 2, 0], 2],
    [[1, 2, 2, 3], 0, 4, 4, 'share', [0, 0.25, 0.5, 0.25], 0],
    [[1, 2, 5, 6], 0, 4, 2, 'share', [0.25, 0.25], 2],
    [[1, 2, 2, 3], 0, 4, 2, 'density', [0.125, 0.375], 0],
    [[0.5], 0, 1, 0.2, 'count', [1], 0],
    [[], 0, 1, 2, 'share', [0, 0], 0],
    [[NaN, 0.5], 0, 1, 1, 'count', [1], 1],
  ] as const)('%j over %d..%d in %d bins as %s', (values, lo, hi, bins, scale, heights, outside) => {
    const got = binValues(values, lo, hi, bins, scale);
    expect(got.bars.map((b) => b.height)).toEqual(heights);
    expect(got.outside).toBe(outside);
    expect(got.bars.at(-1)?.hi).toBe(hi);
  });
});

describe('chart model', () => {
  it('describes a histogram with its tallest bar, counts and the values outside', () => {
    const m = model(hist('xs', 0, 2.5, { bins: '5' }));
    expect(m.drawAt(env).description).toBe(
      'A histogram of xs: 4 values in 5 bins of x from 0 to 2.5; the tallest bar, count 2, is from 2 to 2.5; counts from left to right: 0, 0, 1, 0, 2; 1 value falls outside the range.',
    );
    expect(m.xTitle).toBe('x');
    expect(m.yTitle).toBe('count');
  });

  it('draws markers and curves and says what they shade', () => {
    const m = model(hist('xs', -4, 4), ['marker(a, both) as cut', '0.5 as flat', 'sqrt(x - 10)']);
    const d = m.drawAt(env);
    expect(d.markers).toEqual([{ id: 'a', x: -1, draggable: true, label: 'cut', side: 'both' }]);
    expect(m.markerParams).toEqual(['a']);
    expect(
      d.description.endsWith(
        'The curve flat is drawn over the bars. The curve sqrt(x - 10) has no value here. A line marks cut = −1, the bars beyond −1 and 1 shaded.',
      ),
    ).toBe(true);
  });

  it('fits the axis over every state it is given, from zero', () => {
    const m = model(hist('xs', 0, 4, { bins: '4' }));
    expect(m.axisFor([env])).toEqual({ lo: 0, hi: 2, step: 0.5 });
    const many = makeEnv({ vars: { ...vars, xs: vec([1, 1, 1, 1, 1, 1, 1]) } });
    expect(m.axisFor([env, many])).toEqual({ lo: 0, hi: 7, step: 1 });
  });

  it('names a bar chart by its labels and finds its tallest bar', () => {
    const m = model({ kind: 'barchart', values: 'p', labels: 'list("red", "green", "blue")' });
    expect(m.name).toBe('red, green and blue');
    const d = m.drawAt(env);
    expect(d.bars.map((b) => [b.lo, b.hi, b.label])).toEqual([
      [0, 1, 'red'],
      [1, 2, 'green'],
      [2, 3, 'blue'],
    ]);
    expect(d.description).toBe(
      'A bar chart of red, green and blue: red 0.2, green 0.5 and blue 0.3; the tallest is green (0.5).',
    );
    expect(model({ kind: 'barchart', values: '[s, s]' }).name).toBe('s and s');
  });

  it.each([
    [
      hist('xs', 0, 4),
      ['v from p'],
      'show "v from p": "from" draws an arrow on a plane; a histogram has none',
      'remove from ...',
    ],
    [
      hist('xs', 0, 4),
      ['marker()'],
      'show "marker()": marker takes a value and an optional side, found 0 arguments',
      undefined,
    ],
    [
      hist('xs', 0, 4),
      ['marker(a, up)'],
      'show "marker(a, up)": the side "up" is not left, right or both',
      'write marker(a, right)',
    ],
    [
      { ...hist('xs', 0, 4), x: { name: 'a', range: { lo: { value: 0 }, hi: { value: 4 } } } },
      [],
      'the histogram\'s x, "a", is a parameter; x names the axis, for curves drawn over the bars',
      'name the axis something else, e.g. histogram(xs, t in 0..4)',
    ],
    [hist('zz', 0, 4), [], 'histogram data "zz": ', undefined],
    [
      { kind: 'barchart', values: 'p' },
      ['marker(a)'],
      'a bar chart takes no show items, found "marker(a)"',
      'remove :show:, or use a histogram or plot for curves and markers',
    ],
  ] as [ChartView, string[], string, string | undefined][])('refuses %#', (view, show, message, fix) => {
    const built = buildChart(view, { env, show, params, words: DEFAULT_WORDS });
    expect(built.ok).toBe(false);
    if (built.ok) return;
    expect(built.problem.message.startsWith(message)).toBe(true);
    if (fix) expect(built.problem.fix).toBe(fix);
  });

  it.each([
    [hist('s', 0, 4), 'histogram data "s" is one number, not a list of numbers'],
    [hist('mixed', 0, 4), 'histogram data "mixed" holds text, not only numbers'],
    [hist('xs', 0, 4, { bins: '2.5' }), 'histogram bins "2.5" is not a whole number from 1 to 200'],
    [{ kind: 'barchart', values: 'p', labels: 'list("a", "b")' }, 'barchart has 3 values but 2 labels'],
    [hist('1/0 + xs', 0, 4), '"1/0 + xs" at the parameter defaults: '],
  ] as [ChartView, string][])('checks %#', (view, message) => {
    const found = checkChart(view, { env, params, words: DEFAULT_WORDS });
    expect(found).toHaveLength(1);
    expect(found[0].message.startsWith(message)).toBe(true);
  });

  it('finds nothing in a sound chart', () => {
    expect(checkChart(hist('xs', 0, 4, { bins: '4' }), { env, params, words: DEFAULT_WORDS })).toEqual([]);
  });
});
