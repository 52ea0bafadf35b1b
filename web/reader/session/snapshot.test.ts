// The snapshot of a seeded session: what each kind of block shows after a few
// answers, with the learner's messages as exact English texts.
import { describe, expect, it } from 'vitest';
import { MemoryStore } from '../../records/store';
import { ReaderSession } from './reader-session';
import { bookArgs, DeferredGrader, TestClock } from './testing/book';

async function seeded() {
  const clock = new TestClock();
  const grader = new DeferredGrader();
  const store = new MemoryStore();
  const session = await ReaderSession.open(bookArgs(store, clock, { python: grader }));
  return { clock, grader, store, session };
}

/** Submits code and settles its grading with a miss. */
async function missCode(session: ReaderSession, grader: DeferredGrader, id: string, source: string) {
  const result = session.submitCode(id, source);
  await new Promise((resolve) => setTimeout(resolve, 0));
  grader.finish('fail', 'count([1, 2]) gave 0, expected 2');
  return result;
}

describe('the snapshot of a seeded session', () => {
  it('exercises: values, parts with the last verdict and input, hints, and a pending reveal with its values', async () => {
    const { session } = await seeded();
    const e2 = session.snapshot().exercises.e2;
    const n = Number(e2.values.n.text);
    expect(e2.values).toEqual({ n: { text: String(n), tex: String(n), ok: true } });
    await session.submit('e2', { p: String(2 * n + 1) });
    expect(session.snapshot().exercises.e2.parts).toEqual([
      {
        id: 'p',
        answerType: 'number',
        previewable: true,
        verdict: { part: 'p', status: 'fail', code: 'wrong-value', message: 'Not right yet. Check your working.' },
        lastInput: String(2 * n + 1),
      },
    ]);
    expect(session.snapshot().exercises.e2).toMatchObject({ lastStatus: 'fail', failsOnVariant: 1 });

    await session.reveal('e2');
    const pending = session.snapshot().exercises.e2;
    expect(pending.revealed).toEqual({
      variant: 0,
      values: {
        n: { text: String(n), tex: String(n), ok: true },
        '2*n': { text: String(2 * n), tex: String(2 * n), ok: true },
      },
    });
    // The question's values follow the new variant; its last input was on another one.
    expect(pending.parts[0].lastInput).toBeUndefined();

    const e1 = session.snapshot().exercises.e1;
    expect(e1.values).toEqual({});
    expect(e1).toMatchObject({ number: '1.1', chapter: 'one', kind: 'declarative', gated: true, hintsAvailable: 2 });
  });

  it('a locked exercise names its gate and the missing concepts with titles', async () => {
    const { session } = await seeded();
    expect(session.snapshot().exercises.e3).toMatchObject({
      locked: true,
      lock: { gateId: 'g1', missing: [{ id: 'a', title: 'Adding' }] },
      gated: false,
    });
  });

  it('code: the starter with the values written in, the last source, and the solution once revealed', async () => {
    const { session, grader } = await seeded();
    const c3 = session.snapshot().exercises.c3.code;
    expect(c3).toMatchObject({
      runtime: 'python',
      starter: 'n = 5\n',
      gradable: true,
      grader: { file: 'graders/count.py', function: 'check' },
    });
    expect(c3?.solution).toBeUndefined();
    await missCode(session, grader, 'c3', 'n = 5\nprint(n)');
    expect(session.snapshot().exercises.c3.code?.verdict).toEqual({
      part: 'code',
      status: 'fail',
      message: 'count([1, 2]) gave 0, expected 2',
    });
    await session.reveal('c3');
    const revealed = session.snapshot().exercises.c3;
    expect(revealed.code?.solution).toBe('n = 5\nprint(n)\n');
    await session.continueAfterReveal('c3');
    const moved = session.snapshot().exercises.c3;
    expect(moved.variant).not.toBe(0);
    // The starters of both variants read the same, so the code stays the learner's last.
    expect(moved.code).toMatchObject({ lastSource: 'n = 5\nprint(n)' });
    expect(moved.code?.verdict).toBeUndefined();

    await missCode(session, grader, 'c4', 'm = 1');
    await session.reveal('c4');
    await session.continueAfterReveal('c4');
    const c4 = session.snapshot().exercises.c4.code;
    expect(c4?.starter).toMatch(/^m = \d+\n$/u);
    expect(c4).toMatchObject({ earlierSource: 'm = 1' });
    expect(c4?.lastSource).toBeUndefined();
  });

  it('gates: missed concepts after a miss, with the explanation sentences', async () => {
    const { session } = await seeded();
    await session.submit('e1', { p: '6' });
    expect(session.snapshot().gates.g1).toEqual({
      id: 'g1',
      chapter: 'one',
      passed: false,
      certifies: [{ id: 'a', title: 'Adding', state: 'open' }],
      required: 2,
      counted: [],
      uncovered: [{ id: 'a', title: 'Adding' }],
      missed: [{ id: 'a', title: 'Adding' }],
      covering: ['e1', 'e2'],
      notCounted: [],
      needsReveal: [],
      remaining: 2,
      explanation: ['Pass 2 more exercises (0 of 2 so far).', 'Still to show: Adding.'],
    });
    await session.submit('e1', { p: '5' });
    expect(session.snapshot().gates.g1.explanation).toEqual(['Pass 1 more exercise (1 of 2 so far).']);
    expect(session.snapshot().gates.g1.missed).toEqual([]);
  });

  it('checks and explores as they start', async () => {
    const { session } = await seeded();
    const snapshot = session.snapshot();
    expect(snapshot.checks.k1).toEqual({
      id: 'k1',
      part: { id: 'k1', answerType: 'number', previewable: true },
      passed: false,
      revealed: false,
      hints: [],
      hintsAvailable: 1,
    });
    expect(snapshot.explores.x1).toEqual({
      id: 'x1',
      controlsLocked: true,
      predict: { answerType: 'number', committed: false, units: false },
    });
    expect(snapshot.concepts).toEqual({
      a: { id: 'a', title: 'Adding', state: 'open', missing: [] },
      b: { id: 'b', title: 'Borrowing', state: 'locked', missing: ['a'] },
      c: { id: 'c', title: 'Counting', state: 'open', missing: [] },
    });
    expect(snapshot.issues).toEqual([]);
  });
});
