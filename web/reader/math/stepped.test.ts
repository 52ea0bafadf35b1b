// Stepped models with their histories, and numeric integration.

import { describe, expect, it } from 'vitest';
import { ExprError, evaluate, makeEnv, parseExpression, quantityOf, str, vec, withVars, type Env } from '../expr';
import { integrate } from './integrate';
import { runStepped, type Iterate, type ModelItemText } from './stepped';

/** The environment a figure has at step 0: its model items evaluated in order. */
function start(model: ModelItemText[], vars: Record<string, number> = {}): Env {
  let env = makeEnv({ vars });
  for (const item of model)
    env = withVars(env, {
      [item.name]: evaluate(parseExpression(item.expr, { mode: 'author', names: env.names }), env),
    });
  return env;
}

function run(model: ModelItemText[], step: ModelItemText[], repeat: string, vars: Record<string, number> = {}): Env {
  const iterate: Iterate = { step, repeat };
  return runStepped(start(model, vars), model, iterate);
}

const iterates = (env: Env, name: string) =>
  evaluate(parseExpression(`iterates(${name})`, { mode: 'author', names: env.names }), env);

describe('stepped models', () => {
  it('halves three times and keeps the history', () => {
    const env = run([{ name: 'x', expr: '1' }], [{ name: 'x', expr: 'x / 2' }], '3');
    expect(env.vars.get('x')).toEqual({ kind: 'number', value: 0.125 });
    expect(iterates(env, 'x')).toEqual(vec([1, 0.5, 0.25, 0.125]));
  });

  it('repeat 0 gives the start with histories of one value', () => {
    const model = [
      { name: 'x', expr: '2' },
      { name: 'v', expr: '(x, 1)' },
    ];
    const env = run(model, [{ name: 'x', expr: 'x + 1' }], '0');
    expect(env.vars.get('x')).toEqual({ kind: 'number', value: 2 });
    expect(env.histories.get('x')).toEqual(vec([2]));
    expect(env.histories.get('v')).toEqual({ kind: 'matrix', rows: [[2, 1]] });
  });

  it('updates step items in order and recomputes derived items after them', () => {
    const model = [
      { name: 'a', expr: '1' },
      { name: 'b', expr: '2' },
      { name: 's', expr: 'a + b' },
    ];
    const env = run(
      model,
      [
        { name: 'a', expr: 'b' },
        { name: 'b', expr: 'a' },
      ],
      'n',
      { n: 1 },
    );
    expect([env.vars.get('a'), env.vars.get('b'), env.vars.get('s')]).toEqual(
      [2, 2, 4].map((value) => ({ kind: 'number', value })),
    );
    expect(env.histories.get('s')).toEqual(vec([3, 4]));
  });

  it('collects vectors as matrices, quantities and texts as lists, and leaves mixed items without a history', () => {
    const model = [
      { name: 'k', expr: '0' },
      { name: 'p', expr: '(k, k^2)' },
      { name: 'd', expr: 'k * 1 m' },
      { name: 'w', expr: 'if(k > 0, "more", "none")' },
      { name: 'm', expr: 'if(k > 0, (k, k), k)' },
    ];
    const env = run(model, [{ name: 'k', expr: 'k + 1' }], '2');
    expect(env.histories.get('p')).toEqual({
      kind: 'matrix',
      rows: [
        [0, 0],
        [1, 1],
        [2, 4],
      ],
    });
    expect(env.histories.get('d')).toMatchObject({ kind: 'list', items: [0, 1, 2].map((v) => quantityOf(v, 'm')) });
    expect(env.histories.get('w')).toMatchObject({ kind: 'list', items: [str('none'), str('more'), str('more')] });
    expect(env.histories.has('m')).toBe(false);
    expect(() => iterates(env, 'm')).toThrow('iterates(m) has no steps to collect here');
  });

  it.each([
    [[{ name: 'y', expr: 'y + 1' }], '3', 'the step item "y" has no starting value: it is not a model item'],
    [[{ name: 'x', expr: 'x + 1' }], '1001', ':repeat: must be a whole number of steps from 0 to 1000, found 1001'],
    [[{ name: 'x', expr: 'x + 1' }], '2.5', ':repeat: must be a whole number of steps from 0 to 1000, found 2.5'],
    [
      [{ name: 'x', expr: 'x + 1' }],
      '(1, 2)',
      ':repeat: must be a whole number of steps from 0 to 1000, found a vector',
    ],
    [[{ name: 'x', expr: 'x + randint(1, 2)' }], '1', 'randint draws random values'],
  ])('refuses step %j with repeat %s', (step, repeat, message) => {
    let error: unknown;
    try {
      run([{ name: 'x', expr: '1' }], step, repeat);
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(ExprError);
    expect((error as ExprError).message.startsWith(message)).toBe(true);
  });

  it('leaves the environment alone without step items', () => {
    const env = start([{ name: 'x', expr: '1' }]);
    expect(runStepped(env, [{ name: 'x', expr: '1' }], undefined)).toBe(env);
    expect(runStepped(env, [{ name: 'x', expr: '1' }], { step: [], repeat: '3' })).toBe(env);
  });
});

describe('integrate', () => {
  it('integrates within the tolerance, negative when the bounds are swapped', () => {
    expect(integrate((x) => x * x, 0, 1)).toBeCloseTo(1 / 3, 9);
    expect(integrate((x) => x * x, 1, 0)).toBeCloseTo(-1 / 3, 9);
    expect(integrate(Math.sin, 0, Math.PI)).toBeCloseTo(2, 9);
    expect(integrate((x) => Math.exp(-x * x), -6, 6)).toBeCloseTo(Math.sqrt(Math.PI), 9);
    expect(integrate((x) => x, 2, 2)).toBe(0);
    expect(
      Object.is(
        integrate((x) => x, -1, 1),
        0,
      ),
    ).toBe(true);
  });

  it.each([
    ['1/x across 0', (x: number) => 1 / x, -1, 1],
    [
      'a throw',
      (x: number) => {
        if (x > 0.7) throw new Error('no');
        return x;
      },
      0,
      1,
    ],
    ['nothing', (x: number) => (x > 0.3 && x < 0.31 ? undefined : x), 0, 1],
    ['an infinite bound', (x: number) => x, 0, Infinity],
  ])('gives nothing for %s', (_, f, a, b) => {
    expect(integrate(f, a, b)).toBeUndefined();
  });

  it('keeps to its evaluation budget', () => {
    let count = 0;
    const wild = (x: number) => {
      count++;
      return Math.sin(1 / x);
    };
    const r = integrate(wild, 1e-4, 1, { panels: 4, maxDepth: 40, maxEvaluations: 2000 });
    expect(r).toBeDefined();
    expect(count).toBeGreaterThanOrEqual(2000);
    expect(count).toBeLessThanOrEqual(2000 + 2 * 4 * 41);
    count = 0;
    integrate(wild, 1e-4, 1);
    expect(count).toBeLessThanOrEqual(60000 + 2 * 64 * 19);
  });
});
