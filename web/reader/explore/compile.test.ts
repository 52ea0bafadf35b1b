// The explore compiler: parameter kinds and their control records, the problems it reports instead
// of throwing, readouts at given values (fractions on a marked line), the table of steps cut to its
// head and tail, a model that fails at some values, and the plot model of a plot view.
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { num, type Value } from '../expr/values';
import type { ContentNode } from '../package/content';
import { compileExplore } from './compile';

const slider = (name: string, value: number, lo: number, hi: number, extra: Record<string, unknown> = {}) => ({
  name,
  value: { kind: 'number', value, ...(extra.unit ? { unit: extra.unit } : {}) },
  control: 'slider',
  range: { lo: { value: lo }, hi: { value: hi } },
  ...extra,
});

const explore = (fields: Record<string, unknown>): ContentNode => ({
  type: 'fenn:explore',
  id: 'x',
  params: [],
  model: [],
  view: { kind: 'plane', x: { lo: { value: -5 }, hi: { value: 5 } }, y: { lo: { value: -5 }, hi: { value: 5 } } },
  readout: [],
  children: [],
  ...fields,
});

const at = (c: ReturnType<typeof compileExplore>, changes: Record<string, Value> = {}) =>
  c.evaluate(new Map([...c.defaults(), ...Object.entries(changes)]));

describe('parameter controls', () => {
  const cases: { name: string; param: Record<string, unknown>; view?: string; expect: Record<string, unknown> }[] = [
    {
      name: 'a slider without a step gets the nice step of its range',
      param: slider('v', 4, 8, 1),
      expect: { control: 'slider', min: 1, max: 8, step: 0.1, components: 0 },
    },
    {
      name: 'a slider keeps its own step and unit',
      param: slider('m', 2.5, 0, 10, { step: 0.5, unit: 'kg' }),
      expect: { control: 'slider', step: 0.5, unitText: 'kg' },
    },
    {
      name: 'an empty range steps by 1',
      param: slider('k', 3, 3, 3),
      expect: { min: 3, max: 3, step: 1 },
    },
    {
      name: 'a dragged vector on a plane is a handle',
      param: { name: 'a', value: { kind: 'vector', components: [1, 2] }, control: 'handle', drag: true },
      expect: { control: 'handle', components: 2, handle: true, drag: true },
    },
    {
      name: 'the same vector on a grid is toggled by the view, not a plane handle',
      param: { name: 'a', value: { kind: 'vector', components: [0, 1, 0] }, control: 'handle', drag: true },
      view: 'grid',
      expect: { components: 3, handle: false, drag: true },
    },
    {
      name: 'a choice lists its options as text',
      param: {
        name: 'u',
        control: 'segmented',
        value: {
          kind: 'choose',
          options: [
            { kind: 'number', value: 1, unit: 'm' },
            { kind: 'vector', components: [1, 0] },
          ],
        },
      },
      expect: { control: 'segmented', options: [{ text: '1 m' }, { text: '(1, 0)' }] },
    },
    {
      name: 'a parameter without a control is a constant',
      param: { name: 'g', value: { kind: 'number', value: 9.8 } },
      expect: { control: 'constant', defaultValue: num(9.8) },
    },
  ];
  it.each(cases)('$name', ({ param, view, expect: want }) => {
    const c = compileExplore(explore({ params: [param], view: { kind: view ?? 'plane' } }), DEFAULT_WORDS);
    expect(c.broken).toBeUndefined();
    expect(c.params[0]).toMatchObject(want);
  });
});

describe('problems are kept, never thrown', () => {
  const cases: { name: string; fields: Record<string, unknown>; problem: RegExp }[] = [
    {
      name: 'an unknown unit',
      fields: { params: [slider('v', 1, 0, 2, { unit: 'furlongs' })] },
      problem: /^explore "x", params: v: /,
    },
    {
      name: 'a model item that does not parse',
      fields: { model: [{ name: 'r', expr: '1 +' }] },
      problem: /model: r: /,
    },
    {
      name: 'a model item naming nothing known',
      fields: { model: [{ name: 'r', expr: 'q * 2' }] },
      problem: /model: r: /,
    },
    {
      name: 'a step that names no model item',
      fields: { model: [{ name: 'd', expr: '0' }], iterate: { step: [{ name: 'e', expr: 'd + 1' }], repeat: '3' } },
      problem: /step: /,
    },
    {
      name: 'a plot whose x range is empty',
      fields: {
        view: { kind: 'plot', x: { name: 't', range: { lo: { value: 2 }, hi: { value: 1 } } }, y: { expr: 't' } },
      },
      problem: /plot: the x range/,
    },
  ];
  it.each(cases)('$name', ({ fields, problem }) => {
    const c = compileExplore(explore(fields), DEFAULT_WORDS);
    expect(c.broken).toMatch(problem);
    expect(c.plot).toBeUndefined();
  });

  it('waits for a Python model’s values instead of calling its items broken', () => {
    const c = compileExplore(
      explore({
        model: [{ name: 'r', expr: 'slope * 2' }],
        python: { file: 'graders/m.py', function: 'fit', names: ['slope'] },
        readout: [{ expr: 'r' }],
      }),
      DEFAULT_WORDS,
    );
    expect(c.broken).toBeUndefined();
    expect(at(c).readouts[0]).toEqual({ text: 'no value', ok: false });
    expect(at(c, { slope: num(3) }).readouts[0]).toEqual({ text: '6', ok: true });
  });
});

describe('evaluation', () => {
  it('gives every readout "no value" where the model fails, and values again where it does not', () => {
    const c = compileExplore(
      explore({
        params: [slider('n', 2, 0, 4, { step: 1 })],
        model: [{ name: 'r', expr: '12 / n' }],
        readout: [{ expr: 'r', label: 'share' }, { expr: 'n' }, { expr: 'nonsense +' }],
      }),
      DEFAULT_WORDS,
    );
    expect(at(c).readouts.map((r) => r.text)).toEqual(['6', '2', 'no value']);
    expect(at(c, { n: num(0) }).readouts.every((r) => !r.ok)).toBe(true);
    expect(at(c, { n: num(4) }).readouts.map((r) => r.text)).toEqual(['3', '4', 'no value']);
  });

  it('shows plain readouts as fractions of a line marked in thirds, in the learner’s form', () => {
    const node = explore({
      params: [slider('a', 4 / 3, 0, 3, { step: 1 / 3 })],
      view: { kind: 'line', axes: [{ lo: '0', hi: '3' }], fractions: 3 },
      readout: [{ expr: 'a' }, { expr: 'a + 0.1' }],
    });
    const improper = at(compileExplore(node, DEFAULT_WORDS)).readouts;
    expect(improper[0]).toMatchObject({ text: '4/3', ok: true });
    expect(improper[1].tex).toBeUndefined();
    const mixedWords = { ...DEFAULT_WORDS, presentation: { ...DEFAULT_WORDS.presentation, fractionForm: 'mixed' } };
    expect(at(compileExplore(node, mixedWords as never)).readouts[0].text).toBe('1 1/3');
  });

  it('runs a stepped model into a table: every step up to 60, else the first five, a gap and the last 54', () => {
    const node = (repeat: number) =>
      explore({
        params: [slider('v', 2, 1, 5, { step: 1 })],
        model: [{ name: 'd', expr: '0' }],
        iterate: { step: [{ name: 'd', expr: 'd + v' }], repeat: String(repeat), sequence: [{ expr: 'd' }] },
        readout: [{ expr: 'd' }],
        view: { kind: 'sequence' },
      });
    const short = at(compileExplore(node(3), DEFAULT_WORDS));
    expect(short.readouts[0].text).toBe('6');
    expect(short.sequence!.map((l) => (l.kind === 'row' ? l.values[0] : l))).toEqual([0, 2, 4, 6].map(num));
    const long = at(compileExplore(node(99), DEFAULT_WORDS), { v: num(1) });
    expect(long.sequence).toHaveLength(60);
    expect(long.sequence![5]).toEqual({ kind: 'gap', hidden: 100 - 59 });
    expect(long.sequence![59]).toMatchObject({ kind: 'row', step: 99, values: [num(99)] });
    expect(long.readouts[0].text).toBe('99');
  });

  it('draws again with the draw counter and keeps a draw steady at the same counter', () => {
    const c = compileExplore(explore({ model: [{ name: 'r', expr: 'randint(1, 1000000)' }] }), DEFAULT_WORDS);
    expect(c.draws).toBe(true);
    const r = (press: number) => at(c, { __draw_press: num(press) }).scope?.get('r');
    expect(r(1)).toEqual(r(1));
    expect([r(0), r(1), r(2)].map((v) => JSON.stringify(v)).filter((v, i, all) => all.indexOf(v) === i)).toHaveLength(
      3,
    );
  });

  it('builds the plot model of a plot view, with a marker for its x parameter', () => {
    const c = compileExplore(
      explore({
        params: [slider('t', 2, 0, 4, { step: 0.5 }), slider('a', 1, 1, 3, { step: 1 })],
        model: [{ name: 'h', expr: 'a * t^2' }],
        view: { kind: 'plot', x: { name: 't', range: { lo: { value: 0 }, hi: { value: 4 } } }, y: { expr: 'h' } },
      }),
      DEFAULT_WORDS,
    );
    expect(c.broken).toBeUndefined();
    const plot = c.plot!;
    // The y axis is fitted once over every slider end, so a = 3 still fits 3·4² = 48.
    expect(plot.yAxis.hi).toBeGreaterThanOrEqual(48);
    expect(plot.marker).toMatchObject({ id: 't', min: 0, max: 4, step: 0.5 });
    expect(plot.markerAt(new Map([...c.defaults(), ['a', num(3)]]))).toEqual({ x: 2, y: 12 });
    expect(plot.paramValue(3, 't')).toEqual(num(3));
  });
});
