import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import type { PartVerdict } from '../../records/types';
import { learnerVerdict, type VerdictWording } from './learner-verdict';

const how = (more: Partial<VerdictWording> = {}): VerdictWording => ({
  words: DEFAULT_WORDS,
  answerType: 'number',
  hintCodes: new Set(),
  showBookErrors: false,
  ...more,
});

describe('learner verdicts', () => {
  it.each<[string, PartVerdict, Partial<VerdictWording>, object]>([
    ['a pass', { part: 'p', status: 'pass' }, {}, { message: 'Correct.' }],
    [
      'a passed code part keeps the grader comment',
      { part: 'code', status: 'pass', message: ' Tidy loop. ' },
      { answerType: undefined },
      { message: 'Correct. Tidy loop.', comment: 'Tidy loop.' },
    ],
    [
      'a broken question, the author message only for authors',
      { part: 'p', status: 'grader-error', message: 'expect is broken' },
      { showBookErrors: true },
      {
        message:
          'This question has a problem in the book, so your answer could not be marked. It does not count against you.',
        bookError: 'expect is broken',
      },
    ],
    [
      'a broken question for a learner',
      { part: 'p', status: 'grader-error', message: 'expect is broken' },
      {},
      {
        message:
          'This question has a problem in the book, so your answer could not be marked. It does not count against you.',
      },
    ],
    [
      'a code error without a message',
      { part: 'code', status: 'error' },
      { answerType: undefined },
      { message: 'Your code stopped with an error.' },
    ],
    [
      'a time-out without a message',
      { part: 'code', status: 'timeout' },
      { answerType: undefined },
      { message: 'Your code took too long and was stopped.' },
    ],
    [
      'a miss the exercise has a hint for',
      { part: 'p', status: 'fail', code: 'magnitude' },
      { hintCodes: new Set(['magnitude']) },
      { code: 'magnitude', message: 'Not right yet. Read the hint below.' },
    ],
    [
      'a plain miss on a number',
      { part: 'p', status: 'fail', code: 'wrong-value' },
      {},
      { code: 'wrong-value', message: 'Not right yet. Check your working.' },
    ],
    [
      'a miss on code',
      { part: 'code', status: 'fail' },
      { answerType: undefined },
      { message: 'Not right yet. Your code ran, but it does not do what the exercise asks.' },
    ],
    [
      "the checker's own message wins",
      { part: 'p', status: 'fail', code: 'sign', message: 'Check the sign.' },
      { hintCodes: new Set(['sign']) },
      { code: 'sign', message: 'Check the sign.' },
    ],
  ])('%s', (_name, verdict, more, expected) => {
    expect(learnerVerdict(verdict, how(more))).toEqual({ part: verdict.part, status: verdict.status, ...expected });
  });

  it('a failed order shows how many items are in place', () => {
    const verdict = { part: 'o', status: 'fail' as const, code: 'wrong-value', observed: { inPlace: 2, of: 4 } };
    expect(learnerVerdict(verdict, how({ answerType: 'order' })).detail).toEqual({ inPlace: { count: 2, of: 4 } });
  });
});
