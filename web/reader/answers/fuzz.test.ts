import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n';
import { Rng } from '../expr';
import type { ContentNode } from '../package/content';
import { makeChecker, type CheckerContext } from '.';

const PIECES = [
  '1',
  '2.5',
  '-',
  '+',
  '*',
  '/',
  '^',
  '(',
  ')',
  ',',
  '.',
  ' ',
  'm',
  's',
  'kg',
  'deg',
  'x',
  'pi',
  'e',
  'sqrt(',
  'sin(',
  '1e400',
  '0',
  '|',
  '[',
  ']',
  '"',
  'km/h',
  '°',
  '1,5',
  '−',
];

const answers: ContentNode[] = [
  {
    type: 'fenn:answer',
    id: 'plain',
    answerType: 'number',
    expect: '5',
    mistakes: [{ code: 'half', value: '2.5' }],
    options: {},
  },
  {
    type: 'fenn:answer',
    id: 'speed',
    answerType: 'number',
    expect: '3 m/s',
    units: 'speed',
    mistakes: [],
    options: {},
  },
  {
    type: 'fenn:answer',
    id: 'in-cm',
    answerType: 'number',
    expect: '0.25 m',
    mistakes: [],
    options: { in: 'cm', input: 'numeral' },
  },
  { type: 'fenn:answer', id: 'value', answerType: 'number', expect: 'pi/2', mistakes: [], options: { input: 'value' } },
  { type: 'fenn:answer', id: 'broken', answerType: 'number', expect: '(1, 2)', mistakes: [], options: {} },
];

describe('random submissions', () => {
  it('always end in a verdict, never an exception, and the same input gives the same verdict', () => {
    const rng = new Rng(7n, 11n);
    const contexts: CheckerContext[] = [
      { bookId: 'b', exerciseId: 'e', variant: 0, words: DEFAULT_WORDS },
      { bookId: 'b', exerciseId: 'e', variant: 0, words: wordsFor('uk'), decimalComma: true },
    ];
    const statuses = new Set<string>();
    for (const context of contexts) {
      for (const node of answers) {
        const checker = makeChecker(node, context);
        for (let i = 0; i < 300; i++) {
          const length = rng.randint(1, 6);
          const text = Array.from({ length }, () => PIECES[rng.below(PIECES.length)]).join('');
          const input =
            i % 50 === 0 ? { components: [text] } : i % 50 === 1 ? (checker.probes?.expectedInput ?? text) : text;
          const verdict = checker.check(input);
          statuses.add(verdict.status);
          expect(['pass', 'fail', 'grader-error']).toContain(verdict.status);
          expect(verdict.part).toBe(node.id);
          if (verdict.status === 'fail') expect(typeof verdict.code).toBe('string');
          expect(JSON.stringify(checker.check(input))).toBe(JSON.stringify(verdict));
          checker.preview(text);
        }
      }
    }
    expect([...statuses].sort()).toEqual(['fail', 'grader-error', 'pass']);
  });
});
