import { describe, expect, it } from 'vitest';
import { chooseVariant, type ExerciseShape, exerciseHistory, mergeTimeline } from './history';
import { attempt } from './testing/records';
import type { AttemptRecord, AttemptStatus } from './types';

const DAY = 86_400_000;
const plain: ExerciseShape = { id: 'e', variants: 3, allChoice: false, choiceParts: [] };
const single: ExerciseShape = {
  id: 'c',
  variants: 3,
  allChoice: true,
  choiceParts: [{ id: 'p', options: ['a', 'b', 'c'], multiple: false }],
};
const multi: ExerciseShape = {
  id: 'm',
  variants: 3,
  allChoice: true,
  choiceParts: [{ id: 'p', options: ['a', 'b', 'c'], multiple: true }],
};

type Row = ['shown', number, number] | [AttemptStatus | 'reveal', number, number, unknown?, Partial<AttemptRecord>?];

/** Rows as [kind, variant, ts, answer?]: an answer goes into the choice part's verdict as observed. */
function rows(list: Row[]) {
  const shown: { variant: number; ts: number }[] = [];
  const attempts: AttemptRecord[] = [];
  for (const [kind, variant, ts, answer, more] of list) {
    if (kind === 'shown') {
      shown.push({ variant, ts });
      continue;
    }
    const status = kind === 'reveal' ? 'fail' : kind;
    attempts.push(
      attempt({
        variant,
        ts,
        status,
        revealed: kind === 'reveal',
        parts:
          answer === undefined
            ? []
            : [{ part: 'p', status: status === 'grader-error' ? 'grader-error' : status, observed: answer }],
        ...more,
      }),
    );
  }
  return { shown, attempts };
}

function replay(exercise: ExerciseShape, list: Row[], recoveryMs?: number) {
  const r = rows(list);
  return exerciseHistory(exercise, r.shown, r.attempts, { recoveryMs });
}

describe('mergeTimeline', () => {
  it('puts a showing of the answered variant before the answer and others after it', () => {
    const { shown, attempts } = rows([
      ['shown', 1, 5],
      ['shown', 0, 5],
      ['fail', 0, 5],
      ['shown', 2, 1],
    ]);
    expect(mergeTimeline(shown, attempts).map((e) => `${e.kind}:${e.row.variant}@${e.row.ts}`)).toEqual([
      'shown:2@1',
      'shown:0@5',
      'attempt:0@5',
      'shown:1@5',
    ]);
  });
});

describe('chooseVariant', () => {
  it.each([
    [
      'a never-seen variant first',
      3,
      [
        [0, 1],
        [1, 2],
      ],
      [],
      0,
      2,
    ],
    [
      'the unspent one whatever the stamps',
      3,
      [
        [0, 9],
        [1, 1],
        [2, 5],
      ],
      [1],
      0,
      2,
    ],
    [
      'the least recently seen among unspent',
      4,
      [
        [0, 1],
        [1, 7],
        [2, 3],
        [3, 3],
      ],
      [],
      0,
      2,
    ],
    [
      'the least recently seen when all are spent',
      3,
      [
        [0, 1],
        [1, 7],
        [2, 3],
      ],
      [0, 1, 2],
      0,
      2,
    ],
    ['the current one when it is the only variant', 1, [[0, 1]], [], 0, 0],
    [
      'any variant without a current one',
      2,
      [
        [0, 4],
        [1, 3],
      ],
      [],
      undefined,
      1,
    ],
  ] as [string, number, [number, number][], number[], number | undefined, number][])(
    '%s',
    (_t, variants, seen, spent, current, expected) => {
      expect(chooseVariant(variants, new Map(seen), new Set(spent), current)).toBe(expected);
    },
  );

  it('prefers variants not eliminated when every candidate is spent', () => {
    expect(
      chooseVariant(
        3,
        new Map([
          [0, 1],
          [1, 2],
          [2, 9],
        ]),
        new Set([0, 1, 2]),
        0,
        (v) => v === 1,
      ),
    ).toBe(2);
  });
});

describe('exerciseHistory', () => {
  it('spends only the revealed variant of a plain exercise, until recovery lets it count again', () => {
    const h1 = replay(plain, [
      ['shown', 0, 1],
      ['reveal', 0, 2],
      ['shown', 0, 3],
      ['pass', 0, 4],
    ]);
    expect([...h1.spent]).toEqual([0]);
    expect(h1.passes).toEqual([{ ts: 4, variant: 0, review: false, counts: false, reason: 'revealed' }]);
    expect(h1.countedPass).toBeUndefined();

    const all: Row[] = [
      ['reveal', 0, 10],
      ['reveal', 1, 20],
      ['reveal', 2, 30],
    ];
    const early = replay(plain, [...all, ['pass', 0, 10 + DAY - 1]]);
    expect(early.passes[0].reason).toBe('revealed');
    const late = replay(plain, [...all, ['pass', 0, 10 + DAY]]);
    expect(late.passes[0]).toEqual({ ts: 10 + DAY, variant: 0, review: false, counts: true });
    expect(late.spentAt.get(0)).toBe(10 + DAY);
    const off = replay(plain, [...all, ['pass', 0, 10 + 5 * DAY]], Infinity);
    expect(off.passes[0].reason).toBe('revealed');
  });

  it('counts only the first choice submission on a variant', () => {
    const h = replay(single, [
      ['shown', 0, 1],
      ['fail', 0, 2, 'a'],
      ['shown', 0, 3],
      ['pass', 0, 4, 'b'],
    ]);
    expect(h.passes[0]).toMatchObject({ counts: false, reason: 'not-first-choice-submission' });
    expect([...h.spent].sort()).toEqual([0]);
    const first = replay(single, [
      ['shown', 0, 1],
      ['pass', 0, 2, 'b'],
    ]);
    expect(first.passes[0].counts).toBe(true);
    expect([...first.spent]).toEqual([0]);
  });

  it('eliminates every unspent variant once fewer than two answers are left untried', () => {
    const h = replay(single, [
      ['shown', 0, 1],
      ['fail', 0, 2, 'a'],
      ['shown', 1, 3],
      ['fail', 1, 4, 'b'],
    ]);
    expect(h.eliminatedAt).toBe(4);
    expect([...h.spent].sort()).toEqual([0, 1, 2]);
    expect([...h.eliminated].sort()).toEqual([0, 1, 2]);
    const after = replay(single, [
      ['fail', 0, 2, 'a'],
      ['fail', 1, 4, 'b'],
      ['pass', 2, 5, 'c'],
    ]);
    expect(after.passes[0]).toMatchObject({ counts: false, reason: 'eliminated' });
    const revealed = replay(single, [
      ['fail', 0, 2, 'a'],
      ['fail', 1, 4, 'b'],
      ['reveal', 2, 5],
    ]);
    expect([...revealed.eliminated]).toEqual([]);
  });

  it('counts a repeated wrong answer once, whatever its order, on a multiple-answer part', () => {
    const h = replay(multi, [
      ['fail', 0, 1, ['b', 'a']],
      ['fail', 1, 2, ['a', 'b']],
      ['fail', 2, 3, { choices: ['a'] }],
    ]);
    expect(h.eliminatedAt).toBeUndefined();
    const many = replay(multi, [
      ['fail', 0, 1, ['a']],
      ['fail', 1, 2, ['b']],
      ['fail', 2, 3, ['c']],
      ['fail', 0, 4, ['a', 'b']],
      ['fail', 1, 5, ['a', 'c']],
      ['fail', 2, 6, ['c', 'b']],
    ]);
    expect(many.eliminatedAt).toBe(6);
  });

  it('reads a choice answer from the submission and ignores invalid ones', () => {
    const invalid = replay(single, [
      ['fail', 0, 1, 'zz'],
      ['fail', 1, 2, ['a', 'b']],
      ['fail', 2, 3, ''],
    ]);
    expect(invalid.eliminatedAt).toBeUndefined();
    const r = rows([
      ['fail', 0, 1, undefined, { submission: { p: ' a ' } }],
      ['fail', 1, 2, undefined, { submission: { p: 'b' } }],
    ]);
    expect(exerciseHistory(single, r.shown, r.attempts).eliminatedAt).toBe(2);
    const unknown = rows([
      ['fail', 0, 1],
      ['fail', 1, 2],
    ]);
    expect(exerciseHistory(single, unknown.shown, unknown.attempts).eliminatedAt).toBe(2);
    const syntax = rows([
      ['fail', 0, 1, undefined, { parts: [{ part: 'p', status: 'fail', code: 'syntax' }] }],
      ['fail', 1, 2, undefined, { parts: [{ part: 'p', status: 'fail', code: 'syntax' }] }],
    ]);
    expect(exerciseHistory(single, syntax.shown, syntax.attempts).eliminatedAt).toBeUndefined();
  });

  it('lets a grader error count as an attempt and nothing else', () => {
    const h = replay(plain, [
      ['shown', 0, 1],
      ['grader-error', 1, 2, undefined, { review: true }],
    ]);
    expect(h.attempts).toBe(1);
    expect(h.currentVariant).toBe(1);
    expect([
      h.failsOnCurrent,
      h.submissionsOnCurrent,
      h.spent.size,
      h.passes.length,
      h.firstReviewSubmissions.length,
    ]).toEqual([0, 0, 0, 0, 0]);
    expect(h.lastReviewAt).toBe(2);
  });

  it('takes only the first review submission of each presentation', () => {
    const h = replay(plain, [
      ['shown', 0, 1],
      ['fail', 0, 2, undefined, { review: true }],
      ['pass', 0, 3, undefined, { review: true }],
      ['shown', 1, 4],
      ['pass', 1, 5, undefined, { review: true }],
      ['pass', 1, 6],
    ]);
    expect(h.firstReviewSubmissions.map((a) => a.ts)).toEqual([2, 5]);
    expect(h.lastReviewAt).toBe(5);
  });

  it('counts fails on the current variant and resets them when another is shown', () => {
    const h = replay(plain, [
      ['shown', 0, 1],
      ['fail', 0, 2],
      ['fail', 0, 3],
      ['shown', 1, 4],
      ['fail', 1, 5],
      ['shown', 1, 6],
    ]);
    expect([h.currentVariant, h.failsOnCurrent, h.submissionsOnCurrent]).toEqual([1, 1, 1]);
    expect(h.lastSeen).toEqual(
      new Map([
        [0, 3],
        [1, 6],
      ]),
    );
  });

  it('skips rows of variants the exercise does not have', () => {
    const h = replay(plain, [
      ['pass', 7, 1],
      ['shown', -1, 2],
    ]);
    expect([h.attempts, h.passes.length, h.lastSeen.size]).toEqual([0, 0, 0]);
  });
});
