import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import type { GateStatus } from '../../records/progress';
import { gateExplanation } from './gate-explanation';

const TITLES: Record<string, string> = { a: 'Adding', b: 'Borrowing', c: 'Counting' };
const base: GateStatus = {
  gateId: 'g',
  certifies: ['a', 'b'],
  passed: false,
  recorded: false,
  awaiting: [],
  met: false,
  required: 3,
  counted: ['e1'],
  uncovered: [],
  covering: [],
  notCounted: [],
  exhausted: [],
  needsReveal: [],
  recovering: [],
  remaining: 2,
};

const explain = (status: Partial<GateStatus>, options: { now?: number; unspent?: boolean; learned?: string[] } = {}) =>
  gateExplanation(
    { ...base, ...status },
    {
      words: DEFAULT_WORDS,
      now: options.now ?? 1000,
      title: (id) => TITLES[id] ?? id,
      learned: (id) => (options.learned ?? []).includes(id),
      hasUnspent: () => options.unspent ?? false,
    },
  );

describe('gate explanations', () => {
  it.each<[string, Partial<GateStatus>, Parameters<typeof explain>[1], string[]]>([
    [
      'passed, one concept still to show',
      { passed: true, passedAt: 5, awaiting: ['b'] },
      { learned: ['a'] },
      ['You have shown that you can work with Adding.', 'Still to show: Borrowing.'],
    ],
    [
      'passed, all shown',
      { passed: true, passedAt: 5, awaiting: [] },
      { learned: ['a', 'b'] },
      ['You have shown that you can work with Adding and Borrowing.'],
    ],
    ['one more to pass', { remaining: 1, counted: ['e1', 'e2'] }, {}, ['Pass 1 more exercise (2 of 3 so far).']],
    [
      'no way left to pass, and a concept uncovered',
      { remaining: undefined, uncovered: ['c'] },
      {},
      [
        'This gate cannot be passed with the exercises left. That is a problem in the book, not in your work.',
        'Still to show: Counting.',
      ],
    ],
    [
      'two revealed passes with no unspent variant left',
      {
        remaining: 0,
        notCounted: [
          { exerciseId: 'e2', reason: 'revealed' },
          { exerciseId: 'e3', reason: 'revealed' },
        ],
      },
      { unspent: false },
      ['2 passes do not count because the solution was shown first. A pass from memory counts after a pause.'],
    ],
    [
      'a revealed pass with a fresh version left',
      { remaining: 0, notCounted: [{ exerciseId: 'e2', reason: 'revealed' }] },
      { unspent: true },
      ['1 pass does not count because the solution was shown first. A pass on a fresh version counts.'],
    ],
    [
      'the other reasons, narrowed answers and a recovery that has come',
      {
        remaining: 0,
        notCounted: [
          { exerciseId: 'e2', reason: 'locked' },
          { exerciseId: 'e3', reason: 'not-first-choice-submission' },
          { exerciseId: 'e4', reason: 'eliminated' },
        ],
        needsReveal: ['e4'],
        countsAgainAt: 900,
      },
      { now: 1000 },
      [
        '1 pass does not count because the exercise was still locked.',
        '1 pass does not count because it was not the first answer on that version.',
        '1 pass does not count because the options left gave the answer away.',
        'Some answers were narrowed down by ruling options out. Reveal the solution, study it, and try again a day later.',
        'The exercises left count again now. Try them from memory.',
      ],
    ],
    [
      'a recovery still to come',
      { remaining: 0, countsAgainAt: 2000 },
      { now: 1000 },
      ['The exercises left count again after a pause. Come back later and try them from memory.'],
    ],
  ])('%s', (_name, status, options, sentences) => {
    expect(explain(status, options)).toEqual(sentences);
  });
});
