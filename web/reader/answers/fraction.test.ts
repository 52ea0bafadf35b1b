import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import { num } from '../expr';
import type { ContentNode } from '../package/content';
import { makeChecker, type AnswerInput, type CheckerContext, type WorkingChecker } from '.';
import { readFractionText, tidyFractionText, type ReadFraction } from './fraction';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const fraction = (
  expect: string,
  options: Record<string, string> = {},
  fields: Partial<ContentNode> = {},
): ContentNode => ({
  type: 'fenn:answer',
  id: 'q',
  answerType: 'fraction',
  expect,
  mistakes: [],
  options,
  ...fields,
});

const verdict = (node: ContentNode, input: AnswerInput) => {
  const v = makeChecker(node, context).check(input);
  return [v.status, v.code];
};

describe('reading a typed fraction', () => {
  it.each<[string, Partial<ReadFraction> | string]>([
    ['3/4', { written: 'fraction', num: 3, den: 4, text: '3/4', value: { num: 3, den: 4 } }],
    [' 6 / 8 ', { written: 'fraction', num: 6, den: 8, text: '6/8', value: { num: 3, den: 4 } }],
    ['−3/4', { written: 'fraction', text: '-3/4', value: { num: -3, den: 4 } }],
    ['- 0/4', { written: 'fraction', text: '0/4', value: { num: 0, den: 1 } }],
    ['3⁄4', { written: 'fraction', text: '3/4' }],
    ['6÷8', { written: 'fraction', text: '6/8' }],
    ['2 3/4', { written: 'mixed', num: 3, den: 4, text: '2 3/4', value: { num: 11, den: 4 } }],
    ['2¾', { written: 'mixed', text: '2 3/4', value: { num: 11, den: 4 } }],
    ['-2 ½', { written: 'mixed', value: { num: -5, den: 2 } }],
    ['0 1/2', { written: 'fraction', value: { num: 1, den: 2 } }],
    ['⅔', { written: 'fraction', text: '2/3' }],
    ['7', { written: 'whole', text: '7', value: { num: 7, den: 1 } }],
    ['-7', { written: 'whole', value: { num: -7, den: 1 } }],
    ['0.75', { written: 'decimal', text: '0.75', value: { num: 3, den: 4 } }],
    ['.5', { written: 'decimal', value: { num: 1, den: 2 } }],
    ['- 2.', { written: 'decimal', text: '-2.', value: { num: -2, den: 1 } }],
    ['3/0', 'answer.fraction.zeroDenominator'],
    ['1 0/3', 'answer.fraction.mixedPartZero'],
    ['1 4/3', 'answer.fraction.mixedPartTooBig'],
    ['1234567890123/2', 'answer.fraction.tooLarge'],
    ['0001234567890/2', { written: 'fraction', num: 1234567890, den: 2 }],
    ['1'.repeat(49), 'answer.fraction.tooLarge'],
    ['2 + 3/4', 'answer.fraction.plusMixed'],
    ['0,75', 'answer.fraction.decimalComma'],
    ['3/-4', 'answer.fraction.syntax'],
    ['3-1/4', 'answer.fraction.signInside'],
    ['3 - 4', 'answer.fraction.signInside'],
    ['3/4/5', 'answer.fraction.syntax'],
    ['x/4', 'answer.fraction.syntax'],
    ['.', 'answer.fraction.syntax'],
  ])('%j', (text, result) => {
    const read = readFractionText(text, false);
    if (typeof result === 'string') expect(read).toEqual({ problem: result });
    else expect('value' in read ? read.value : read).toMatchObject(result);
  });

  it.each([
    ['x/4', 'answer.fraction.calculation'],
    ['(3/4)', 'answer.fraction.calculation'],
    ['3*4', 'answer.fraction.calculation'],
    ['3/4/5', 'answer.fraction.calculation'],
    ['3 - 4', 'answer.fraction.calculation'],
    ['√4', 'answer.fraction.calculation'],
  ])('in numeral mode %j is a calculation', (text, key) => {
    expect(readFractionText(text, true)).toEqual({ problem: key });
  });

  it('spells out vulgar fraction characters, with a blank after a digit', () => {
    expect(tidyFractionText(' 2⅝ ')).toBe('2 5/8');
    expect(tidyFractionText('⅒')).toBe('1/10');
  });
});

describe('fraction answers: judging', () => {
  it.each<[string, Record<string, string>, string, string, string | undefined]>([
    ['3/4', {}, '3/4', 'pass', undefined],
    ['3/4', {}, '6/8', 'pass', undefined],
    ['3/4', { form: 'lowest' }, '6/8', 'fail', 'not-lowest-terms'],
    ['3/4', {}, '0.75', 'fail', 'wrong-form'],
    ['3/4', {}, '4/3', 'fail', 'reciprocal'],
    ['3/4', {}, '-3/4', 'fail', 'sign'],
    ['3/4', {}, '1/4', 'fail', 'wrong-value'],
    ['1/2 + 1/3', {}, '2/5', 'fail', 'added-across'],
    ['1/2 + 1/3', {}, '5/6', 'pass', undefined],
    ['1/2 + 1/4 + 1/8', {}, '3/14', 'fail', 'added-across'],
    ['3/4 - 1/2', {}, '2/2', 'fail', 'subtracted-across'],
    ['11/4', { form: 'mixed' }, '2 3/4', 'pass', undefined],
    ['11/4', { form: 'mixed' }, '11/4', 'fail', 'not-mixed'],
    ['11/4', { form: 'improper' }, '2 3/4', 'fail', 'not-improper'],
    ['11/4', { form: 'improper' }, '11/4', 'pass', undefined],
    ['11/4', { form: 'mixed, lowest' }, '2 6/8', 'fail', 'not-lowest-terms'],
    ['11/4', {}, '2¾', 'pass', undefined],
    ['2', { form: 'mixed' }, '6/3', 'fail', 'not-mixed'],
    ['2', { form: 'lowest' }, '2', 'pass', undefined],
    ['1', {}, '1/1', 'pass', undefined],
    ['1', {}, '-1', 'fail', 'sign'],
    ['0', {}, '0/5', 'pass', undefined],
    ['a/b', {}, '3/7', 'pass', undefined],
  ])('expect %s %j, given %s', (expectText, options, input, status, code) => {
    const scope = new Map([
      ['a', num(3)],
      ['b', num(7)],
    ]);
    const v = makeChecker(fraction(expectText, options), { ...context, scope }).check(input);
    expect([v.status, v.code]).toEqual([status, code]);
  });

  it('words the form and the slips for the learner', () => {
    const lowest = makeChecker(fraction('3/4', { form: 'lowest' }), context);
    expect(lowest.check('6/8').message).toMatch(/^Right value/);
    expect(makeChecker(fraction('2', { form: 'mixed' }), context).check('6/3').message).toBe(
      'Right value, but this fraction is a whole number. Write it as a whole number.',
    );
    expect(makeChecker(fraction('1/2 + 1/3'), context).check('2/5').message).toMatch(/added the top numbers/);
  });

  it('puts a declared mistake ahead of the built-in slips', () => {
    const node = fraction('3/4', {}, { mistakes: [{ code: 'flipped', value: '4/3' }] });
    expect(verdict(node, '4/3')).toEqual(['fail', 'flipped']);
  });

  it.each<[AnswerInput, string]>([
    [{ components: ['1'] }, 'Enter your answer as a fraction, such as 3/4.'],
    ['3/0', 'A fraction cannot have 0 under the line. Check the bottom number.'],
  ])('refuses %j', (input, message) => {
    const v = makeChecker(fraction('3/4'), context).check(input);
    expect([v.code, v.message]).toEqual(['syntax', message]);
  });

  it('observes the text as written and gives the expected value as numerator and denominator', () => {
    const v = makeChecker(fraction('6/8'), context).check(' 6 / 8 ');
    expect([v.observed, v.expected]).toEqual(['6/8', { num: 3, den: 4 }]);
  });
});

describe('fraction answers: the author side', () => {
  it.each<[string, Record<string, string>, Partial<ContentNode>, string]>([
    ['3/4', {}, { tolerance: '1%' }, 'tolerance: does not apply to fraction answers: fractions are compared exactly'],
    ['3/4', { form: 'tidy' }, {}, 'form: "tidy" is not lowest, mixed, improper or any'],
    ['3/4', { form: 'mixed, improper' }, {}, 'form: asks for both mixed and improper, which exclude each other'],
    ['3 m', {}, {}, 'expect: is a quantity with units, not a number'],
    ['(1, 2)', {}, {}, 'expect: is a vector, not a number'],
    ['pi', {}, {}, 'expect: is 3.141592653589793, which cannot be read back as a fraction'],
    ['1/3', {}, { mistakes: [{ code: 'm', value: 'sqrt(2)' }] }, 'mistakes: m: is 1.4142135623730951, which cannot'],
  ])('refuses %s %j %j', (expectText, options, fields, message) => {
    expect(makeChecker(fraction(expectText, options, fields), context).authorError?.message).toContain(message);
  });

  it('reads an expect through floating point back to its fraction', () => {
    expect(verdict(fraction('0.1 + 0.2'), '3/10')).toEqual(['pass', undefined]);
    expect(verdict(fraction('sqrt(9)/4'), '3/4')).toEqual(['pass', undefined]);
  });

  it('lays out its field, offers its expected text and passes its own expected answer', () => {
    const mixed = makeChecker(fraction('11/4', { form: 'mixed, lowest' }), context) as WorkingChecker<ReadFraction>;
    expect(mixed.layout).toEqual({ kind: 'fraction', mixed: 'required' });
    expect(mixed.expectedText()).toBe('2 3/4');
    expect(mixed.probes.expected().status).toBe('pass');
    expect(mixed.check(mixed.expectedInput()).status).toBe('pass');
    expect(makeChecker(fraction('1/2', { form: 'improper' }), context).layout).toEqual({
      kind: 'fraction',
      mixed: 'refused',
    });
    expect(makeChecker(fraction('1/2', { input: 'numeral' }), context).probes?.numeral).toBe(true);
  });

  it('explains a passing mistake', () => {
    const checker = makeChecker(fraction('3/4', {}, { mistakes: [{ code: 'm', value: '6/8' }] }), context);
    expect(checker.probes?.mistakes[0].verdict().status).toBe('pass');
    expect(checker.probes?.mistakes[0].collision()?.why).toMatch(/^has the same value as expect/);
  });
});

describe('fraction answers: the preview', () => {
  const checker = makeChecker(fraction('3/4'), context);
  it.each([
    ['', { notes: [] }],
    ['0.75', { tex: '0.75', notes: ['This is a decimal. This answer wants a fraction.'] }],
    ['7', { tex: '7', notes: [] }],
    ['-2 3/4', { tex: '-2\\dfrac{3}{4}', notes: ['Read as -2 and 3/4: a mixed number.'] }],
    ['5/4', { tex: '\\dfrac{5}{4}', notes: ['More than 1: an improper fraction.'] }],
    ['-3/4', { tex: '-\\dfrac{3}{4}', notes: [] }],
  ])('%j', (text, result) => {
    const preview = checker.preview(text);
    expect({ ...preview, notes: preview?.notes.map((n) => n.message) }).toEqual(result);
    for (const note of preview?.notes ?? []) expect(note.span).toEqual({ start: 0, end: text.length });
  });

  it('shows a reading problem', () => {
    expect(checker.preview('3/0')?.problem?.code).toBe('syntax');
  });
});
