import { describe, expect, it } from 'vitest';
import { ExprError, ExprUndefined } from './errors';
import {
  LEARNER_ALLOWANCE,
  allowList,
  analyse,
  check,
  diagnose,
  drawEnv,
  evaluate,
  evaluateText,
  freeForm,
  implicitProductNotes,
  makeEnv,
  quantityOf,
  toSIValue,
  tryEvaluate,
  withVars,
  type Env,
} from './evaluate';
import { parseExpression } from './parser';
import { forSeed } from './rng';
import { num, str, valueWords, type Value } from './values';

const env0 = makeEnv({ vars: { x: 1, y: -1, n: 3, xs: { kind: 'list', items: [num(1), num(2), num(3)] } } });

function run(text: string, env: Env = env0, logic = true): Value {
  const node = parseExpression(text, { mode: 'author', names: env.names, logic });
  check(node, env);
  return evaluate(node, env);
}
const words = (text: string, env?: Env) => valueWords(run(text, env));

function error(text: string, env: Env = env0): ExprError {
  try {
    run(text, env);
  } catch (e) {
    if (e instanceof ExprError) return e;
    throw e;
  }
  throw new Error(`expected an error from ${text}`);
}
function undef(text: string, env: Env = env0): ExprUndefined {
  try {
    run(text, env);
  } catch (e) {
    if (e instanceof ExprUndefined) return e;
    throw e;
  }
  throw new Error(`expected no value from ${text}`);
}

describe('value kinds and arithmetic', () => {
  it.each([
    ['1 + 2 * 3', '7'],
    ['2^10', '1024'],
    ['-2^2', '-4'],
    ['2^-1', '0.5'],
    ['7 / 2', '3.5'],
    ['(1, 2) + (3, 4)', '(4, 6)'],
    ['2 * (1, 2)', '(2, 4)'],
    ['(1, 2) / 2', '(0.5, 1)'],
    ['[[1, 2], [3, 4]] * (1, 1)', '(3, 7)'],
    ['(1, 1) * [[1, 2], [3, 4]]', '(4, 6)'],
    ['[[1, 2], [3, 4]] * [[0, 1], [1, 0]]', '[[2, 1], [4, 3]]'],
    ['[[1, 1], [0, 1]]^3', '[[1, 3], [0, 1]]'],
    ['[[2, 0], [0, 4]]^-1', '[[0.5, 0], [0, 0.25]]'],
    ['[[5, 1], [2, 3]]^0', '[[1, 0], [0, 1]]'],
    ['-[[1, 2], [3, 4]]', '[[-1, -2], [-3, -4]]'],
    ['"AB" + "C"', '"ABC"'],
    ['+"a"', '"a"'],
    ['xs[2]', '2'],
    ['(5, 6, 7)[3]', '7'],
    ['[[1, 2], [3, 4]][2]', '(3, 4)'],
    ['"héllo"[2]', '"é"'],
    ['1 km / 1 m', '1000'],
    ['2 m * 3 cm', '0.06 m^2'],
    ['5 degC * 2', '556.3 K'],
    ['30 degC - 20 degC', '10 K'],
    ['20 degC + 5 K', '25 degC'],
    ['5 K + 20 degC', '298.15 K'],
    ['1 m + 1 cm', '1.01 m'],
    ['(2 m)^2', '4 m^2'],
    ['sqrt(4 m^2)', '2 m'],
    ['3 m in cm', '300 cm'],
    ['1 mi in km', '1.609344 km'],
    ['60 km/h in m/s', '16.666666666666668 m/s'],
    ['(2 + 3) m', '5 m'],
    ['R', '8.31446261815324 J/(mol K)'],
    ['c in km/s', '299792.458 km/s'],
  ])('%s is %s', (text, expected) => {
    expect(words(text)).toBe(expected);
  });

  it('5 degC times 2 is in kelvin; 90 deg + 1 reads 1 as radians', () => {
    const v = run('90 deg + 1');
    expect(v.kind).toBe('quantity');
    expect(v.kind === 'quantity' && v.value).toBeCloseTo(147.2958, 4);
    expect(v.kind === 'quantity' && v.unit.toString()).toBe('deg');
    expect(run('90 deg in rad')).toMatchObject({ value: Math.PI / 2 });
    const f = run('20 degC in degF');
    expect(f.kind === 'quantity' && f.unit.toString()).toBe('degF');
    expect(f.kind === 'quantity' && f.value).toBeCloseTo(68, 12);
  });

  it.each([
    ['1/0', 'division by zero', 'input.reason.divisionByZero'],
    ['0^-1', 'division by zero', 'input.reason.divisionByZero'],
    ['(-8)^(1/3)', 'a negative number to a fractional power is not a real number', 'input.reason.fractionalPower'],
    ['10^400', 'the result is not a finite real number', 'input.reason.notFinite'],
    ['xs[4]', 'index 4 is outside 1..3', 'input.reason.indexOutside'],
    [
      '[[1, 2], [2, 4]]^-1',
      'the matrix is singular (its determinant is 0), so it has no negative powers',
      'input.reason.singularPower',
    ],
    ['(1, 2) / 0', 'division by zero', 'input.reason.divisionByZero'],
  ])('%s has no value', (text, reason, key) => {
    const u = undef(text);
    expect(u.reason).toBe(reason);
    expect(u.learner?.key).toBe(key);
    expect(u.span).toBeDefined();
  });

  it.each([
    [
      '2 m + 3',
      'wrong-units',
      'cannot add 2 m and 3: 2 m has units and 3 has none',
      'give 3 a unit, e.g. 3 m',
      'input.unitsMissing',
    ],
    [
      '2 m - 3 s',
      'wrong-units',
      'cannot subtract 2 m and 3 s: they measure different things (m vs s)',
      undefined,
      'input.unitsDiffer',
    ],
    [
      '2 m < 3',
      'wrong-units',
      'cannot compare 2 m and 3: 2 m has units and 3 has none',
      'give 3 a unit, e.g. 3 m',
      'input.unitsMissing',
    ],
    [
      '(1, 2) + (1, 2, 3)',
      'type',
      'cannot add vectors of different lengths ((1, 2) and (1, 2, 3))',
      undefined,
      'input.type.lengths',
    ],
    ['[[1]] + [[1, 2]]', 'type', 'cannot add matrices of different sizes', undefined, 'input.type.sizes'],
    [
      '(1, 2) + 1',
      'type',
      'cannot add a vector and a number',
      'add or subtract vectors of the same length, component by component',
      'input.type.mismatch',
    ],
    [
      'xs + 1',
      'type',
      'cannot add a list and a number',
      'a list has no arithmetic: use sum(xs), or sum(x - m, x, xs) for a term per item',
      'input.type.mismatch',
    ],
    [
      '"a" + 1',
      'type',
      'cannot add text and a number',
      'text joins only with text, as in "AB" + "C"',
      'input.type.mismatch',
    ],
    [
      '"a" - "b"',
      'type',
      'cannot subtract text and text',
      'text joins only with text, as in "AB" + "C"',
      'input.type.mismatch',
    ],
    [
      '(1, 2) * (3, 4)',
      'type',
      'cannot multiply two vectors with *',
      'use dot(a, b) for the dot product or cross(a, b) for the cross product',
      'input.type.vectorTimesVector',
    ],
    [
      '[[1, 2]] * (1, 2, 3)',
      'type',
      'cannot multiply a matrix with 2 columns by a vector of length 3',
      undefined,
      'input.type.mulMatrixVector',
    ],
    [
      '(1, 2, 3) * [[1, 2]]',
      'type',
      'cannot multiply a vector of length 3 by a matrix with 1 rows',
      undefined,
      'input.type.mulVectorMatrix',
    ],
    [
      '[[1, 2]] * [[1, 2]]',
      'type',
      'cannot multiply a matrix with 2 columns by one with 1 rows',
      undefined,
      'input.type.mulMatrices',
    ],
    [
      '2 m * (1, 2)',
      'type',
      'vectors and matrices with units are not supported',
      'use plain numbers for vector and matrix components',
      'input.type.componentUnits',
    ],
    ['"a" * 2', 'type', 'cannot multiply text and a number', undefined, 'input.type.mismatch'],
    ['1 / (1, 2)', 'type', 'cannot divide by a vector', undefined, 'input.type.divideBy'],
    ['1 / [[1]]', 'type', 'cannot divide by a matrix', 'multiply by inv(M) instead', 'input.type.divideBy'],
    [
      '(1, 2) / 2 m',
      'type',
      'vectors and matrices with units are not supported',
      undefined,
      'input.type.componentUnits',
    ],
    ['"a" / 2', 'type', 'cannot divide text by a number', undefined, 'input.type.mismatch'],
    ['2^(1 m)', 'wrong-units', 'a power must be a plain number, but 1 m has units', undefined, 'input.units.power'],
    ['2^"a"', 'type', 'a power must be a number, found text', undefined, 'input.type.powerNotNumber'],
    ['(1, 2)^2', 'type', 'a vector cannot be raised to a power', 'use dot(v, v) or norm(v)^2', 'input.type.noPower'],
    [
      '[[1, 2]]^2',
      'type',
      'only a square matrix can be raised to a power, found 1×2',
      undefined,
      'input.type.squarePower',
    ],
    [
      '[[1]]^0.5',
      'type',
      'a matrix power must be a whole number, found 0.5',
      'write A^2, A^-1 or A^0',
      'input.type.matrixPowerWhole',
    ],
    ['"a"^2', 'type', 'text cannot be raised to a power', undefined, 'input.type.noPower'],
    ['-(1 > 0)', 'type', 'cannot negate true or false', 'use not', 'input.type.negate'],
    ['-"a"', 'type', 'cannot negate text', undefined, 'input.type.negate'],
    ['-xs', 'type', 'cannot negate a list', 'write sum(-x, x, xs) for a term per item', 'input.type.negate'],
    ['+(1 > 0)', 'type', 'unary + needs a number', undefined, 'input.type.unaryPlus'],
    [
      '(1, 2) == (1, 2, 3)',
      'type',
      'cannot compare vectors of different lengths ((1, 2) and (1, 2, 3))',
      undefined,
      'input.type.lengths',
    ],
    ['[[1]] == [[1, 2]]', 'type', 'cannot compare matrices of different sizes', undefined, 'input.type.sizes'],
    [
      '(1, 2) < (3, 4)',
      'type',
      'cannot compare a vector and a vector with <',
      'compare lengths with norm(v), or components one by one',
      'input.type.mismatch',
    ],
    ['"a" < "b"', 'type', 'cannot compare text and text with <', undefined, 'input.type.mismatch'],
    [
      '(1, 2 m)',
      'type',
      'vector and matrix components must be plain numbers, without units',
      undefined,
      'input.type.componentUnits',
    ],
    [
      '(1, "a")',
      'type',
      'vector and matrix components must be numbers, found text',
      undefined,
      'input.type.componentKind',
    ],
    [
      '(1, 2) in m',
      'type',
      'only numbers with units can be converted with "in", found a vector',
      undefined,
      'input.convertKind',
    ],
    [
      'xs[1.5]',
      'type',
      'an index must be a whole number, found 1.5',
      'write e.g. xs[1] for the first item',
      'input.indexWhole',
    ],
    [
      '(1 > 0)[1]',
      'type',
      'cannot index true or false',
      'index a list, a vector, a matrix or text, as in xs[1]',
      'input.cannotIndex',
    ],
    [
      '1 and x > 0',
      'type',
      'and needs true or false on both sides, found a number',
      'use a comparison such as x > 0',
      undefined,
    ],
  ])('%s fails', (text, code, message, fix, key) => {
    const e = error(text);
    expect(e.code).toBe(code);
    expect(e.message).toBe(message);
    if (fix !== undefined) expect(e.fix).toBe(fix);
    expect(e.learner?.key).toBe(key);
    expect(e.span).toBeDefined();
  });

  it('a unit follows only a plain number', () => {
    const node = parseExpression('(2 + 3) m');
    if (node.type !== 'with-unit') throw new Error('not a with-unit node');
    const bad = { ...node, arg: parseExpression('2 s') };
    expect(() => evaluate(bad, env0)).toThrow('a unit can follow only a plain number, found a number with units');
  });

  it('spans point at the failing node', () => {
    const e = error('1 + (2 m + 3)');
    expect(e.span).toEqual({ start: 4, end: 13 });
    const c = error('(1, 2 m)');
    expect(c.span).toEqual({ start: 4, end: 7 });
  });
});

describe('comparisons and conditions', () => {
  it.each([
    ['1 < 2 < 3', 'true'],
    ['1 < 3 < 2', 'false'],
    ['1 m == 100 cm', 'true'],
    ['0.1 + 0.2 == 0.3', 'false'],
    ['(1, 2) == (1, 2)', 'true'],
    ['(1, 2) != (1, 3)', 'true'],
    ['[[1, 2]] == [[1, 2]]', 'true'],
    ['"a" == "a"', 'true'],
    ['(1 > 0) == (2 > 1)', 'true'],
    ['list(1, 2) == list(1, 2)', 'true'],
    ['list("a", "b") != list("a", "c")', 'true'],
    ['x in 0..5', 'true'],
    ['x in 2..5', 'false'],
    ['not x > 0', 'false'],
    ['x > 0 or 1/0 > 0', 'true'],
    ['y > 0 and 1/0 > 0', 'false'],
    ['if(x > 0, 1, 1/0)', '1'],
    ['if(x < 0, 1/0, 2)', '2'],
    ['90 deg > 1', 'true'],
  ])('%s is %s', (text, expected) => {
    expect(words(text)).toBe(expected);
  });

  it('if needs a condition first', () => {
    const e = error('if(1, 2, 3)');
    expect(e.message).toBe('if needs a condition first, found a number');
    expect(e.span).toEqual({ start: 3, end: 4 });
  });
});

describe('special forms and budgets', () => {
  it.each([
    ['sum(k^2, k, 1..3)', '14'],
    ['sum(k, k, 3..1)', '0'],
    ['count(k > 1, k, 1..3)', '2'],
    ['share(k > 1, k, 1..4)', '0.75'],
    ['sum(xs)', '6'],
    ['mean(xs)', '2'],
    ['count(xs)', '3'],
    ['count("héllo")', '5'],
    ['sum((1, 2, 3))', '6'],
    ['sum(v^2, v, xs)', '14'],
    ['sum(list("a", "b"))', '"ab"'],
    ['seq(k^2, k, 1..3)', 'list(1, 4, 9)'],
    ['seq(upper(c), c, "ab")', 'list("A", "B")'],
    ['mean(k, k, 1..4)', '2.5'],
    ['sum(sum(i * j, j, 1..2), i, 1..2)', '9'],
    ['sum(k * 1 m, k, 1..2)', '3 m'],
    ['sum(k, k, 1..10000)', '50005000'],
  ])('%s is %s', (text, expected) => {
    expect(words(text)).toBe(expected);
  });

  it.each([
    ['mean(k, k, 3..1)', 'the mean of no terms has no value', 'input.reason.meanEmpty'],
    ['share(k > 0, k, 3..1)', 'the share of no items has no value', 'input.reason.shareEmpty'],
    ['seq(k, k, 3..1)', 'seq over no items has no value', 'input.reason.seqEmpty'],
  ])('%s has no value', (text, reason, key) => {
    const u = undef(text);
    expect(u.reason).toBe(reason);
    expect(u.learner?.key).toBe(key);
  });

  it.each([
    [
      'sum(k, k, 1..10001)',
      'sum runs over 10001 terms; at most 10000 are allowed',
      'use a closed form, or a shorter range',
    ],
    [
      'sum(sum(1, j, 1..1000), i, 1..1001)',
      'the sums run over more than 1000000 terms in all',
      'use fewer or shorter nested sums',
    ],
    [
      'sum(k, k, 1..1.5)',
      'sum: the upper bound of the range must be a whole number, found 1.5',
      'write whole-number bounds without units, as in 1..n; round(x) makes one',
    ],
    ['sum(k, k, 1 m..2)', 'sum: the lower bound of the range must be a whole number, found 1 m', undefined],
    ['mean(list("a"))', 'mean needs numbers, found text', undefined],
    [
      'mean("ab")',
      'mean needs a list or a vector, found text',
      'count characters with count(s), or write mean(term, c, s)',
    ],
    [
      'sum(k > 0, k, 1..2)',
      'sum needs numbers, found true or false',
      'count where a condition holds with count(cond, k, 1..n)',
    ],
    [
      'count(k, k, 1..2)',
      'count needs a condition as its term, found a number',
      'count where a condition holds, as in count(x[i] > 0, i, 1..n); add values with sum',
    ],
    ['seq(k > 0, k, 1..2)', 'seq builds a list of numbers or texts, found true or false', undefined],
    [
      'sum(1 > 0)',
      'sum(xs): sum runs over a list, a vector or text, found true or false',
      'write sum(term, k, 1..n) to run over an index',
    ],
    ['sum(k, k, 1 > 0)', 'sum(term, x, xs): sum runs over a list, a vector or text, found true or false', undefined],
    [
      'sum(k, k, 1..2, 3)',
      'sum takes 1 argument (a list or a vector) or 3 (a term, an index name and a range or list), found 4',
      'write the range as lo..hi, as in sum(k^2, k, 1..n)',
    ],
    [
      'sum(xs, 2)',
      'sum takes 1 argument (a list or a vector) or 3 (a term, an index name and a range or list), found 2',
      'write sum(xs) or sum(k^2, k, 1..n)',
    ],
    [
      'sum(x, x, 1..2)',
      'the index "x" of sum is already a variable here',
      'choose another index name, as in sum(term, j, ...)',
    ],
    ['sum(sum(k, k, 1..2), k, 1..2)', 'the index "k" of sum is already a variable here', undefined],
    ['sum(sin, sin, 1..2)', 'the index "sin" of sum is the name of a function', undefined],
    ['iterates(x)', 'iterates(x) has no steps to collect here', undefined],
    ['iterates(1)', 'iterates takes the name of a model item', undefined],
    [
      'randint(1, 6)',
      "randint draws random values and can be used only in an exercise's :vars: or an explore's :model: and :step:",
      undefined,
    ],
  ])('%s fails', (text, message, fix) => {
    const e = error(text);
    expect(e.message).toBe(message);
    if (fix !== undefined) expect(e.fix).toBe(fix);
  });

  it('the step budget holds exactly 1000000 terms', () => {
    // 1000 outer terms and 1000 × 999 inner terms make exactly 1000000 steps.
    expect(words('sum(sum(1, j, 1..999), i, 1..1000)')).toBe('999000');
    expect(error('sum(sum(1, j, 1..1000), i, 1..1000)').message).toBe(
      'the sums run over more than 1000000 terms in all',
    );
  });

  it('the index is restored after a failing term', () => {
    const env = makeEnv({ vars: { a: 5 } });
    const node = parseExpression('sum(1/(k - 2), k, 1..3) + k', { names: ['a', 'k'] });
    expect(tryEvaluate(node, withVars(env, { k: 7 }))).toMatchObject({
      status: 'undefined',
      reason: 'division by zero',
    });
  });

  it('seeded draws need a stream and repeat for the same one', () => {
    const env = makeEnv({ rng: forSeed('b', 'e', 1, 'vars') });
    const again = makeEnv({ rng: forSeed('b', 'e', 1, 'vars') });
    const text = 'randvec(3, -5..5)';
    const a = evaluate(parseExpression(text), env);
    expect(evaluate(parseExpression(text), again)).toEqual(a);
    expect(a.kind === 'vector' && a.items.some((x) => x !== 0)).toBe(true);
    expect(() => evaluate(parseExpression('randvec(1.5, 1..2)'), env)).toThrow(
      'randvec: the length must be a whole number, found 1.5',
    );
    expect(() => evaluate(parseExpression('randvec(2, 0..0)'), env)).toThrow(
      'randvec: the range 0..0 only contains the zero vector',
    );
    expect(() => evaluate(parseExpression('randint(3, 1)'), env)).toThrow(ExprError);
  });

  it('figure streams: draw again and back to the first press', () => {
    const base = makeEnv({ draws: { explore: 'ex', seed: 0 }, vars: { __draw_press: 0 } });
    const node = parseExpression('randint(1, 1000000)');
    const at = (press: number) => valueWords(evaluate(node, drawEnv(withVars(base, { __draw_press: press }), 'x')));
    const first = at(0);
    expect(at(1)).not.toBe(first);
    expect(at(2)).not.toBe(at(1));
    expect(at(0)).toBe(first);
    expect(drawEnv(makeEnv(), 'x').rng).toBeUndefined();
  });

  it('the seeded list step budget counts drawn items', () => {
    const env = makeEnv({ rng: forSeed('b', 'e', 1, 'vars') });
    expect(run('sum(randints(10000, 1, 6)) > 0', env)).toEqual({ kind: 'boolean', value: true });
    const e = error('sum(count(randints(10000, 1, 6)), k, 1..101)', env);
    expect(e.message).toBe('the draws and sums run over more than 1000000 values in all');
  });
});

describe('names', () => {
  const learner = makeEnv({ allowance: LEARNER_ALLOWANCE, vars: { x: 2 } });
  it.each([
    ['R', learner, 'the constant "R" cannot be used here', undefined, 'input.constantNotAllowed'],
    ['sin + 1', env0, '"sin" is a function: put its argument in parentheses', 'write sin(...)', 'input.functionParens'],
    [
      'm',
      env0,
      'unknown name "m". It is a unit, but units are read only directly after a number or after "in"',
      'write e.g. 1 m',
      'input.unitAsName',
    ],
    ['sinx', env0, 'unknown name "sinx"', 'to apply sin, write sin(x)', 'input.unknownName'],
    ['x2', env0, 'unknown name "x2"', 'write x^2 for a power or x*2 for a product', 'input.unknownName'],
    ['zz', env0, 'unknown name "zz"', undefined, 'input.unknownName'],
    ['foo(1)', env0, 'unknown function "foo"', undefined, 'input.unknownFunctionName'],
    [
      'parallelogram(1)',
      env0,
      '"parallelogram" is a view item: it can be drawn in a plane view\'s show list, not computed',
      undefined,
      undefined,
    ],
    [
      'log(x)',
      learner,
      'the function "log" cannot be used here',
      'use ln for the natural logarithm or log10 for base 10',
      'input.functionNotAllowedHere',
    ],
    ['atan2(1)', env0, 'atan2 takes 2 arguments, found 1', 'write atan2 with 2 arguments', 'input.arity.exactly'],
    ['sqrt(1, 2)', env0, 'sqrt takes 1 argument, found 2', 'write sqrt with 1 argument', 'input.arity.exactly'],
    [
      'gcd(1)',
      env0,
      'gcd takes at least 2 arguments, found 1',
      'write gcd with at least 2 arguments',
      'input.arity.atLeast',
    ],
    [
      'round(1, 2, 3)',
      env0,
      'round takes 1 or 2 arguments, found 3',
      'write round with 1 or 2 arguments',
      'input.arity.either',
    ],
    [
      'list()',
      env0,
      'list takes at least 1 argument, found 0',
      'a list needs at least one item: write list(1, 2, 3)',
      'input.arity.atLeast',
    ],
  ])('%s', (text, env, message, fix, key) => {
    let e: ExprError | undefined;
    try {
      const node = parseExpression(text, { names: [...env.names] });
      check(node, env);
      evaluate(node, env);
    } catch (err) {
      e = err as ExprError;
    }
    expect(e).toBeInstanceOf(ExprError);
    expect(e!.message).toBe(message);
    if (fix !== undefined) expect(e!.fix).toBe(fix);
    expect(e!.learner?.key).toBe(key);
  });

  it('a var named like a constant hides it, with one warning', () => {
    const env = makeEnv({ vars: { e: 2 } });
    const node = parseExpression('e + e', { names: ['e'] });
    expect(valueWords(evaluate(node, env))).toBe('4');
    const d = diagnose(node, env);
    expect(d).toEqual([
      expect.objectContaining({
        severity: 'warning',
        code: 'shadowed-constant',
        message: 'the variable "e" hides the constant e',
      }),
    ]);
  });

  it('bare log warns and follows the log base', () => {
    const env = makeEnv({ logBase: 10 });
    const node = parseExpression('log(100)');
    expect(diagnose(node, env)[0]).toMatchObject({
      code: 'bare-log',
      message: 'bare log is the base-10 logarithm in this book',
      fix: 'write log10(...) to be unambiguous',
    });
    expect(evaluate(node, env)).toEqual(num(2));
    expect(diagnose(node, makeEnv())[0].message).toBe('bare log is the natural logarithm in this book');
  });

  it('analyses names, bound indices, functions, units and draws', () => {
    const a = analyse(parseExpression('sum(k * x, k, 1..n) + 3 m + log(y) + randint(1, 2)'));
    expect([...a.names].sort()).toEqual(['n', 'x', 'y']);
    expect([...a.bound]).toEqual(['k']);
    expect([...a.functions].sort()).toEqual(['log', 'randint', 'sum']);
    expect([...a.units]).toEqual(['m']);
    expect(a.seeded).toBe(true);
    expect(a.bareLog).toBe(true);
  });

  it('notes implicit products after a division', () => {
    const notes = implicitProductNotes(parseExpression('1/2x', { mode: 'learner', names: ['x'] }));
    expect(notes).toEqual([
      {
        message: 'read as (1/2)·x; if you meant 1/(2x), write 1/(2*x)',
        span: { start: 0, end: 4 },
        learner: { key: 'input.note.implicitProduct', params: { num: '1', den: '2', rest: 'x' } },
      },
    ]);
    expect(implicitProductNotes(parseExpression('(1/2)x', { mode: 'learner', names: ['x'] }))).toEqual([]);
  });
});

describe('environments', () => {
  it.each(['1x', 'a-b', 'in', "x'", ''])('refuses the var name %j', (name) => {
    expect(() => makeEnv({ vars: { [name]: 1 } })).toThrow(`variable "${name}" is not a valid name`);
  });

  it('allows primed names only when asked', () => {
    expect(makeEnv({ vars: { "f'": 1 }, primes: true }).names.has("f'")).toBe(true);
  });

  it('allow lists extend the learner allowance', () => {
    const a = allowList(LEARNER_ALLOWANCE, 'norm, R ,');
    expect(a.functions.has('norm') && a.constants.has('R')).toBe(true);
    expect(() => allowList(LEARNER_ALLOWANCE, 'randint')).toThrow(
      'allow: "randint" is a seeded function and cannot be given to learners',
    );
    expect(() => allowList(LEARNER_ALLOWANCE, ['zz'])).toThrow(
      'allow: "zz" is not a function or constant of the expression language',
    );
  });

  it('free forms check their free names and values', () => {
    const f = freeForm({ free: 'x, t', allow: 'norm' });
    expect(f.parseOptions()).toMatchObject({ mode: 'learner', names: ['x', 't'] });
    const env = f.env({ x: 2, t: 3 });
    expect(evaluate(parseExpression('2xt', f.parseOptions()), env)).toEqual(num(12));
    expect(() => f.env({ x: 1 })).toThrow('no number given for the free variable "t"');
    expect(() => f.env({ x: 1, t: 2, q: 3 })).toThrow('"q" is not a free variable of this answer');
    expect(() => freeForm({ free: ['2a'] })).toThrow('free variable "2a" is not a valid name');
  });

  it('evaluateText checks names first', () => {
    expect(evaluateText(env0, 'x + n')).toEqual(num(4));
    expect(evaluateText({ env: env0 }, 'x * 2')).toEqual(num(2));
    expect(() => evaluateText(env0, 'zz + 1/0')).toThrow('unknown name "zz"');
  });

  it('tryEvaluate reports the three outcomes', () => {
    expect(tryEvaluate(parseExpression('1 + 1'), env0)).toEqual({ status: 'value', value: num(2) });
    expect(tryEvaluate(parseExpression('1/0'), env0)).toMatchObject({
      status: 'undefined',
      reason: 'division by zero',
      span: { start: 0, end: 3 },
    });
    expect(tryEvaluate(parseExpression('1 + "a"'), env0)).toMatchObject({ status: 'error' });
  });

  it('SI values and quantities', () => {
    expect(toSIValue(run('3 km'))).toBe(3000);
    expect(() => toSIValue(str('a'))).toThrow('expected a number or quantity, found text');
    expect(quantityOf(2, 'm/km')).toEqual(num(0.002));
    expect(valueWords(quantityOf(2, 'km'))).toBe('2 km');
  });
});
