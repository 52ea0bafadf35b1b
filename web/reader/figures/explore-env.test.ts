import { describe, expect, it } from 'vitest';
import { makeEnv, parseExpression, valueWords, withVars, type Env, type Value } from '../expr';
import { num } from '../expr/values';
import {
  curveFunction,
  exploreEnvironment,
  exploreStates,
  isSeeded,
  iterationRows,
  parameterExtremes,
  type ExploreModel,
} from './explore-env';

const words = { number: (t: string) => t.replace('.', ',') };
const read = (env: Env, name: string) => {
  const v = env.vars.get(name);
  return v === undefined ? undefined : valueWords(v);
};

const SLOPE: ExploreModel = {
  id: 'slope',
  params: [
    {
      name: 'a',
      value: { kind: 'number', value: 2 },
      control: 'slider',
      range: { lo: { value: 0 }, hi: { value: 10 } },
    },
    {
      name: 'v',
      value: { kind: 'number', value: 3, unit: 'm/s' },
      control: 'slider',
      range: { lo: { value: 1 }, hi: { value: 5 } },
    },
    {
      name: 'shape',
      value: {
        kind: 'choose',
        options: [
          { kind: 'number', value: 1 },
          { kind: 'number', value: 2 },
          { kind: 'number', value: 3 },
        ],
      },
      control: 'segmented',
    },
  ],
  model: [
    { name: 'b', expr: 'a + 1' },
    { name: 'c', expr: 'b * shape' },
  ],
};

describe('explore environments', () => {
  it('binds parameters, overrides and the model items in order', () => {
    const cases: { overrides?: Record<string, Value>; want: Record<string, string> }[] = [
      { want: { a: '2', b: '3', c: '3', v: '3 m/s', shape: '1' } },
      { overrides: { a: num(5) }, want: { a: '5', b: '6', c: '6' } },
      { overrides: { shape: num(3), extra: num(7) }, want: { c: '9', extra: '7' } },
    ];
    for (const { overrides, want } of cases) {
      const env = exploreEnvironment(SLOPE, 'e', overrides);
      for (const [name, text] of Object.entries(want)) expect(read(env, name), name).toBe(text);
    }
  });

  it('throws what a failing model item throws', () => {
    const broken: ExploreModel = { params: [], model: [{ name: 'z', expr: 'nope + 1' }] };
    expect(() => exploreEnvironment(broken)).toThrow();
  });

  it('applies the iteration and gives its states', () => {
    const grow: ExploreModel = {
      params: [{ name: 'n', value: { kind: 'number', value: 4 }, control: 'slider' }],
      model: [{ name: 'p', expr: '1' }],
      iterate: { step: [{ name: 'p', expr: 'p * 2' }], repeat: 'n' },
    };
    expect(read(exploreEnvironment(grow), 'p')).toBe('16');
    const states = exploreStates(grow);
    expect(states.map((s) => read(s, 'p'))).toEqual(['1', '2', '4', '8', '16']);
    expect(exploreStates(SLOPE)).toHaveLength(1);
  });

  it('knows which explores draw random numbers', () => {
    expect(isSeeded(SLOPE)).toBe(false);
    expect(isSeeded({ model: [{ name: 'r', expr: 'randint(1, 6)' }] })).toBe(true);
    expect(
      isSeeded({
        model: [{ name: 'p', expr: '0' }],
        iterate: { step: [{ name: 'p', expr: 'p + randint(0, 1)' }], repeat: '3' },
      }),
    ).toBe(true);
    expect(isSeeded({ model: [{ name: 'p', expr: '((' }] })).toBe(false);
  });
});

describe('parameter extremes', () => {
  it('takes the defaults, each slider end (in its unit) and each option', () => {
    const envs = parameterExtremes(SLOPE);
    // defaults, a at 0 and 10, v at 1 and 5 m/s, shape at 1, 2 and 3
    expect(envs).toHaveLength(1 + 2 + 2 + 3);
    expect(envs.map((e) => read(e, 'a'))).toContain('10');
    expect(envs.map((e) => read(e, 'v'))).toEqual(expect.arrayContaining(['1 m/s', '5 m/s']));
    expect(envs.map((e) => read(e, 'c'))).toEqual(expect.arrayContaining(['6', '9']));
  });

  it('adds draws 1 to 9 for a seeded explore and skips corners that fail', () => {
    const dice: ExploreModel = {
      id: 'dice',
      params: [
        {
          name: 'd',
          value: { kind: 'number', value: 1 },
          control: 'slider',
          range: { lo: { value: 0 }, hi: { value: 2 } },
        },
      ],
      model: [
        { name: 'r', expr: 'randint(1, 1000000)' },
        { name: 'q', expr: 'sqrt(d - 0.5)' },
      ],
    };
    const envs = parameterExtremes(dice);
    // the default, d = 2 and nine draws; d = 0 has no real square root
    expect(envs).toHaveLength(1 + 1 + 9);
    expect(new Set(envs.slice(2).map((e) => read(e, 'r'))).size).toBeGreaterThan(1);
  });
});

describe('iteration rows', () => {
  const states = (n: number) => Array.from({ length: n }, (_, k) => withVars(makeEnv(), { k, z: k === 3 ? 0 : 1 }));
  const columns = [parseExpression('k * 10'), parseExpression('1 / z')];

  it('gives every row of a short run, with no value where a column fails', () => {
    const rows = iterationRows(states(4), columns);
    expect(rows.map((r) => (r.kind === 'row' ? r.step : 'gap'))).toEqual([0, 1, 2, 3]);
    const last = rows[3];
    expect(last.kind === 'row' && last.values[1]).toBeUndefined();
    expect(last.kind === 'row' && valueWords(last.values[0]!)).toBe('30');
  });

  it('keeps 60 rows as they are and shortens 61 to the first 5, a gap and the last 54', () => {
    expect(iterationRows(states(60), columns)).toHaveLength(60);
    const rows = iterationRows(states(100), columns);
    expect(rows).toHaveLength(60);
    expect(rows[5]).toEqual({ kind: 'gap', hidden: 41 });
    expect(rows.slice(0, 5).map((r) => r.kind === 'row' && r.step)).toEqual([0, 1, 2, 3, 4]);
    expect(rows[6].kind === 'row' && rows[6].step).toBe(46);
    expect(rows[59].kind === 'row' && rows[59].step).toBe(99);
  });
});

describe('the curve function', () => {
  const explore: ExploreModel = {
    params: [
      { name: 'k', value: { kind: 'number', value: 2 }, control: 'slider' },
      { name: 't', value: { kind: 'number', value: 1 }, control: 'slider' },
    ],
    model: [{ name: 'h', expr: 'k * t' }],
  };
  const scope = (values: ReadonlyMap<string, Value>) => exploreEnvironment(explore, 'e', values);
  const base = {
    scope,
    values: new Map<string, Value>([['k', num(2)]]),
    y: { node: parseExpression('h / x'), tex: 'h/x', spoken: 'h over x' },
    words,
  };

  it('binds x on the environment when x is not a parameter, and gives no value at a pole', () => {
    const curve = curveFunction({ ...base, x: { name: 'x', lo: -1, hi: 1, isParam: false } });
    const f = curve.fn();
    expect(f(0.5)).toBe(4);
    expect(f(0)).toBeUndefined();
    expect(curve.fn(parseExpression('h + x'))(1)).toBe(3);
    expect(curve.xText(-1.5)).toBe('\u22121,5');
  });

  it('rebuilds the model when x is a parameter, so the model follows it', () => {
    const curve = curveFunction({
      ...base,
      y: { node: parseExpression('h'), tex: 'h', spoken: 'h' },
      x: { name: 't', lo: 0, hi: 5, isParam: true },
    });
    expect([0, 1, 3].map(curve.fn())).toEqual([0, 2, 6]);
  });

  it('binds the series variable', () => {
    const curve = curveFunction({
      ...base,
      y: { node: parseExpression('h'), tex: 'h', spoken: 'h' },
      x: { name: 't', lo: 0, hi: 5, isParam: true },
      series: { name: 'k', value: num(10) },
    });
    expect(curve.fn()(2)).toBe(20);
  });
});
