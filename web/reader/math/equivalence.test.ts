// Domains, sample points and the comparison of formulas at those points.

import { describe, expect, it } from 'vitest';
import {
  ExprError,
  forSeed,
  freeForm,
  makeEnv,
  num,
  parseExpression,
  quantityOf,
  str,
  vec,
  mat,
  bool,
  makeList,
} from '../expr';
import { closeNumbers, largestMagnitude, valuesClose } from './closeness';
import { parseDomain, scopeEnv, wholeNumberLetters } from './domain';
import {
  answerEvaluator,
  compareAtPoints,
  parseAgainst,
  pointEvaluator,
  samplePoints,
  type Point,
} from './equivalence';
import { drawVariant, parseVars } from './variants';

const KEY = { bookId: 'book', exerciseId: 'ex', variant: 0, partId: 'p1' };

function thrown(f: () => unknown): ExprError {
  try {
    f();
  } catch (e) {
    if (e instanceof ExprError) return e;
    throw e;
  }
  throw new Error('expected an ExprError');
}

function compare(left: string, right: string, free = 'x', domainText = '') {
  const domain = parseDomain({ free, domain: domainText });
  const sample = samplePoints(domain, KEY);
  return compareAtPoints(
    sample.points,
    pointEvaluator(parseAgainst(left, domain), domain),
    pointEvaluator(parseAgainst(right, domain), domain),
  );
}

describe('domains', () => {
  it('gives letters without a range the default one', () => {
    const d = parseDomain({ free: ' x, ,y ', domain: 'x in 0..5; y > x' });
    expect(d.free).toEqual(['x', 'y']);
    expect([...d.ranges]).toEqual([
      ['x', [0, 5]],
      ['y', [-10, 10]],
    ]);
    expect([...d.defaulted]).toEqual(['y']);
    expect(d.conditions).toHaveLength(1);
  });

  it('reads the vars of a drawn variant and their log base', () => {
    const variant = drawVariant(parseVars('a = 2; b = 5', { logBase: 10 }), {
      bookId: 'b',
      exerciseId: 'e',
      variant: 0,
    });
    const d = parseDomain({ scope: variant, free: ['x'], domain: 'x in a..b' });
    expect(d.ranges.get('x')).toEqual([2, 5]);
    expect(d.env.logBase).toBe(10);
    expect(scopeEnv(undefined, 10).logBase).toBe(10);
    expect(scopeEnv(makeEnv({ vars: { a: 1 } })).vars.get('a')).toEqual(num(1));
  });

  it.each([
    ['x, x', '', 'free: "x" is listed twice', undefined],
    ['a', '', 'free: "a" is also one of the exercise\'s vars', undefined],
    ['2x', '', 'free variable "2x" is not a valid name', undefined],
    ['x', 'x in 0..5; x in 1..2', 'domain: "x" has two ranges', { start: 11, end: 20 }],
    ['x', 'x in 5..0', 'domain: the range 5..0 of "x" is empty', { start: 0, end: 9 }],
    ['x, y', 'x in 0..y', 'domain: the range of "x" cannot depend on the free variable "y"', { start: 0, end: 9 }],
    ['x', 'x + 1', 'domain: "x + 1" is not a condition', { start: 0, end: 5 }],
    ['x', 'x > 0 and x', 'domain: "x" is not a condition', { start: 10, end: 11 }],
    [
      'x',
      'x in 0..1 m',
      'domain: a range bound must be a plain number, found a number with units',
      { start: 0, end: 11 },
    ],
    ['x', 'x in 0..sqrt(-1)', 'domain: the range bound "sqrt(-1)" has no real value', { start: 0, end: 16 }],
    ['x', 'x > 0;  x > zz', 'domain: unknown name "zz"', { start: 12, end: 14 }],
  ])('free %s with domain %j fails', (free, domainText, message, span) => {
    const e = thrown(() => parseDomain({ scope: makeEnv({ vars: { a: 1 } }), free, domain: domainText }));
    expect([e.code, e.message, e.span]).toEqual(['syntax', message, span]);
  });

  it('draws letters that bound a sum as whole numbers', () => {
    const tree = parseExpression('sum(k, k, 1..n)', { mode: 'author', names: ['n'] });
    const d = wholeNumberLetters(parseDomain({ free: 'n' }), [tree]);
    expect([[...d.whole], d.ranges.get('n')]).toEqual([['n'], [1, 20]]);
    const points = samplePoints(d, KEY).points;
    expect(points).toHaveLength(20);
    for (const p of points) expect(Number.isInteger(p.n) && p.n >= 1 && p.n <= 20).toBe(true);
    expect(thrown(() => wholeNumberLetters(parseDomain({ free: 'n', domain: 'n in 1..5' }), [tree])).message).toBe(
      'domain: "n" bounds a range in a sum, mean or count, so it is drawn as a whole number, but its range 1..5 holds only 5 whole numbers',
    );
    expect(
      thrown(() => wholeNumberLetters(parseDomain({ free: 'n', domain: 'n in 0.5..1.5' }), [tree])).message,
    ).toMatch(/holds only 1 whole number$/);
    const randvec = parseExpression('randvec(2, 1..n)', { mode: 'author', names: ['n'] });
    expect([...wholeNumberLetters(parseDomain({ free: 'n' }), [randvec]).whole]).toEqual([]);
  });
});

describe('sample points', () => {
  it('are the same on every run, drawn from the stream of the answer part', () => {
    const d = parseDomain({ free: 'x, y' });
    const a = samplePoints(d, KEY);
    expect(samplePoints(parseDomain({ free: 'x, y' }), KEY)).toEqual(a);
    const rng = forSeed('book', 'ex', 0, 'equiv:p1');
    expect(a.points[0]).toEqual({ x: rng.uniform(-10, 10), y: rng.uniform(-10, 10) });
    expect(a.points[0].x).toBe(forSeed('book', 'ex', 0, 'equiv:p1').uniform(-10, 10));
    expect([a.points.length, a.draws]).toEqual([20, 20]);
    expect(samplePoints(d, { ...KEY, partId: 'p2' }).points[0]).not.toEqual(a.points[0]);
    expect(Object.isFrozen(a.points[0])).toBe(true);
  });

  it('keep only the points where the conditions hold', () => {
    const positive = samplePoints(parseDomain({ free: 'x', domain: 'x > 0' }), KEY);
    expect(positive.points).toHaveLength(20);
    expect(positive.points.every((p) => p.x > 0)).toBe(true);
    expect(positive.draws).toBeGreaterThan(20);
    const few = samplePoints(parseDomain({ free: 'x', domain: 'x in 0..1; x < 0.001' }), KEY);
    expect(few.draws).toBe(1000);
    expect(few.points.length).toBeLessThan(20);
    expect(few.points.every((p) => p.x >= 0 && p.x < 0.001)).toBe(true);
    expect(thrown(() => samplePoints(parseDomain({ free: 'x', domain: 'x > 0 or x' }), KEY)).message).toMatch(
      /^domain: /,
    );
  });
});

describe('comparing formulas', () => {
  it.each([
    ['2*x + 1', '1 + x*2', 'agree'],
    ['1/x + 1e-15', '1/x', 'agree'],
    ['x + 1e-6', 'x', 'disagree'],
    ['(x + 1)^2', 'x^2 + 2*x + 1', 'agree'],
    ['sin(x)^2 + cos(x)^2', '1', 'agree'],
    ['x', 'x + 1', 'disagree'],
  ])('%s against %s: %s', (left, right, status) => {
    expect(compare(left, right).status).toBe(status);
  });

  it('fails sampling when the reference has too few values, and agrees otherwise', () => {
    const half = compare('sqrt(x)', 'sqrt(x)');
    const defined = samplePoints(parseDomain({ free: 'x' }), KEY).points.filter((p) => p.x >= 0).length;
    expect(half).toEqual(
      defined >= 10
        ? { status: 'agree', valid: defined }
        : { status: 'sampling-failed', valid: defined, leftDefined: defined, rightDefined: defined },
    );
    expect(compare('1', 'sqrt(-1 - x^2)')).toEqual({
      status: 'sampling-failed',
      valid: 0,
      leftDefined: 20,
      rightDefined: 0,
    });
  });

  it('reports a point where the formula has no value but the reference has one', () => {
    const r = compare('sqrt(x) + 1', 'abs(x)^0.5 + 1');
    expect(r.status).toBe('disagree');
    if (r.status === 'disagree') {
      expect(r.left).toBeUndefined();
      expect(r.point.x).toBeLessThan(0);
      expect(r.leftUndefined).toBeGreaterThan(0);
      expect(r.valid).toBe(20);
    }
  });

  it('ends at the first error with its side', () => {
    const domain = parseDomain({ free: 'x' });
    const bad = pointEvaluator(parseAgainst('x + (1, 2)', domain), domain);
    const good = pointEvaluator(parseAgainst('x', domain), domain);
    const points = samplePoints(domain, KEY).points;
    expect(compareAtPoints(points, bad, good)).toMatchObject({ status: 'error', side: 'left', index: 0 });
    expect(compareAtPoints(points, good, bad)).toMatchObject({ status: 'error', side: 'right', index: 0 });
  });

  it('evaluates a learner answer in its free-variable form', () => {
    const form = freeForm({ free: 'x' });
    const domain = parseDomain({ free: 'x' });
    const learner = parseExpression('2x', form.parseOptions());
    const points: Point[] = samplePoints(domain, KEY).points.slice();
    expect(
      compareAtPoints(points, answerEvaluator(learner, form), pointEvaluator(parseAgainst('2*x', domain), domain))
        .status,
    ).toBe('agree');
  });

  it('refuses seeded functions and unknown letters in formulas', () => {
    const domain = parseDomain({ free: 'x' });
    expect(() => parseAgainst('randint(1, 2) * x', domain)).toThrow(ExprError);
    expect(() => parseAgainst('y', domain)).toThrow('unknown name "y"');
  });
});

describe('closeness', () => {
  it('compares numbers by scale and size', () => {
    expect(closeNumbers(1e-13, 0)).toBe(true);
    expect(closeNumbers(1e-11, 0)).toBe(false);
    expect(closeNumbers(1e-11, 0, 100)).toBe(true);
    expect(closeNumbers(1e6, 1e6 + 1e-4)).toBe(true);
    expect(closeNumbers(1, 1 + 1e-8)).toBe(false);
  });

  it.each([
    [num(90), quantityOf(90, 'rad'), true],
    [quantityOf(1, 'km'), quantityOf(1000, 'm'), true],
    [quantityOf(1, 'km'), num(1000), false],
    [quantityOf(1, 's'), quantityOf(1, 'm'), false],
    [vec([1, 2]), vec([1, 2 + 1e-12]), true],
    [vec([1, 2]), vec([1, 2, 3]), false],
    [mat([[1, 2]]), mat([[1], [2]]), false],
    [mat([[1, 2]]), mat([[1, 2]]), true],
    [bool(true), bool(true), true],
    [str('a'), str('b'), false],
    [makeList([num(1), num(2)]), makeList([num(1), num(2)]), true],
    [num(1), vec([1]), false],
  ])('%j ~ %j is %s', (a, b, close) => {
    expect(valuesClose(a, b)).toBe(close);
  });

  it('measures values', () => {
    expect(largestMagnitude(quantityOf(2, 'km'))).toBe(2000);
    expect(
      largestMagnitude(
        mat([
          [1, -7],
          [3, 4],
        ]),
      ),
    ).toBe(7);
    expect(largestMagnitude(makeList([num(-3), num(2)]))).toBe(3);
    expect(largestMagnitude(str('abc'))).toBe(0);
  });
});
