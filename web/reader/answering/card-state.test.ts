import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS as words } from '../../i18n/catalogues';
import {
  cardState,
  countText,
  earnedMistakes,
  openNote,
  partLabels,
  responseTimeText,
  revealTexts,
  submissionMessage,
  type CardStateInput,
} from './card-state';
import type { ExerciseView } from './session-view';

const ex = (changes: Partial<ExerciseView> = {}): ExerciseView => ({
  id: 'e1',
  variant: 0,
  parts: [],
  hints: [],
  hintsAvailable: 0,
  ...changes,
});

describe('the card state', () => {
  const base: CardStateInput = { exercise: ex(), hasSession: true, backend: 'sql', retried: false };
  const cases: [string, Partial<CardStateInput>, string][] = [
    [
      'locked wins over everything',
      { exercise: ex({ locked: true, revealed: { variant: 0 }, solutionVisible: true }) },
      'locked',
    ],
    ['a pending reveal', { exercise: ex({ revealed: { variant: 0 }, solutionVisible: true }) }, 'revealed'],
    ['passed without retry', { exercise: ex({ solutionVisible: true, canRetry: false }) }, 'passed'],
    [
      'passed, may retry, last pass',
      { exercise: ex({ solutionVisible: true, canRetry: true, lastStatus: 'pass' }) },
      'passed',
    ],
    [
      'retry pressed',
      { exercise: ex({ solutionVisible: true, canRetry: true, lastStatus: 'pass' }), retried: true },
      'open',
    ],
    [
      'may retry, last was a miss',
      { exercise: ex({ solutionVisible: true, canRetry: true, lastStatus: 'fail' }) },
      'open',
    ],
    ['plain open', {}, 'open'],
    ['no snapshot but a session', { exercise: undefined }, 'unavailable'],
    ['no session, another window holds it', { exercise: undefined, hasSession: false, backend: 'busy' }, 'elsewhere'],
    ['no session yet', { exercise: undefined, hasSession: false, backend: 'pending' }, 'pending'],
    ['review: passed item', { exercise: ex({ solutionVisible: true }), review: { passed: true } }, 'passed'],
    ['review: item not passed', { exercise: ex({ solutionVisible: true }), review: { passed: false } }, 'open'],
    ['review: locked first', { exercise: ex({ locked: true }), review: { passed: true } }, 'locked'],
    ['review: reveal pending', { exercise: ex({ revealed: { variant: 1 } }), review: { passed: false } }, 'revealed'],
  ];
  it.each(cases)('%s', (_name, changes, state) => {
    expect(cardState({ ...base, ...changes })).toBe(state);
  });
});

describe('the response-time line', () => {
  const cases: [number | undefined, string | undefined][] = [
    [undefined, undefined],
    [-1, undefined],
    [999, 'You answered in under a second.'],
    [1000, 'You answered in 1.0 s.'],
    [9949, 'You answered in 9.9 s.'],
    [9950, 'You answered in 10 s.'],
    [59_400, 'You answered in 59 s.'],
    [60_000, 'You answered in 1 min.'],
    [125_000, 'You answered in 2 min 5 s.'],
    [600_000, 'You answered in 10 min.'],
    [600_001, undefined],
  ];
  it.each(cases)('%s ms', (ms, text) => {
    expect(responseTimeText(ms, words)).toBe(text);
  });
});

describe('the message after a submission', () => {
  const labels = partLabels([{ id: 'a' }, { id: 'b', label: 'Speed' }], words);
  const cases: [string, Parameters<typeof submissionMessage>[0], string][] = [
    [
      'one part, recorded',
      {
        recorded: true,
        verdicts: [{ part: 'a', status: 'fail', message: 'Check the sign.' }],
        labels,
        several: false,
        hintAppeared: false,
        words,
      },
      'Check the sign.',
    ],
    [
      'one part, recorded, a hint appeared',
      {
        recorded: true,
        verdicts: [{ part: 'a', status: 'fail', message: 'Check the sign.' }],
        labels,
        several: false,
        hintAppeared: true,
        words,
      },
      'Check the sign. A hint appeared below.',
    ],
    [
      'a message that speaks of a hint is not repeated',
      {
        recorded: true,
        verdicts: [{ part: 'a', status: 'fail', message: 'Not right yet. Read the Hint below.' }],
        labels,
        several: false,
        hintAppeared: true,
        words,
      },
      'Not right yet. Read the Hint below.',
    ],
    [
      'several parts, labelled',
      {
        recorded: true,
        verdicts: [
          { part: 'a', status: 'pass', message: 'Correct.' },
          { part: 'b', status: 'fail', message: 'Too big.' },
        ],
        labels,
        several: true,
        hintAppeared: false,
        words,
      },
      'Not right yet. Answer 1: Correct. Speed: Too big.',
    ],
    [
      'not recorded',
      {
        recorded: false,
        verdicts: [{ part: 'a', status: 'fail', message: 'Enter an answer before checking.' }],
        labels,
        several: false,
        hintAppeared: false,
        words,
      },
      'Not checked yet. Enter an answer before checking.',
    ],
  ];
  it.each(cases)('%s', (_name, args, text) => {
    expect(submissionMessage(args)).toBe(text);
  });

  it('labels one part "Your answer" and several "Answer n" unless the author named them', () => {
    expect(partLabels([{ id: 'a', label: '  ' }], words)).toEqual({ a: 'Your answer' });
    expect(labels).toEqual({ a: 'Answer 1', b: 'Speed' });
  });
});

describe('whether a pass counts', () => {
  const now = Date.UTC(2026, 0, 5, 12);
  it('says nothing in review mode and names the checkpoint when it counts', () => {
    expect(countText(ex({ passedForGate: true, gated: true }), true, now, words).text).toBe('');
    expect(countText(ex({ passedForGate: true, gated: true }), false, now, words).text).toBe(
      'This counts toward the checkpoint.',
    );
    expect(countText(ex({ passedForGate: true }), false, now, words).text).toBe('');
  });

  it('offers an answer from memory once the version counts again', () => {
    const got = countText(
      ex({ notCountedReason: 'revealed', canRetry: true, countsAgainAt: now - 1 }),
      false,
      now,
      words,
    );
    expect(got).toEqual({
      text: 'This pass does not count as solved on your own, because the solution of this version was shown first. This version counts again now: answer it from memory.',
      retry: true,
    });
  });

  it('points at the offer when there is one, and at the time when it is later', () => {
    const offered = ex({ notCountedReason: 'locked', canRetry: true, offer: { variant: 1, reason: 'unspent' } });
    expect(countText(offered, false, now, words)).toEqual({
      text: 'This pass does not count, because the exercise was still locked. A new version does: try it below.',
      retry: false,
    });
    const later = countText(ex({ gated: true, canRetry: true, countsAgainAt: now + 3_600_000 }), false, now, words);
    expect(later.retry).toBe(false);
    expect(later.text).toMatch(/^This pass does not count toward the checkpoint\. This version counts from today at /);
  });

  it('notes under an open exercise when a pass counts', () => {
    expect(openNote(ex({ passedForGate: true }), now, words)).toBe(
      'You have already passed this exercise; this version is extra practice.',
    );
    expect(openNote(ex({ spent: true, countsAgainAt: now }), now, words)).toBe(
      'A pass on this version counts as solved on your own now. Answer it from memory.',
    );
    expect(openNote(ex({ spent: true }), now, words)).toBeUndefined();
    expect(
      openNote(ex({ spent: true, countsAgainAt: now, offer: { variant: 2, reason: 'unspent' } }), now, words),
    ).toBeUndefined();
  });
});

describe('the reveal confirmation', () => {
  const now = Date.UTC(2026, 0, 5, 12);
  const facts = { variantChanges: true, nextCounts: false, needsConfirm: true, passedForGate: false };
  it('warns that the last version is being spent', () => {
    const got = revealTexts({ ex: ex({ gated: true }), facts, now, words });
    expect(got.text).toBe(
      'It will not count toward the checkpoint. After reading it you get another version to practise on.',
    );
    expect(got.warning).toBe(
      'This is your last version of this exercise without a shown solution. After this, a pass counts toward the checkpoint only after a pause. A hint, or another try, may be worth it first.',
    );
  });

  it('says the wait restarts on a spent exercise, with when it would count', () => {
    const got = revealTexts({
      ex: ex({ spent: true, countsAgainAt: now - 5 }),
      facts: { ...facts, countsAgainAt: now - 1 },
      now,
      words,
    });
    expect(got.warning).toBe(
      'Showing it again restarts the wait. After this, a pass counts as solved on your own only from now. Without it, a pass counts from now. A hint, or another try, may be worth it first.',
    );
  });

  it('has no warning when the next try counts, and review texts of its own', () => {
    expect(revealTexts({ ex: ex(), facts: { ...facts, nextCounts: true, needsConfirm: false }, now, words })).toEqual({
      text: 'It will not count as solved on your own. After reading it you get a new version of this exercise to solve on your own, and that one counts.',
    });
    expect(revealTexts({ ex: ex(), facts, review: { firstAnswer: true }, now, words }).text).toMatch(
      /^This does not change/,
    );
    expect(revealTexts({ ex: ex(), facts: { ...facts, passedForGate: true }, now, words }).text).toMatch(
      /already passed/,
    );
  });
});

describe('hints earned by local verdicts', () => {
  it('gives the hints keyed to a local mistake code that are not shown yet', () => {
    const local = { a: { part: 'a', status: 'fail', code: 'syntax' } };
    expect(earnedMistakes(local, [undefined, 'syntax', 'sign', 'syntax'], [{ index: 3 }])).toEqual([1]);
    expect(earnedMistakes({}, ['syntax'], [])).toEqual([]);
  });
});
