import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import { str } from '../expr';
import type { ContentNode } from '../package/content';
import { makeChecker, type AnswerInput, type CheckerContext, type WorkingChecker } from '.';
import { alphabetWording, splitAlternatives } from './text';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const text = (
  expect: string,
  options: Record<string, string> = {},
  fields: Partial<ContentNode> = {},
): ContentNode => ({
  type: 'fenn:answer',
  id: 't',
  answerType: 'text',
  expect,
  mistakes: [],
  options,
  ...fields,
});

const verdict = (node: ContentNode, input: AnswerInput) => {
  const v = makeChecker(node, context).check(input);
  return [v.status, v.code, v.message];
};

describe('text answers: matching', () => {
  const paris = '"Paris"';
  it.each<[string, Record<string, string>, string, string, string | undefined, string | undefined]>([
    [paris, {}, 'paris', 'pass', undefined, undefined],
    [paris, {}, 'PARIS', 'pass', undefined, undefined],
    [paris, {}, '  Paris  ', 'pass', undefined, undefined],
    [paris, { case: 'sensitive' }, 'paris', 'fail', 'wrong-case', 'Check upper and lower case.'],
    [paris, { case: 'sensitive' }, 'Paris', 'pass', undefined, undefined],
    [paris, {}, 'P aris', 'fail', 'spacing', 'Check the spaces in your answer.'],
    [paris, { normalize: 'all' }, 'P aris', 'pass', undefined, undefined],
    [paris, {}, 'London', 'fail', 'wrong-value', 'Not right yet. Check your working.'],
    [paris, {}, '"Paris"', 'fail', 'syntax', 'Leave out the quotes: type just the text.'],
    ['"New  York"', {}, 'new york', 'pass', undefined, undefined],
    ['"New York"', { normalize: 'none' }, 'New  York', 'fail', 'spacing', 'Check the spaces in your answer.'],
    // NFC: a decomposed é is the same text as the composed one
    ['"café"', {}, 'cafe\u0301', 'pass', undefined, undefined],
    ['"10011" | "00010011"', { alphabet: 'binary' }, '10011', 'pass', undefined, undefined],
    ['"a|b" | "c"', {}, 'a|b', 'pass', undefined, undefined],
    ['"a|b" | "c"', {}, 'c', 'pass', undefined, undefined],
  ])('expect %s %j, given %j', (expectText, options, input, status, code, message) => {
    expect(verdict(text(expectText, options), input)).toEqual([status, code, message]);
  });

  it('keeps quotes a learner types when an accepted text starts with them', () => {
    expect(verdict(text(`'"quoted"'`), '"quoted"')[0]).toBe('pass');
  });

  it('takes a text from an expression of the variant', () => {
    const node = text('upper(word)');
    const checker = makeChecker(node, { ...context, scope: new Map([['word', str('tea')]]) });
    expect(checker.check('TEA').status).toBe('pass');
  });

  it.each<[Record<string, string>, string, string, string | undefined, string | undefined]>([
    [{ alphabet: 'binary' }, '101', 'pass', undefined, undefined],
    [{ alphabet: 'binary' }, '00101', 'pass', undefined, undefined],
    [
      { alphabet: 'binary', 'leading-zeros': 'keep' },
      '101',
      'fail',
      'leading-zeros',
      'Right number, but write all 4 digits, with the leading zeros.',
    ],
    [
      { alphabet: 'binary', 'leading-zeros': 'keep' },
      '00101',
      'fail',
      'leading-zeros',
      'Right number, but write it without the leading zeros.',
    ],
    [{ alphabet: 'binary' }, '0121a2', 'fail', 'syntax', '"2", "a" cannot be used here. Use only the digits 0 and 1.'],
    [{ alphabet: 'digits' }, '0 1 0 1', 'fail', 'spacing', 'Check the spaces in your answer.'],
  ])('binary expect 0101 %j, given %s', (options, input, status, code, message) => {
    expect(verdict(text('"0101"', options), input)).toEqual([status, code, message]);
  });

  it('puts a declared mistake ahead of the built-in checks, the first winning', () => {
    const node = text(
      '"Paris"',
      { case: 'sensitive' },
      {
        mistakes: [
          { code: 'lower', value: '"paris"' },
          { code: 'again', value: '"paris"' },
        ],
      },
    );
    expect(verdict(node, 'paris')).toEqual(['fail', 'lower', undefined]);
  });

  it.each<[AnswerInput, string]>([
    [{ components: ['a'] }, 'Enter your answer as text.'],
    ['x'.repeat(1001), 'That is too long for this answer.'],
  ])('refuses %j', (input, message) => {
    expect(verdict(text('"x"'), input)).toEqual(['fail', 'syntax', message]);
  });
});

describe('text answers: the alphabet', () => {
  it.each<[string, boolean, string]>([
    ['01', false, 'the digits 0 and 1'],
    ['0-9', false, 'the digits 0 to 9'],
    ['0-9A-Fa-f', false, 'the digits 0 to 9 and the letters A to F'],
    ['A-Z', true, 'the capital letters A to Z'],
    ['A-Z', false, 'the letters A to Z'],
    ['A-Za-z0-9', false, 'letters and digits'],
    ['ACGT', true, 'A, C, G and T'],
    ['A-F ', true, 'A to F and space'],
    ['0-9+-', true, 'the digits 0 to 9, + and -'],
  ])('words %j (case sensitive %s) as "%s"', (chars, caseSensitive, wording) => {
    expect(alphabetWording(chars, caseSensitive, DEFAULT_WORDS)).toBe(wording);
  });

  it('lays out the field with the alphabet words, case and whether only digits go in', () => {
    const checker = makeChecker(text('"0101"', { alphabet: 'binary' }), context);
    expect(checker.layout).toEqual({
      kind: 'text',
      alphabet: 'the digits 0 and 1',
      caseSensitive: false,
      numeric: true,
    });
    const letters = makeChecker(text('"AB"', { alphabet: 'upper' }), context);
    expect(letters.check('ab').status).toBe('pass');
    expect(letters.layout).toEqual({
      kind: 'text',
      alphabet: 'the letters A to Z',
      caseSensitive: false,
      numeric: false,
    });
    expect(makeChecker(text('"x"'), context).layout).toEqual({ kind: 'text', caseSensitive: false, numeric: false });
  });
});

describe('text answers: the author side', () => {
  it.each<[string, Record<string, string>, Partial<ContentNode>, string]>([
    [
      '"x"',
      {},
      { tolerance: '1' },
      'tolerance: does not apply to text answers: a text matches exactly, after normalizing',
    ],
    ['"x"', { case: 'upper' }, {}, 'case: "upper" is not insensitive or sensitive'],
    ['"x"', { normalize: 'some' }, {}, 'normalize: "some" is not spaces, all or none'],
    ['"x"', { alphabet: '' }, {}, 'alphabet: the alphabet is empty'],
    ['"x"', { alphabet: 'z-a' }, {}, 'alphabet: the range z-a is reversed. Fix: write a-z'],
    ['"1"', { alphabet: 'binary', 'leading-zeros': 'drop' }, {}, 'leading-zeros: "drop" is not ignore or keep'],
    ['"x"', { 'leading-zeros': 'keep' }, {}, 'leading-zeros: applies only to numerals'],
    ['"1" | ', {}, {}, 'expect: has an empty alternative next to "|"'],
    ['"open', {}, {}, 'expect: "open is not a closed quoted text'],
    [
      'HELLO',
      {},
      {},
      'expect: HELLO has no quotes, so it is read as an expression, and unknown name "HELLO". Fix: a text is written in quotes: write "HELLO"',
    ],
    ['101', {}, {}, 'expect: is a number, but this is a text answer. Fix: write the text in quotes: "101"'],
    ['"  "', {}, {}, 'expect: is an empty text'],
    ['"12a"', { alphabet: 'digits' }, {}, 'expect: uses "a", which :alphabet: does not allow'],
    ['"1"', {}, { mistakes: [{ code: 'm', value: 'oops' }] }, 'mistakes: m: oops has no quotes'],
  ])('refuses %s %j %j', (expectText, options, fields, message) => {
    const checker = makeChecker(text(expectText, options, fields), context);
    expect(checker.authorError?.message).toContain(message);
  });

  it('asks to correct a var name when the exercise has vars', () => {
    const checker = makeChecker(text('wrod'), { ...context, scope: new Map([['word', str('tea')]]) });
    expect(checker.authorError?.message).toMatch(/write "wrod", or correct the var's name$/);
  });

  it.each<[string, Record<string, string>, string, string]>([
    ['"Paris"', {}, '"Paris"', 'is one of the texts :expect: accepts'],
    ['"Paris"', {}, '"PARIS"', 'is the same text once case is ignored (:case: insensitive is the default)'],
    [
      '"0101"',
      { alphabet: 'binary' },
      '"101"',
      'is the same number once leading zeros are ignored (:leading-zeros: ignore is the default)',
    ],
    [
      '"a b"',
      {},
      '"a  b"',
      'is the same text once runs of spaces are made one space (:normalize: spaces is the default)',
    ],
    ['"ab"', { normalize: 'all' }, '"a b"', 'is the same text once every space is removed (:normalize: all)'],
  ])('explains why a mistake passes: expect %s %j, mistake %s', (expectText, options, mistake, why) => {
    const checker = makeChecker(text(expectText, options, { mistakes: [{ code: 'm', value: mistake }] }), context);
    const probe = checker.probes?.mistakes[0];
    expect(probe?.verdict().status).toBe('pass');
    expect(probe?.collision()?.why).toBe(why);
  });

  it('offers the first accepted text as the expected answer, and previews only problems', () => {
    const checker = makeChecker(text('"Bonjour" | "Salut"'), context) as WorkingChecker<string>;
    expect([checker.expectedText(), checker.check('salut').expected]).toEqual(['Bonjour', 'Bonjour']);
    expect(checker.preview('')).toEqual({ notes: [] });
    expect(checker.preview('"x"')?.problem?.code).toBe('syntax');
    expect(checker.preview('hello')).toEqual({ notes: [] });
  });

  it('splits alternatives only outside quotes', () => {
    expect(splitAlternatives(`"a|b" | 'c\\'|' | d`)).toEqual(['"a|b"', `'c\\'|'`, 'd']);
  });
});
