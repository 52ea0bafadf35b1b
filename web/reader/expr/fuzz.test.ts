// Random texts and random token sequences in both modes: every case must end
// in a tree or an ExprError with a code, never another exception or a hang;
// trees that parse must evaluate to a value, an ExprError or an ExprUndefined.

import { describe, expect, it } from 'vitest';
import { ExprError, ExprUndefined } from './errors';
import { evaluate, makeEnv } from './evaluate';
import { parseExpression, type ParseOptions } from './parser';
import { Rng, forSeed } from './rng';
import { num } from './values';

const CODES = new Set(['syntax', 'type', 'wrong-units', 'unknown-variable', 'unknown-function']);

const ALPHABET = [...'0123456789.eE+-*/^()[],<>=!"\'\\ xyzkmsgAKN_', ...'×·÷−–√≤≥≠πθαµμΩΩ°℃℉²³⁻⁺¹ºʹ′’″—|≈~⟨⟩;“😀\n\t'];

const TOKENS = [
  '1',
  '2.5',
  '.5',
  '1e3',
  '0',
  '-',
  '+',
  '*',
  '/',
  '^',
  '**',
  '(',
  ')',
  '[',
  ']',
  ',',
  '..',
  '<',
  '<=',
  '==',
  '!=',
  '>',
  '=',
  'x',
  'y',
  'xs',
  'k',
  'pi',
  'e',
  'm',
  's',
  'kg',
  'km',
  'h',
  'degC',
  '°C',
  'deg',
  'kΩ',
  'in',
  'and',
  'or',
  'not',
  'sin',
  'sqrt',
  'sum',
  'mean',
  'count',
  'seq',
  'share',
  'if',
  'randvec',
  'randint',
  'list',
  'min',
  'data',
  'iterates',
  'det',
  '"ab"',
  "'c'",
  '²',
  '⁻¹',
  '√',
  '×',
  'π',
  ' ',
  '  ',
];

const env = makeEnv({
  vars: { x: 1.5, y: -2, k2: 3, xs: { kind: 'list', items: [num(1), num(2), num(3)] } },
  rng: forSeed('fuzz', 'fuzz', 0, 'vars'),
});

/** Parses and evaluates; returns the parse error, or null when a tree came out. */
function attempt(text: string, opts: ParseOptions): ExprError | null {
  const started = performance.now();
  let tree;
  try {
    tree = parseExpression(text, opts);
  } catch (e) {
    if (!(e instanceof ExprError)) throw new Error(`${JSON.stringify(text)} (${opts.mode}) threw ${String(e)}`);
    if (!CODES.has(e.code)) throw new Error(`${JSON.stringify(text)} gave the code ${e.code}`);
    if (!e.span) throw new Error(`${JSON.stringify(text)} gave an error without a span: ${e.message}`);
    return e;
  }
  try {
    evaluate(tree, env);
  } catch (e) {
    if (!(e instanceof ExprError) && !(e instanceof ExprUndefined)) {
      throw new Error(`${JSON.stringify(text)} (${opts.mode}) evaluation threw ${String(e)}`);
    }
  }
  // A bound for a hang, not for speed: an input that escaped the parser's and the evaluator's
  // limits runs for minutes, while a loaded machine stretches a bounded one to a few seconds.
  const took = performance.now() - started;
  if (took > 20_000) throw new Error(`${JSON.stringify(text)} took ${took} ms`);
  return null;
}

const MODES: ParseOptions[] = [
  { mode: 'author' },
  { mode: 'author', names: ['x', 'y', 'xs', 'k2'], logic: true },
  { mode: 'learner' },
  { mode: 'learner', names: ['x', 'y'], logic: true, primes: true },
];

describe('random input to the parser', () => {
  it('random character strings', () => {
    const rng = new Rng(2024n, 7n);
    let trees = 0;
    for (let i = 0; i < 3000; i++) {
      const len = rng.below(30);
      let text = '';
      for (let j = 0; j < len; j++) text += rng.choose(ALPHABET);
      for (const opts of MODES) if (attempt(text, opts) === null) trees++;
    }
    expect(trees).toBeGreaterThan(0);
  });

  it('random token sequences', () => {
    const rng = new Rng(99n, 3n);
    let trees = 0;
    for (let i = 0; i < 3000; i++) {
      const len = 1 + rng.below(14);
      const parts: string[] = [];
      for (let j = 0; j < len; j++) parts.push(rng.choose(TOKENS));
      const text = parts.join(rng.below(2) ? ' ' : '');
      for (const opts of MODES) if (attempt(text, opts) === null) trees++;
    }
    // Enough sequences must parse for the evaluator to be exercised too.
    expect(trees).toBeGreaterThan(500);
  });

  it('deep and long inputs stay bounded', () => {
    const deep = /too long or nested too deeply|too long \(more than 1000/;
    for (const opts of MODES) {
      for (const text of [
        '('.repeat(5000) + '1' + ')'.repeat(5000),
        '-'.repeat(5000) + '1',
        '2^'.repeat(3000) + '2',
        '['.repeat(3000),
        '1+'.repeat(3000) + '1',
      ]) {
        expect(attempt(text, opts)?.message).toMatch(deep);
      }
      // The step budget ends a cubic sum (a thousand million terms) with its own error instead of
      // letting it run: the error, not a stopwatch, shows the budget stopped it.
      const cubic = parseExpression('sum(sum(sum(1, a, 1..1000), b, 1..1000), c, 1..1000)', opts);
      expect(() => evaluate(cubic, env)).toThrow(/the sums run over more than 1000000 terms in all/);
    }
  });
});
