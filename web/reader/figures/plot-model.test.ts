import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { quantityOf, type Value } from '../expr';
import { exploreEnvironment } from './explore-env';
import { buildPlotModel, type PlotModel, type PlotParam, type PlotView } from './plot-model';
import { slider } from './plot-fixtures';

const n = (value: number): Value => ({ kind: 'number', value });
const view = (y: string, lo = 0, hi = 10, extra: Partial<PlotView> = {}): PlotView => ({
  x: { name: 'x', range: { lo: { value: lo }, hi: { value: hi } } },
  y: { expr: y },
  ...extra,
});

/** A context over a real explore: its parameters and model items, evaluated as the reader does. */
function context(
  params: PlotParam[],
  extra: Record<string, unknown> = {},
  model: { name: string; expr: string }[] = [],
) {
  return { explore: { id: 'demo', params, model }, words: DEFAULT_WORDS, ...extra };
}

function model(v: PlotView, params: PlotParam[], extra: Record<string, unknown> = {}): PlotModel {
  const result = buildPlotModel(v, context(params, extra));
  if (!result.ok) throw new Error(result.problem);
  return result.model;
}

describe('explore plot model: building', () => {
  it.each([
    [view('x', 5, 5), [], 'plot: the x range 5..5 is empty'],
    [view('x +'), [], 'plot: y = x +: '],
    [view('"text"'), [], 'plot: y = "text" is not a number'],
    [view('q * x'), [], 'plot: y = q * x: '],
    [
      { ...view('x'), x: { name: 'x', range: { lo: { value: 0, unit: 'furlongs per blink' }, hi: { value: 1 } } } },
      [],
      'plot: ',
    ],
    [view('a * x', 0, 10, { series: { name: 'a', values: ['1', 'zz'] } }), [], 'series: zz: '],
  ] as [PlotView, PlotParam[], string][])('refuses a broken view: %#', (v, params, problem) => {
    const result = buildPlotModel(v, context(params));
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.problem.startsWith(problem)).toBe(true);
  });

  it('fits the y range over the slider ends, so the axes stay put while a moves', () => {
    const m = model(view('a*x^2', -1, 1), [slider('a', 0.5, -2, 2)]);
    expect(m.yAxis.lo).toBeLessThanOrEqual(-2);
    expect(m.yAxis.hi).toBeGreaterThanOrEqual(2);
    // Fitted over the default alone it would end near 0.5.
    const alone = model(view('a*x^2', -1, 1), [{ ...slider('a', 0.5, -2, 2), control: 'constant' }]);
    expect(alone.yAxis.hi).toBeLessThan(1);
    expect(alone.yAxis.lo).toBe(0);
  });

  it('fits over every option of a choice and every draw of an explore that draws', () => {
    const choice: PlotParam = {
      name: 'k',
      value: {
        kind: 'choose',
        options: [
          { kind: 'number', value: 1 },
          { kind: 'number', value: 30 },
        ],
      },
      control: 'segmented',
    };
    const chosen = buildPlotModel(view('k*x', 0, 1), context([choice]));
    expect(chosen.ok && chosen.model.yAxis.hi).toBeGreaterThanOrEqual(30);
    const draws = Array.from({ length: 10 }, (_, press) => press);
    const explore = { id: 'demo', params: [], model: [{ name: 'd', expr: 'randint(1, 1000)' }] };
    const drawn = buildPlotModel(view('d', 0, 1), { explore, words: DEFAULT_WORDS });
    const drawAt = (press: number) => exploreEnvironment(explore, 'e', { __draw_press: n(press) }).vars.get('d');
    const seen = draws.map((press) => (drawAt(press) as { value: number }).value);
    // The draws differ, so an axis fitted over the first alone would cut the others off.
    expect(new Set(seen).size).toBeGreaterThan(1);
    expect(drawn.ok && drawn.model.yAxis.hi).toBeGreaterThanOrEqual(Math.max(...seen));
    expect(drawn.ok && drawn.model.yAxis.lo).toBeLessThanOrEqual(Math.min(...seen));
  });

  it('names the y axis by a readout of the same expression without a unit', () => {
    const readouts = [
      { label: 'height', expr: 'a * x', unit: 'm' },
      { label: 'growth', expr: 'a*x' },
    ];
    const m = model(view('a * x'), [slider('a', 1, 0, 2)], { readouts });
    expect(m.yAxis.name).toBe('growth');
    expect(m.yAxis.tex).toBe('\\text{growth}');
    expect(m.label).toBe('Plot of growth against x');
    expect(model(view('a * x'), [slider('a', 1, 0, 2)]).yAxis.name).toBe('a * x');
  });
});

describe('explore plot model: curves and markers', () => {
  it('draws the main curve and describes it', () => {
    const m = model(view('x'), []);
    const { curves, markerCurve, description } = m.curves(new Map());
    expect(curves.map((c) => c.id)).toEqual(['main']);
    expect(curves[0].label).toBeUndefined();
    expect(markerCurve).toBe('main');
    expect(description).toBe('The curve of x rises from 0 at 0 to 10 at 10.');
  });

  it('draws one curve per series value, and an extra current one when the slider sits between them', () => {
    const params = [slider('a', 1, 0, 3, { step: 0.5 })];
    const v = view('a * x', 0, 1, { series: { name: 'a', values: ['1', '2'] } });
    const m = model(v, params);
    const on = m.curves(new Map([['a', n(2)]]));
    expect(on.curves.map((c) => c.id)).toEqual(['series-0', 'series-1']);
    expect(on.markerCurve).toBe('series-1');
    expect(on.curves[1].label).toBe('a = 2');
    const between = m.curves(new Map([['a', n(1.5)]]));
    expect(between.curves.map((c) => c.id)).toEqual(['series-0', 'series-1', 'current']);
    expect(between.curves[2].current).toBe(true);
    expect(between.markerCurve).toBe('current');
    expect(between.description).toContain('For a = 1.5 (now), a * x rises');
    expect(between.description).toContain('For a = 1, a * x rises');
  });

  it('rides the first series curve when the series variable is not a parameter', () => {
    const m = model(view('b * x', 0, 1, { series: { name: 'b', values: ['1', '3'] } }), []);
    const { curves, markerCurve } = m.curves(new Map());
    expect(curves.map((c) => c.label)).toEqual(['b = 1', 'b = 3']);
    expect(markerCurve).toBe('series-0');
  });

  it('keeps the curves until a value other than x changes', () => {
    const m = model(view('a * x'), [slider('a', 1, 0, 2), slider('x', 1, 0, 10)]);
    const first = m.curves(
      new Map([
        ['a', n(1)],
        ['x', n(1)],
      ]),
    );
    expect(
      m.curves(
        new Map([
          ['a', n(1)],
          ['x', n(4)],
        ]),
      ),
    ).toBe(first);
    expect(
      m.curves(
        new Map([
          ['a', n(2)],
          ['x', n(4)],
        ]),
      ),
    ).not.toBe(first);
  });

  it('follows the x parameter with the marker: its range, step, height and spoken texts', () => {
    const m = model(view('x^2'), [slider('x', 3, 1, 5, { step: 0.5 })]);
    expect(m.marker).toMatchObject({ id: 'x', min: 1, max: 5, step: 0.5, origin: 1, defaultValue: 3 });
    expect(m.markerAt(new Map([['x', n(4)]]))).toEqual({ x: 4, y: 16 });
    expect(m.valueText(4, 16)).toBe('x = 4, y = 16');
    expect(m.valueText(4, undefined)).toBe('x = 4, y = no value');
    expect(m.markerText('x', 2, 4)).toBe('x = 2, y = 4');
  });

  it('clips a marker to the x range and gives none when nothing of it is left', () => {
    expect(model(view('x'), [slider('x', 3, -5, 20)]).marker).toMatchObject({ min: 0, max: 10 });
    expect(model(view('x', 0, 10), [slider('x', 30, 20, 40)]).marker).toBeUndefined();
  });

  it('moves a marker for a parameter in cm along an axis in m, setting the parameter in cm', () => {
    const v: PlotView = {
      x: { name: 'd', range: { lo: { value: 0, unit: 'm' }, hi: { value: 2, unit: 'm' } } },
      y: { expr: 'd / (1 m)' },
    };
    const d: PlotParam = {
      name: 'd',
      value: { kind: 'number', value: 50, unit: 'cm' },
      control: 'slider',
      range: { lo: { value: 0, unit: 'cm' }, hi: { value: 150, unit: 'cm' } },
      step: 0.5,
    };
    const m = model(v, [d]);
    expect(m.marker).toMatchObject({ min: 0, max: 1.5, step: 0.005, defaultValue: 0.5 });
    const set = m.paramValue(0.7350000000000001);
    expect(set.kind).toBe('quantity');
    expect(set.kind === 'quantity' && set.value).toBe(73.5);
    expect(set.kind === 'quantity' && set.unit.toString()).toBe('cm');
    expect(m.xAxis.unit).toBe('m');
    expect(m.markerAt(new Map([['d', quantityOf(100, 'cm')]]))).toEqual({ x: 1, y: 1 });
  });
});
