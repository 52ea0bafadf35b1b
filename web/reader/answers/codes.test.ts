import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import {
  AUTHOR_SIDE_CODES,
  BUILTIN_MISTAKE_CODES,
  RESERVED_CODES,
  STRUCTURE_CODES,
  VALIDATION_CODES,
  failMessageKey,
  isAuthorCode,
  isInputProblem,
} from './codes';
import { feedbackDetail } from './verdict';

/** The strings of one tuple `NAME = (...)` in the grading library's verdict module. */
function pythonList(source: string, name: string): string[] {
  const match = new RegExp(`^${name} = \\(([^)]*)\\)`, 'm').exec(source);
  if (!match) throw new Error(`${name} is not in the grading library`);
  return [...match[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]);
}

describe('mistake codes', () => {
  it('keeps the four lists in order, 34 reserved codes in all', () => {
    expect(VALIDATION_CODES).toEqual([
      'syntax',
      'unknown-variable',
      'missing-units',
      'wrong-units',
      'missing-function',
      'missing-variable',
    ]);
    expect(BUILTIN_MISTAKE_CODES).toEqual(['sign', 'magnitude', 'precision', 'swapped-components', 'wrong-value']);
    expect(AUTHOR_SIDE_CODES).toEqual(['sampling-failed', 'grader-crashed']);
    expect(STRUCTURE_CODES[0]).toBe('transposed');
    expect(STRUCTURE_CODES.at(-1)).toBe('too-many-colours');
    expect(RESERVED_CODES).toHaveLength(34);
    expect(new Set(RESERVED_CODES).size).toBe(34);
    expect(RESERVED_CODES.slice(0, 6)).toEqual(VALIDATION_CODES);
  });

  it('matches the grading library lists', () => {
    const source = readFileSync(new URL('../../../python/fenn/grade/verdict.py', import.meta.url), 'utf8');
    expect(pythonList(source, 'VALIDATION_CODES')).toEqual(VALIDATION_CODES);
    expect(pythonList(source, 'BUILTIN_MISTAKE_CODES')).toEqual(BUILTIN_MISTAKE_CODES);
    expect(pythonList(source, 'AUTHOR_SIDE_CODES')).toEqual(AUTHOR_SIDE_CODES);
  });

  it.each([
    ['forgot-square', true],
    ['off-by-1', true],
    ['a', true],
    ['sign', false],
    ['too-many-colours', false],
    ['grader-crashed', false],
    ['Forgot', false],
    ['two--hyphens', false],
    ['-lead', false],
    ['trail-', false],
    ['under_score', false],
    ['', false],
  ])('author code %j is allowed: %s', (code, allowed) => {
    expect(isAuthorCode(code)).toBe(allowed);
  });

  it('treats only the four readable-input codes as input problems', () => {
    expect(['syntax', 'unknown-variable', 'missing-units', 'wrong-units'].every(isInputProblem)).toBe(true);
    expect(
      ['missing-function', 'missing-variable', 'sign', 'wrong-value', 'my-code', undefined].some(isInputProblem),
    ).toBe(false);
  });
});

describe('the wording of a failed part without a message', () => {
  const hints = new Set(['forgot-square']);
  it.each([
    [{ answerType: 'number', code: 'forgot-square', hintCodes: hints }, 'verdict.seeHint'],
    [{ answerType: 'number', code: 'forgot-square' }, 'answer.wrongValue.number'],
    [{ answerType: 'number', code: 'sign', hintCodes: hints }, 'answer.wrongValue.number'],
    [{ answerType: 'choice', multiple: true }, 'answer.wrongValue.multiple'],
    [{ answerType: 'choice' }, 'answer.wrongValue.choice'],
    [{ answerType: 'matrix' }, 'answer.matrix.wrongValue'],
    [{ answerType: 'order' }, 'answer.order.wrongValue'],
    [{ answerType: 'table' }, 'answer.wrongValue.number'],
    [{ answerType: 'constructor' }, 'answer.wrongValue.number'],
    [{ answerType: undefined }, 'verdict.codeMiss'],
  ])('%j → %s', (part, key) => {
    expect(failMessageKey(part)).toBe(key);
  });
});

describe('feedback detail', () => {
  it('maps table marks to cell statuses, keeping text messages of failed cells', () => {
    const marks = {
      a: { status: 'pass' },
      b: { status: 'fail', message: 'Check the sign.' },
      c: { status: 'fail', message: 3 },
      d: 'odd',
    };
    expect(feedbackDetail('table', { part: 't', status: 'fail', observed: { marks } })).toEqual({
      cells: { a: { status: 'pass' }, b: { status: 'fail', message: 'Check the sign.' }, c: { status: 'fail' } },
    });
  });

  it('gives an order its items in place, and nothing for a pass or another type', () => {
    expect(feedbackDetail('order', { part: 'o', status: 'fail', observed: { inPlace: 1, of: 4 } })).toEqual({
      inPlace: { count: 1, of: 4 },
    });
    expect(feedbackDetail('order', { part: 'o', status: 'pass', observed: { inPlace: 4, of: 4 } })).toBeUndefined();
    expect(feedbackDetail('number', { part: 'n', status: 'fail', observed: { inPlace: 1, of: 4 } })).toBeUndefined();
  });
});
