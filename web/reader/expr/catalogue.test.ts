// Every learner message the language produces must name a key of the English
// catalogue, and give every placeholder its text uses.

import { describe, expect, it } from 'vitest';
import input from '../../i18n/en/input';
import { ExprError, ExprUndefined, type LearnerMessage } from './errors';
import { LEARNER_ALLOWANCE, check, evaluate, makeEnv } from './evaluate';
import { parseExpression, type ParseOptions } from './parser';
import { Rng, forSeed } from './rng';
import { num } from './values';

function texts(key: string): string[] {
  const value = input[key];
  if (value === undefined) return [];
  return typeof value === 'string' ? [value] : Object.values(value).filter((v) => v !== undefined);
}

function checkMessage(m: LearnerMessage, where: string): void {
  const forms = texts(m.key);
  if (!forms.length) throw new Error(`${where}: no catalogue text for ${m.key}`);
  for (const t of forms) {
    for (const [, name] of t.matchAll(/\{([A-Za-z][A-Za-z0-9_]*)\}/g)) {
      if (m.params?.[name] === undefined)
        throw new Error(`${where}: ${m.key} uses {${name}} but has no such parameter`);
    }
  }
  if (typeof input[m.key] === 'object' && typeof m.params?.n !== 'number')
    throw new Error(`${where}: plural ${m.key} needs a number n`);
  for (const v of Object.values(m.params ?? {})) if (typeof v === 'object') checkMessage(v, where);
  if (m.fix) checkMessage(m.fix, where);
}

const SAMPLES = [
  '1,5',
  '1,500',
  '1, 5',
  '(1',
  '(1, 2',
  '[1',
  'f(1',
  'xs[1',
  '2 m^(2',
  'x in (m',
  '1)',
  '1]',
  'x = 1',
  'x > 0',
  'a and b',
  '2 3',
  '1 500',
  '2 1/2',
  'x in',
  'x in +',
  'x in qq',
  '2 m^x',
  'sin x',
  'sum(k, 2, 1..3)',
  '()',
  '(1, )',
  '[]',
  '[[1], 2]',
  '[[1, 2], [3]]',
  '[[1], [2, 3]]',
  '1 + in',
  '1 +',
  '1 + *',
  '"a"',
  'x²⁻',
  '|x|',
  '≈3',
  '⟨1⟩',
  ';',
  '😀',
  '1..2',
  'x'.repeat(1001),
  '('.repeat(100) + '1' + ')'.repeat(100),
  '2 m + 3',
  '2 m - 3 s',
  '(1, 2) + (1, 2, 3)',
  '[[1]] + [[1, 2]]',
  '(1, 2) + 1',
  '(1, 2) * (3, 4)',
  '[[1, 2]] * (1, 2, 3)',
  '(1, 2, 3) * [[1, 2]]',
  '[[1, 2]] * [[1, 2]]',
  '2 m * (1, 2)',
  '1 / [[1]]',
  '2^(1 m)',
  '(1, 2)^2',
  '[[1, 2]]^2',
  '[[1]]^0.5',
  '-(1 > 0)',
  '(1, 2) < (3, 4)',
  '(1, 2 m)',
  '(1, (1, 2))',
  '(1, 2) in m',
  '1 in m',
  '1 s in m',
  '1/0',
  '(-8)^(1/3)',
  '10^400',
  '[[1, 2], [2, 4]]^-1',
  'R',
  'sinx',
  'x2',
  'zz',
  'm',
  'foo(1)',
  'log(2)',
  'atan2(1)',
  'gcd(1)',
  'round(1, 2, 3)',
  'list()',
  'sum(1, 2)',
  'sum(1, k, 1..2, 3)',
  'mean("ab")',
  'sum(k, k, 1..1.5)',
  'mean(k, k, 2..1)',
  'share(k > 0, k, 2..1)',
  'seq(k, k, 2..1)',
  'sum(k > 0, k, 1..2)',
  'sum(x, x, 1..2)',
  'sum(sin, sin, 1..2)',
  '1/2x',
  'sqrt(-1)',
  'ln(0)',
  'asin(2)',
  'inv([[1, 2], [2, 4]])',
  'angle((0, 0), (1, 0))',
  'gcd(1.5, 2)',
  'lcm(2^52, 3)',
  'isprime(2^53)',
  'factorial(171)',
  'factorial(-1)',
  'binomial(2, 0.5)',
  'Phi_inv(1)',
  'eig([[0, -1], [1, 0]])',
  'eigvec([[1, 0], [0, 1]], 1)',
  'chr(-1)',
  'shift("a", 0.5)',
  'sd((1))',
  'shortest([[1, 2], [3, 4]], 1, 4)',
  'sample((1, 2), 3)',
  'xs[5]',
  'xs[1.5]',
  '(1 > 0)[1]',
  '+(1 > 0)',
  '"a"^2',
  '-"a"',
  '-xs',
  'xs + 1',
  '"a" - "b"',
];

describe('learner messages', () => {
  it('name catalogue keys with their parameters', () => {
    const base = {
      vars: { x: 1, xs: { kind: 'list' as const, items: [num(1), num(2)] } },
      rng: forSeed('b', 'e', 0, 'vars'),
    };
    const envs = [makeEnv(base), makeEnv({ ...base, allowance: LEARNER_ALLOWANCE })];
    const modes: ParseOptions[] = [
      { mode: 'learner', names: ['x', 'xs'] },
      { mode: 'author', names: ['x', 'xs'] },
    ];
    const rng = new Rng(5n, 5n);
    const random = Array.from({ length: 400 }, () =>
      Array.from({ length: 1 + rng.below(8) }, () => rng.choose(SAMPLES.slice(0, 60))).join(
        rng.choose([' ', '+', '*', ',']),
      ),
    );
    let seen = 0;
    for (const text of [...SAMPLES, ...random]) {
      for (const opts of modes) {
        for (const env of envs) {
          try {
            const node = parseExpression(text, opts);
            check(node, env);
            evaluate(node, env);
          } catch (e) {
            if (!(e instanceof ExprError) && !(e instanceof ExprUndefined)) throw e;
            if (e.learner) {
              checkMessage(e.learner, text);
              seen++;
            }
          }
        }
      }
    }
    expect(seen).toBeGreaterThan(300);
  });

  it('the catalogue keys are all of the input family', () => {
    for (const key of Object.keys(input)) expect(key).toMatch(/^input\.[A-Za-z0-9.]+$/);
  });
});
