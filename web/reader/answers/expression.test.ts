import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import { num } from '../expr';
import type { ContentNode } from '../package/content';
import { makeChecker, prepareVariant, checkSubmission, type CheckerContext, type WorkingChecker } from '.';
import type { SampledFormula } from './expression';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const answer = (fields: Partial<ContentNode> = {}, options: Record<string, string> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'f',
  answerType: 'expression',
  expect: '2*x',
  mistakes: [],
  options: { free: 'x', ...options },
  ...fields,
});

const checkerOf = (fields: Partial<ContentNode> = {}, options: Record<string, string> = {}, ctx = context) =>
  makeChecker(answer(fields, options), ctx);

const verdictOf = (fields: Partial<ContentNode>, options: Record<string, string>, input: string) => {
  const v = checkerOf(fields, options).check(input);
  return [v.status, v.code, v.message];
};

const SIGN = 'Check the sign of your expression.';
const WRONG = 'This expression is not equivalent to the answer yet. Check your working.';
const EVALUATED =
  'Right value, but this question asks for the calculation that gives it, written out, not the value itself.';
const STRUCTURE =
  'Right value, but write the calculation the way the question sets it up, without working any part of it out.';
const SPLIT = 'Right value, but this question asks for it split into separate terms, joined by + or −.';

describe('expression answers: equivalence at sample points', () => {
  it.each([
    ['2*x', {}, 'x+x', 'pass', undefined, undefined],
    ['2*x', {}, '2x', 'pass', undefined, undefined],
    ['2*x', {}, '-2x', 'fail', 'sign', SIGN],
    ['2*x', {}, '2*x+1', 'fail', 'wrong-value', WRONG],
    ['(x+1)^2', {}, 'x^2 + 2x + 1', 'pass', undefined, undefined],
    ['sin(x)^2 + cos(x)^2', {}, '1', 'pass', undefined, undefined],
    // a domain keeps the points where expect has a value
    ['sqrt(x-5)', { domain: 'x in 5..10' }, 'sqrt(x-5)', 'pass', undefined, undefined],
    ['abs(x)', { domain: 'x in 0..10' }, 'x', 'pass', undefined, undefined],
    ['abs(x)', {}, 'x', 'fail', 'wrong-value', WRONG],
    ['x*y', { free: 'x, y', domain: 'x > y' }, 'y*x', 'pass', undefined, undefined],
    // no free letters: a plain calculation
    ['2*(15+7)', { free: '' }, '44', 'pass', undefined, undefined],
    [
      '2*x',
      {},
      'sqrt(-x^2-1)',
      'fail',
      'wrong-value',
      'Your expression has no real value for most values of x. Look for square roots or logarithms of negative numbers, or division by zero.',
    ],
    [
      '2*x',
      {},
      'sqrt(x)',
      'fail',
      'wrong-value',
      'This expression is not equivalent to the answer: it has no real value for some values of x where the answer has one. Check square roots, logarithms and divisions.',
    ],
    [
      '2',
      { free: '' },
      '1/0',
      'fail',
      'wrong-value',
      'Your expression has no real value. Look for square roots or logarithms of negative numbers, or division by zero.',
    ],
  ])('expect %s %j, given %s', (expectText, options, input, status, code, message) => {
    expect(verdictOf({ expect: expectText }, options, input)).toEqual([status, code, message]);
  });

  it('shows the learner canonical text as observed and the author text as expected', () => {
    const v = checkerOf().check(' x+x ');
    expect([v.observed, v.expected]).toEqual(['x + x', '2*x']);
  });

  it('never says sign for an expect that is zero', () => {
    expect(verdictOf({ expect: 'x - x' }, {}, '1')).toEqual(['fail', 'wrong-value', WRONG]);
  });

  it('draws the same points for the same part and variant, so the same input gives the same verdict', () => {
    const a = checkerOf({ expect: 'abs(x)' }, { domain: 'x in -1..1' });
    const b = checkerOf({ expect: 'abs(x)' }, { domain: 'x in -1..1' });
    for (const input of ['x', '-x', 'abs(x)', 'x^2']) {
      expect(JSON.stringify(a.check(input))).toBe(JSON.stringify(b.check(input)));
    }
  });

  it('compares in the variant scope: the vars of expect and mistakes take their drawn values', () => {
    const scope = new Map([['a', num(3)]]);
    const checker = makeChecker(answer({ expect: 'a*x', mistakes: [{ code: 'forgot-a', value: 'x' }] }), {
      ...context,
      scope,
    });
    expect(checker.check('3x').status).toBe('pass');
    expect(checker.check('x').code).toBe('forgot-a');
    // a learner cannot use the var's name: it is not a letter of this answer
    expect(checker.check('a*x').code).toBe('unknown-variable');
    // in expect's structure a var stands for its value
    const sentence = makeChecker(answer({ expect: '2*(a + 7)' }, { free: '', form: 'same-structure' }), {
      ...context,
      scope,
    });
    expect([sentence.check('(7 + 3)*2').status, sentence.check('2*10').code]).toEqual(['pass', 'wrong-form']);
  });
});

describe('expression answers: up to a constant', () => {
  it.each([
    ['x^2/2', 'constant', 'x', 'x^2/2 + 7', 'pass'],
    ['x^2/2', 'constant', 'x', 'x^2/2', 'pass'],
    ['x^2/2', 'constant', 'x', 'x^2/2 + x', 'fail'],
    ['x^2/2', '', 'x', 'x^2/2 + 7', 'fail'],
    // anything that does not change with x, even a formula in y
    ['x^2*y/2', 'constant in x', 'x, y', 'x^2*y/2 + y^3', 'pass'],
    ['x^2*y/2', 'constant in x', 'x, y', 'x^2*y/2 + x', 'fail'],
    ['x^2*y/2', 'constant', 'x, y', 'x^2*y/2 + y^3', 'fail'],
  ])('expect %s up to %j over %s, given %s', (expectText, upTo, free, input, status) => {
    expect(checkerOf({ expect: expectText }, { free, 'up-to': upTo }).check(input).status).toBe(status);
  });

  it('gives sign for the negated antiderivative with any constant', () => {
    expect(checkerOf({ expect: 'x^2/2' }, { 'up-to': 'constant' }).check('-x^2/2 + 3').code).toBe('sign');
  });
});

describe('expression answers: form and require', () => {
  const calc = { expect: '2*(15+7)' };
  it.each([
    [calc, { free: '', form: 'same-structure' }, '44', 'fail', 'wrong-form', EVALUATED],
    [calc, { free: '', form: 'same-structure' }, '(7+15)*2', 'pass', undefined, undefined],
    [calc, { free: '', form: 'same-structure' }, '2*15 + 2*7', 'fail', 'wrong-form', STRUCTURE],
    [calc, { free: '', form: 'no-evaluation' }, '44', 'fail', 'wrong-form', EVALUATED],
    [calc, { free: '', form: 'no-evaluation' }, '2*15 + 2*7', 'pass', undefined, undefined],
    [calc, { free: '', form: 'same-structure' }, '45', 'fail', 'wrong-value', WRONG],
    [{ expect: 'x^2 + 2*x + 1' }, { form: 'split' }, '(x+1)^2', 'fail', 'wrong-form', SPLIT],
    [{ expect: 'x^2 + 2*x + 1' }, { form: 'split' }, '1 + x^2 + 2x', 'pass', undefined, undefined],
    [{ expect: '2*x' }, { form: 'same-structure' }, '-(-(2*x))', 'pass', undefined, undefined],
    [{ expect: '2*x - (-3)' }, { form: 'same-structure' }, '3 + x*2', 'pass', undefined, undefined],
    [{ expect: 'x/(1/2)' }, { form: 'same-structure' }, 'x/0.5', 'fail', 'wrong-form', STRUCTURE],
  ])('%j %j, given %s', (fields, options, input, status, code, message) => {
    expect(verdictOf(fields, options, input)).toEqual([status, code, message]);
  });

  it.each([
    ['sqrt(x^2)', { require: 'sqrt' }, 'abs(x)', 'This question asks you to write it with sqrt(...).'],
    [
      'sqrt(x^2) + exp(0)',
      { require: 'sqrt, exp' },
      'abs(x) + 1',
      'This question asks you to write it with sqrt(...) and exp(...).',
    ],
    ['x + C', { free: 'x, C', require: 'C' }, 'x', 'This question asks for a formula that has C in it.'],
    [
      'sum(k, k, 1..n)',
      { free: 'n', require: 'sum' },
      'n*(n+1)/2',
      'This question asks for the sum written out with sum(term, k, lo..hi), not its value.',
    ],
  ])('expect %s with %j: %s gives wrong-form', (expectText, options, input, message) => {
    expect(verdictOf({ expect: expectText }, options, input)).toEqual(['fail', 'wrong-form', message]);
  });

  it('lets a learner use a required function beyond the default allowance, and passes when it is used', () => {
    const checker = checkerOf({ expect: 'sum(k, k, 1..n)' }, { free: 'n', require: 'sum' });
    expect(checker.check('sum(k, k, 1..n)').status).toBe('pass');
    expect(checker.check('sum(j, j, 1..n)').status).toBe('pass');
  });
});

describe('expression answers: declared mistakes', () => {
  it('reports the first declared mistake the formula agrees with', () => {
    const fields = {
      mistakes: [
        { code: 'halved', value: 'x' },
        { code: 'again', value: 'x' },
        { code: 'negated', value: '-2*x' },
      ],
    };
    expect(checkerOf(fields).check('x').code).toBe('halved');
    // a declared mistake goes ahead of the built-in sign
    expect(checkerOf(fields).check('-2*x').code).toBe('negated');
  });

  it('under a form, takes a mistake of expect value only when written in its structure', () => {
    const fields = { expect: '2*(15+7)', mistakes: [{ code: 'worked-out', value: '2*15 + 2*7' }] };
    const options = { free: '', form: 'same-structure' };
    expect(verdictOf(fields, options, '2*15 + 2*7')).toEqual(['fail', 'worked-out', undefined]);
    expect(verdictOf(fields, options, '30 + 14')).toEqual(['fail', 'wrong-form', STRUCTURE]);
  });
});

describe('expression answers: what cannot be read', () => {
  it.each([
    ['2*x', {}, 'x2', 'unknown-variable', '"x2" is not a name here. Write x^2 for a power or x*2 for a product.'],
    ['2*x', {}, 'y', 'unknown-variable', '"y" cannot be used in this answer. The only variable here is x.'],
    ['2*x', {}, '(x, 1)', 'syntax', 'Your answer is a vector with 2 components, but this answer is a number.'],
    [
      '(x, 2*x)',
      {},
      'x',
      'syntax',
      'Your answer is a number, but this answer is a vector with 2 components. Write it as (…, …).',
    ],
    [
      '2*x',
      {},
      'x + 1 m',
      'wrong-units',
      'Your expression mixes values with different units, or with and without units. Check the units.',
    ],
    [
      '2*x',
      {},
      'x*(1 m + 2)',
      'wrong-units',
      '"(1 m + 2)" mixes values with different units, or with and without units. Check the units.',
    ],
    [
      '2*x',
      {},
      'x + (1, 2)',
      'syntax',
      'Your expression combines values that do not fit together, such as a vector and a number.',
    ],
  ])('expect %s %j, given %s', (expectText, options, input, code, message) => {
    expect(verdictOf({ expect: expectText }, options, input)).toEqual(['fail', code, message]);
  });

  it('words a range bound that is not whole at a sample point', () => {
    const checker = makeChecker(answer({ expect: 'x*(x+1)/2', allow: ['sum'] }), context);
    expect([checker.check('sum(k, k, 1..x)').code, checker.check('sum(k, k, 1..x)').message]).toEqual([
      'syntax',
      'The bounds of a sum, mean or count must be whole numbers, as in sum(k, k, 1..n). Check the range.',
    ]);
  });

  it('previews the TeX of what it reads, and the problem of what it cannot', () => {
    const checker = checkerOf();
    expect(checker.preview('x^2/2')).toEqual({ tex: '\\frac{x^{2}}{2}', notes: [] });
    expect(checker.preview('  ')).toEqual({ notes: [] });
    expect(checker.preview('y')?.problem?.code).toBe('unknown-variable');
    expect(checker.preview('1/2x')?.notes.length).toBe(1);
  });
});

describe('expression answers: the author side', () => {
  it.each([
    [{ tolerance: '0.1' }, {}, 'tolerance: does not apply to expression answers'],
    [{ units: 'm' }, {}, 'units: does not apply to expression answers'],
    [{}, { symbolic: 'true' }, 'symbolic: symbolic checks need python-sci'],
    [{}, { form: 'nice' }, 'form: "nice" is not same-structure, no-evaluation or split'],
    [{}, { 'up-to': 'const' }, 'up-to: "const" is neither constant nor constant in <letter>'],
    [{}, { 'up-to': 'constant in y' }, 'up-to: constant in y, but y is not a letter of free'],
    [{}, { require: 'q' }, 'require: "q" is neither a function of the expression language nor a letter of free'],
    [{}, { require: 'sqrt' }, 'require: expect does not use sqrt, so it would fail its own check'],
    [{}, { form: 'split' }, 'form: split asks for a sum of terms'],
    [{ expect: '5' }, { free: '', form: 'no-evaluation' }, 'form: no-evaluation refuses a lone number'],
    [
      { expect: '(x, 1)' },
      { 'up-to': 'constant' },
      'up-to: constant applies to a formula whose value is a plain number',
    ],
    [{ expect: 'x +' }, {}, 'expect: the expression ends too early'],
    [{}, { domain: 'x in 3..1' }, 'free/domain: domain: the range 3..1 of "x" is empty'],
    [{}, { free: 'x, x' }, 'free: free: "x" is listed twice'],
    [{ mistakes: [{ code: 'm', value: 'y' }] }, {}, 'mistakes: m: unknown name "y"'],
  ])('%j %j is refused: %s', (fields, options, message) => {
    const checker = checkerOf(fields, options);
    expect(checker.authorError?.message).toContain(`answer "f", ${message}`);
    expect(checker.check('x').status).toBe('grader-error');
  });

  it('breaks an expect with too few defined points, for this variant only', () => {
    const checker = checkerOf({ expect: 'sqrt(x-5)' });
    expect(checker.authorError?.message).toMatch(
      /^answer "f", expect: expect has a real value at only \d of 20 sample points \(20 draws\); at least 10 are needed/,
    );
    expect([checker.authorError?.code, checker.authorError?.variantDependent]).toEqual(['sampling-failed', true]);
  });

  it('breaks constant in h when too few points and shadows both have values', () => {
    const checker = checkerOf(
      { expect: 'sqrt(x-7)*y' },
      { free: 'x, y', domain: 'y in 1..2', 'up-to': 'constant in y' },
    );
    expect(checker.authorError?.code).toBe('sampling-failed');
    expect(checker.authorError?.message).toContain('under up-to constant in y, expect has a real value at only');
  });

  it('offers the expected text only when a learner could type it', () => {
    const typed = checkerOf({ expect: '2*x' }) as WorkingChecker<SampledFormula>;
    expect(typed.expectedText()).toBe('2 * x');
    const withVar = makeChecker(answer({ expect: 'a*x' }), { ...context, scope: new Map([['a', num(2)]]) });
    expect((withVar as WorkingChecker<SampledFormula>).expectedText()).toBeUndefined();
  });

  it('checks a whole exercise variant with an expression part', () => {
    const exercise: ContentNode = {
      type: 'fenn:exercise',
      id: 'ex',
      variants: 2,
      vars: 'a = randint(2, 9)',
      children: [answer({ expect: 'a*x^2', id: 'f' })],
    };
    const prepared = prepareVariant(exercise, { bookId: 'book', variant: 1 });
    const a = prepared.drawn?.get('a');
    expect(a?.kind).toBe('number');
    const verdict = checkSubmission(prepared, { f: `${(a as { value: number }).value}*x*x` });
    expect([verdict.status, verdict.parts[0].status]).toEqual(['pass', 'pass']);
  });
});
