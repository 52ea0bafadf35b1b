import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n';
import type { ContentNode } from '../package/content';
import {
  checkSubmission,
  makeChecker,
  prepareVariant,
  type AnswerInput,
  type CheckerContext,
  type WorkingChecker,
} from '.';
import type { Calculated, NumberChecker } from './number';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const answer = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'n',
  answerType: 'number',
  expect: '5',
  mistakes: [],
  options: {},
  ...fields,
});

const check = (fields: Partial<ContentNode>, input: AnswerInput, ctx: CheckerContext = context) =>
  makeChecker(answer(fields), ctx).check(input);

describe('number answers: the diagnosis order', () => {
  it.each([
    ['5.004', 'pass', undefined, undefined],
    ['-5', 'fail', 'sign', 'Check the sign of your answer.'],
    ['0.5', 'fail', 'magnitude', 'Check the size of your answer: is a power of ten or a unit prefix off?'],
    ['5000', 'fail', 'magnitude', 'Check the size of your answer: is a power of ten or a unit prefix off?'],
    [
      '5.04',
      'fail',
      'precision',
      'Close, but not precise enough. Give at least 4 significant figures, and round only at the end.',
    ],
    ['7', 'fail', 'wrong-value', 'Not right yet. Check your working.'],
    ['10/2', 'pass', undefined, undefined],
    ['', 'fail', 'syntax', 'Enter an answer before checking.'],
  ])('expected 5, given %s', (input, status, code, message) => {
    const verdict = check({}, input);
    expect([verdict.status, verdict.code, verdict.message]).toEqual([status, code, message]);
  });

  it('puts a declared mistake ahead of the built-in sign, the first declared winning', () => {
    const verdict = check(
      {
        mistakes: [
          { code: 'forgot-minus', value: '-5' },
          { code: 'later', value: '-5' },
        ],
      },
      '-5',
    );
    expect([verdict.code, verdict.message]).toEqual(['forgot-minus', undefined]);
  });

  it('words precision as an amount for an absolute tolerance', () => {
    expect(check({ tolerance: '0.01' }, '5.05').message).toBe(
      'Close, but not precise enough. The answer must be within 0.01 of the exact value: keep more digits and round only at the end.',
    );
  });

  it('passes anything within 1e-9 of a tiny expect and reports it to the author', () => {
    const checker = makeChecker(answer({ expect: '1e-10' }), context) as WorkingChecker<number>;
    expect(checker.check('0').status).toBe('pass');
    expect(checker.check('1e-9').status).toBe('pass');
    expect(checker.probes.problems().map((p) => p.kind)).toEqual(['tiny-expect']);
    expect((makeChecker(answer(), context) as WorkingChecker<number>).probes.problems()).toEqual([]);
  });
});

describe('number answers: units', () => {
  it.each([
    ['25', 'pass', undefined],
    ['25 cm', 'pass', undefined],
    ['0.25 m', 'pass', undefined],
    ['25 kg', 'fail', 'wrong-units'],
  ])('in cm with expect 0.25 m: %s', (input, status, code) => {
    const verdict = check({ expect: '0.25 m', options: { in: 'cm' } }, input);
    expect([verdict.status, verdict.code]).toEqual([status, code]);
  });

  it('asks for a unit when the question does not name it', () => {
    const verdict = check({ expect: '3 m', units: 'length' }, '3');
    expect(verdict).toMatchObject({
      code: 'missing-units',
      message: 'Add a unit of length to your answer, such as m.',
    });
    expect(check({ expect: '3 m' }, '3 s')).toMatchObject({
      code: 'wrong-units',
      message: 'Your answer is a time (s), but this question asks for a length (m). Check the units.',
    });
    expect(check({}, '5 m')).toMatchObject({ code: 'wrong-units' });
  });

  it('takes degrees for a plain angle answer, and tells when the bare number was meant', () => {
    expect(check({ expect: 'pi/2' }, '90 deg').status).toBe('pass');
    expect(check({ expect: '90' }, '90 deg')).toMatchObject({
      code: 'wrong-units',
      message:
        'This answer is a plain number, so 90° is converted to radians. Enter the number without the angle unit.',
    });
  });

  it.each([
    [
      { expect: '101.3 kPa', units: 'pressure', tolerance: '0.5' },
      'tolerance: tolerance "0.5" has no unit, but this answer has units',
    ],
    [{ expect: '2 m', units: 'm', options: { in: 'm' } }, 'in: is set with :units:'],
    [{ expect: '2 m', options: { in: 'length' } }, 'in: "length" is a kind of quantity, not a unit'],
    [{ expect: '2 s', units: 'length' }, 'expect: is a time (s), but units asks for a length'],
    [
      { expect: '(1, 2)' },
      'expect: is a vector, but this is a number answer. Fix: use a vector, point or direction answer',
    ],
  ])('refuses an author mistake %j', (fields, message) => {
    const checker = makeChecker(answer(fields), context);
    expect(checker.authorError?.message).toContain(message);
    expect(checker.check('1').status).toBe('grader-error');
  });

  it('accepts a pressure tolerance with a unit or as a percentage', () => {
    for (const tolerance of ['0.5 kPa', '0.5%']) {
      expect(
        makeChecker(answer({ expect: '101.3 kPa', units: 'pressure', tolerance }), context).authorError,
      ).toBeUndefined();
    }
  });
});

describe('number answers: how the number is written', () => {
  const comma: CheckerContext = { ...context, decimalComma: true, words: wordsFor('uk') };
  it.each([
    ['1,5 in a point reader', {}, '1,5', context, 'Type the number without a comma: a decimal takes a point, as 1.5.'],
    ['1,234 in a point reader', {}, '1,234', context, 'Type the number without a comma, as 1234.'],
    [
      '2+3 as a numeral',
      { options: { input: 'numeral' } },
      '2+3',
      context,
      'Type the number itself, in digits, not a calculation. Work it out first, then type the result.',
    ],
    [
      '1 000 as a numeral',
      { options: { input: 'numeral' } },
      '1 000',
      context,
      'Type the number with no spaces between its digits, as 1000.',
    ],
    [
      'sin(1) as a value',
      { options: { input: 'value' } },
      'sin(1)',
      context,
      'Type the value, not a formula that names it: a number, or an exact value written with fractions, roots, powers, π and e.',
    ],
  ])('%s', (_, fields, input, ctx, message) => {
    expect(check(fields, input, ctx)).toMatchObject({ status: 'fail', code: 'syntax', message });
  });

  it('reads a decimal comma in a comma reader', () => {
    expect(check({ expect: '1.5' }, '1,5', comma).status).toBe('pass');
  });

  it.each([
    ['numeral', '-5', 'sign'],
    ['numeral', '5.0', undefined],
    ['value', 'sqrt(25)', undefined],
    ['value', '10/2', undefined],
  ])('in %s mode reads %s', (input, text, code) => {
    expect(check({ options: { input } }, text).code).toBe(code);
  });
});

describe('a number exercise end to end', () => {
  const exercise: ContentNode = {
    type: 'fenn:exercise',
    id: 'speed',
    concepts: ['speed'],
    variants: 3,
    vars: 'd = randint(2, 9) * 100 m; t = randint(2, 5) * 1 s',
    children: [
      {
        type: 'fenn:answer',
        id: 'v',
        answerType: 'number',
        expect: 'd / t',
        units: 'm/s',
        mistakes: [{ code: 'halved', value: 'd / (2 * t)' }],
        options: {},
      },
      { type: 'fenn:answer', id: 'unknown', answerType: 'sketch', expect: '1', mistakes: [], options: {} },
    ],
  };

  it('gives the same verdict for the same variant and submission, and breaks only the faulty part', () => {
    const run = () => {
      const prepared = prepareVariant(exercise, { bookId: 'b', variant: 1 });
      if (!prepared.drawn) throw new Error(String(prepared.drawError?.message));
      const d = prepared.drawn.get('d')!;
      const t = prepared.drawn.get('t')!;
      const speed = (d as { value: number }).value / (t as { value: number }).value;
      return checkSubmission(prepared, { v: `${speed} m/s`, unknown: '1' });
    };
    const verdict = run();
    expect(verdict.parts[0]).toMatchObject({ part: 'v', status: 'pass' });
    expect(verdict.parts[1]).toMatchObject({ part: 'unknown', status: 'grader-error' });
    expect(verdict.status).toBe('grader-error');
    expect(JSON.stringify(run())).toBe(JSON.stringify(verdict));
  });
});

describe('number answers: what a typed calculation comes to', () => {
  const speed = makeChecker(answer({ expect: '3 m/s', units: 'speed' }), context) as NumberChecker;
  const plain = makeChecker(answer(), context) as NumberChecker;
  it.each([
    [plain, '', undefined],
    [plain, '5', undefined],
    [plain, '-5', undefined],
    [plain, '3/4', undefined],
    [plain, '-3/4', undefined],
    [plain, '1,5', undefined],
    [plain, '2 +', undefined],
    [speed, '12 m/s', undefined],
    [plain, '2+3', { text: '5', tex: '5', number: 5, exact: true }],
    [plain, '(3/4)', { text: '0.75', tex: '0.75', number: 0.75, exact: true }],
    [plain, '1/3 * 2', { text: '0.6667', tex: '0.6667', number: 2 / 3, exact: false }],
    [speed, '36 km / 2 h', { text: '18 km/h', tex: '18\\,\\mathrm{km/h}', number: 5, exact: true }],
    [speed, '6 m / 2', { text: '3 m', tex: '3\\,\\mathrm{m}', exact: true }],
  ])('calculation %#: %s', (checker, text, result) => {
    const rounded = (c: Calculated | undefined) =>
      c && { ...c, number: c.number === undefined ? undefined : Math.round(c.number * 1e9) / 1e9 };
    expect(rounded(checker.calculated(text))).toEqual(rounded(result as Calculated | undefined));
  });
});

describe('number answers: the preview', () => {
  it('shows the TeX of what it reads and the problem of what it cannot', () => {
    const checker = makeChecker(answer(), context);
    expect(checker.preview('1/2 * 10')).toEqual({ tex: '\\frac{1}{2} \\cdot 10', notes: [] });
    expect(checker.preview('1,5')?.problem?.message).toMatch(/1\.5/);
    expect(checker.preview('  ')).toEqual({ notes: [] });
  });
});
