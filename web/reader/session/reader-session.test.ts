import { describe, expect, it } from 'vitest';
import { MemoryStore, type LearnerStore } from '../../records/store';
import { attempt } from '../../records/testing/records';
import { ReaderSession, type OpenArgs } from './reader-session';
import { SessionError } from './session-error';
import { bookArgs, DeferredGrader, GRADERS, TestClock } from './testing/book';

const BOOK = 'book';

async function opened(
  options: { store?: LearnerStore; clock?: TestClock; grader?: DeferredGrader; more?: Partial<OpenArgs> } = {},
) {
  const store = options.store ?? new MemoryStore();
  const clock = options.clock ?? new TestClock();
  const grader = options.grader ?? new DeferredGrader();
  const session = await ReaderSession.open({ ...bookArgs(store, clock, { python: grader }), ...options.more });
  return { store, clock, grader, session };
}

/** Rejects with a SessionError of that code and message. */
async function refused(work: Promise<unknown> | (() => unknown), code: string, message?: string) {
  let error: unknown;
  try {
    await (typeof work === 'function' ? work() : work);
  } catch (e) {
    error = e;
  }
  expect(error).toBeInstanceOf(SessionError);
  expect((error as SessionError).code).toBe(code);
  if (message !== undefined) expect((error as SessionError).message).toBe(message);
}

/** The right answer to e2 or e4 on its current variant, from the snapshot's computed value. */
function doubled(session: ReaderSession): string {
  return String(2 * Number(session.snapshot().exercises.e2.values.n.text));
}

describe('opening', () => {
  it('installs the book, keeping the first install time across a new version', async () => {
    const { store, clock } = await opened();
    const first = await store.getBook(BOOK);
    expect(first).toEqual({ bookId: BOOK, version: '1.0.0', installedAt: clock.now });
    clock.advance(60_000);
    await opened({ store, clock, more: { version: '1.1.0', runtimeProfile: 'python@2026.1' } });
    expect(await store.getBook(BOOK)).toEqual({
      bookId: BOOK,
      version: '1.1.0',
      installedAt: first?.installedAt,
      runtimeProfile: 'python@2026.1',
    });
  });

  it('reconciles: passes found in the attempts are written as gate passes and concept cards', async () => {
    const store = new MemoryStore();
    const clock = new TestClock();
    const pass = (exerciseId: string, ts: number) =>
      attempt({ bookId: BOOK, exerciseId, ts, parts: [{ part: 'p', status: 'pass' }] });
    await store.addAttempt(pass('e1', clock.now - 2000));
    await store.addAttempt(pass('e2', clock.now - 1000));
    const { session } = await opened({ store, clock });
    expect(await store.listGates(BOOK)).toEqual([{ bookId: BOOK, gateId: 'g1', passedAt: clock.now - 1000 }]);
    const concepts = await store.listConcepts(BOOK);
    expect(concepts.map((c) => [c.conceptId, c.state])).toEqual([['a', 'learned']]);
    expect(session.snapshot().gates.g1.passed).toBe(true);
    expect(session.snapshot().exercises.e3.locked).toBe(false);
  });
});

describe('recording', () => {
  it('present writes one shown record of the current variant, and none for a locked exercise', async () => {
    const { store, session } = await opened();
    await session.present('e2');
    await session.present('e2');
    await session.present('e3');
    expect((await store.listShown(BOOK)).map((r) => [r.exerciseId, r.variant])).toEqual([['e2', 0]]);
    expect(session.snapshot().exercises.e2.presented).toBe(true);
    expect(session.snapshot().exercises.e3.presented).toBe(false);
  });

  it('stamps every record strictly later, with a stuck clock and one that goes backwards', async () => {
    const { store, clock, session } = await opened();
    await session.present('e1');
    await session.submit('e1', { p: '4' });
    clock.advance(-60_000);
    await session.submit('e1', { p: '4' });
    await session.requestHint('e1');
    const rows = [
      ...(await store.listShown(BOOK)),
      ...(await store.listAttempts(BOOK)),
      ...(await store.listHints(BOOK)),
    ].sort((a, b) => a.ts - b.ts);
    const stamps = rows.map((r) => r.ts);
    expect(stamps).toEqual([...new Set(stamps)]);
    expect(stamps[0]).toBe(new TestClock().now);
    expect(stamps.every(Number.isInteger)).toBe(true);
    expect(session.clockAhead).toBeGreaterThanOrEqual(60_000);
  });

  it('submit: blank and unreadable answers are not recorded; wrong and right ones are, with mistake hints', async () => {
    const { store, clock, session } = await opened();
    await session.present('e1');
    clock.advance(4000);

    const blank = await session.submit('e1', { p: '  ' });
    expect(blank).toMatchObject({ recorded: false, status: 'fail', variant: 0, gatesPassed: [], ratings: [] });
    expect(blank.verdicts).toEqual([
      { part: 'p', status: 'fail', code: 'syntax', message: 'Enter an answer before checking.' },
    ]);
    const units = await session.submit('e1', { p: '5 m' });
    expect(units.recorded).toBe(false);
    expect(units.verdicts.map((v) => v.code)).toEqual(['wrong-units']);
    const unknown = await session.submit('e1', { p: 'q + 1' });
    expect(unknown.verdicts.map((v) => v.code)).toEqual(['unknown-variable']);
    expect(await store.listAttempts(BOOK)).toEqual([]);

    const wrong = await session.submit('e1', { p: '-5' });
    expect(wrong).toMatchObject({ recorded: true, status: 'fail', responseMs: 4000 });
    expect(wrong.verdicts[0]).toMatchObject({ part: 'p', status: 'fail', code: 'sign' });
    expect(session.snapshot().exercises.e1.hints).toEqual([{ index: 1, mistake: 'sign', reason: 'mistake' }]);
    clock.advance(3000);
    const right = await session.submit('e1', { p: '5' });
    expect(right).toMatchObject({ recorded: true, status: 'pass', responseMs: 3000 });
    expect(right.verdicts).toEqual([{ part: 'p', status: 'pass', message: 'Correct.' }]);

    const attempts = await store.listAttempts(BOOK);
    expect(attempts.map(({ id: _id, parts: _parts, ...rest }) => rest)).toEqual([
      {
        bookId: BOOK,
        exerciseId: 'e1',
        variant: 0,
        ts: clock.now - 3000,
        status: 'fail',
        hintsUsed: 0,
        revealed: false,
        review: false,
        durationMs: 4000,
        submission: { p: '-5' },
      },
      {
        bookId: BOOK,
        exerciseId: 'e1',
        variant: 0,
        ts: clock.now,
        status: 'pass',
        hintsUsed: 1,
        revealed: false,
        review: false,
        durationMs: 3000,
        submission: { p: '5' },
      },
    ]);
    expect(attempts[0].parts).toMatchObject([{ part: 'p', status: 'fail', code: 'sign' }]);
    expect(await store.listHints(BOOK)).toEqual([
      {
        bookId: BOOK,
        exerciseId: 'e1',
        variant: 0,
        ts: clock.now - 3000 + 1,
        hint: 1,
        requested: false,
        mistake: 'sign',
      },
    ]);
  });

  it("with one part of two blank, records nothing and returns only the blank part's verdict", async () => {
    const store = new MemoryStore();
    const session = await ReaderSession.open({
      ...bookArgs(store, new TestClock(), {}),
      chapters: [
        {
          file: 'two-parts',
          children: [
            {
              type: 'fenn:exercise',
              id: 'pair',
              concepts: ['a'],
              children: [
                { type: 'fenn:answer', id: 'x', answerType: 'number', expect: '1' },
                { type: 'fenn:answer', id: 'y', answerType: 'number', expect: '2' },
              ],
            },
          ],
        },
      ],
    });
    const result = await session.submit('pair', { x: '1' });
    expect(result.verdicts).toEqual([
      { part: 'y', status: 'fail', code: 'syntax', message: 'Enter an answer before checking.' },
    ]);
    expect(result.recorded).toBe(false);
    expect(await store.listAttempts(BOOK)).toEqual([]);
    const both = await session.submit('pair', { x: '1', y: '3' });
    expect(both.verdicts.map((v) => [v.part, v.status])).toEqual([
      ['x', 'pass'],
      ['y', 'fail'],
    ]);
    expect((await store.listAttempts(BOOK))[0].submission).toEqual({ x: '1', y: '3' });
  });

  it('two quick submissions of the same answer are both recorded, in call order', async () => {
    const { store, session } = await opened();
    const [a, b] = await Promise.all([session.submit('e1', { p: '4' }), session.submit('e1', { p: '4' })]);
    expect([a.recorded, b.recorded]).toEqual([true, true]);
    const attempts = await store.listAttempts(BOOK);
    expect(attempts).toHaveLength(2);
    expect(attempts[1].ts).toBeGreaterThan(attempts[0].ts);
  });

  it('requestHint gives the requestable hints in order, skipping mistake hints, then no more', async () => {
    const { store, session } = await opened();
    for (let i = 0; i < 3; i++) await session.requestHint('e1');
    expect((await store.listHints(BOOK)).map((h) => [h.hint, h.requested])).toEqual([
      [0, true],
      [2, true],
    ]);
    const e1 = session.snapshot().exercises.e1;
    expect(e1.hints).toEqual([
      { index: 0, reason: 'request' },
      { index: 2, reason: 'request' },
    ]);
    expect(e1.hintsAvailable).toBe(0);
    expect(e1.hintsUsed).toBe(2);
  });

  it('refuses unknown ids, locked exercises and operations that do not fit the exercise', async () => {
    const { session } = await opened();
    await refused(session.submit('nope', {}), 'unknown-id', 'no exercise "nope" in book "book"');
    await refused(() => session.checkInline('nope', '1'), 'unknown-id', 'no check "nope" in book "book"');
    await refused(session.submit('e3', { p: '7' }), 'locked', 'exercise "e3" is locked until a is learned (gate "g1")');
    await refused(session.requestHint('e3'), 'locked');
    await refused(session.reveal('e3'), 'locked');
    await refused(
      session.submit('c1', { p: '1' }),
      'unsupported',
      'exercise "c1" is a code exercise: submit it with submitCode',
    );
    await refused(
      session.submitCode('e1', 'x = 1'),
      'unsupported',
      'exercise "e1" has no grader: it is checked by its answer parts (submit)',
    );
    await refused(session.runCode('e1', 'x = 1'), 'unsupported', 'exercise "e1" has no code to run');
    await refused(session.acceptFreshVariant('e1'), 'no-offer', 'exercise "e1" has no fresh variant on offer');
    // A failed operation does not block the next.
    expect((await session.submit('e1', { p: '5' })).recorded).toBe(true);
  });

  it('a store that fails leaves the session as it was, and the next operation works', async () => {
    const store = new MemoryStore();
    const { session } = await opened({ store });
    await session.present('e1');
    const before = session.snapshot();
    const original = store.transaction.bind(store);
    let fail = true;
    store.transaction = ((body: Parameters<typeof original>[0]) => {
      if (fail) return Promise.reject(new Error('disk full'));
      return original(body);
    }) as typeof store.transaction;
    await expect(session.submit('e1', { p: '5' })).rejects.toThrow('disk full');
    expect(session.snapshot()).toBe(before);
    expect(session.snapshot().exercises.e1.passed).toBe(false);
    fail = false;
    expect((await session.submit('e1', { p: '5' })).status).toBe('pass');
    expect(session.snapshot().exercises.e1.passed).toBe(true);
  });
});

describe('reveals and fresh variants', () => {
  it('previews a reveal: the last unspent variant needs a confirmation, a fresh one does not', async () => {
    const { session, clock } = await opened();
    expect(session.revealPreview('e1')).toEqual({
      variantChanges: false,
      nextCounts: false,
      passedForGate: false,
      needsConfirm: true,
      countsAgainAt: clock.now + 86_400_000,
    });
    expect(session.revealPreview('e2')).toMatchObject({ variantChanges: true, nextCounts: true, needsConfirm: false });
    expect(session.revealPreview('e3')).toBeUndefined();
    await refused(session.reveal('e1'), 'confirm-required');
  });

  it('a reveal is recorded, stays pending until the learner continues, and a passed variant cannot be revealed', async () => {
    const { store, session } = await opened();
    await session.present('e2');
    await session.reveal('e2');
    const reveal = (await store.listAttempts(BOOK))[0];
    expect(reveal).toMatchObject({ exerciseId: 'e2', variant: 0, status: 'fail', parts: [], revealed: true });
    expect(reveal.durationMs).toBeUndefined();
    expect(reveal.submission).toBeUndefined();
    const pending = session.snapshot().exercises.e2;
    expect(pending.revealed?.variant).toBe(0);
    expect(pending.variant).not.toBe(0);
    await session.present('e2');
    expect(await store.listShown(BOOK)).toHaveLength(1);
    await session.continueAfterReveal('e2');
    expect((await store.listShown(BOOK)).map((s) => s.variant)).toEqual([0, pending.variant]);
    expect(session.snapshot().exercises.e2.revealed).toBeUndefined();

    await session.submit('e2', { p: doubled(session) });
    await refused(
      session.reveal('e2'),
      'already-passed',
      'exercise "e2" is passed on this variant; its solution is already shown',
    );
  });

  it('offers a fresh variant after repeated misses and moves to it when accepted', async () => {
    const { store, session } = await opened();
    for (let i = 0; i < 3; i++) await session.submit('e2', { p: '1' });
    const offer = session.snapshot().exercises.e2.offer;
    expect(offer).toMatchObject({ reason: 'repeated-misses' });
    await session.acceptFreshVariant('e2');
    const shown = await store.listShown(BOOK);
    expect(shown[shown.length - 1].variant).toBe(offer?.variant);
    expect(session.snapshot().exercises.e2.variant).toBe(offer?.variant);
  });
});

describe('self-checks', () => {
  it('keeps verdicts in memory only; a pass stays after a later miss and is gone after reopening', async () => {
    const { store, session } = await opened();
    const miss = session.checkInline('k1', '-3');
    expect(miss.passed).toBe(false);
    expect(miss.snapshot.checks.k1.hints).toEqual([{ index: 1, mistake: 'sign', reason: 'mistake' }]);
    expect(session.checkInline('k1', '3')).toMatchObject({ passed: true, expected: '3' });
    const after = session.checkInline('k1', '4');
    expect(after.passed).toBe(true);
    expect(after.snapshot.checks.k1.part.lastInput).toBe('4');
    await session.requestHint('k1');
    await session.requestHint('k1');
    expect(session.snapshot().checks.k1.hints).toEqual([{ index: 0, reason: 'request' }]);
    expect(session.revealCheck('k1').checks.k1.revealed).toBe(true);
    expect(await store.listHints(BOOK)).toEqual([]);
    expect(await store.listAttempts(BOOK)).toEqual([]);
    const again = await opened({ store });
    expect(again.session.snapshot().checks.k1).toMatchObject({ passed: false, revealed: false, hints: [] });
  });
});

describe('sections, reviews and the overview', () => {
  it('sectionLock gives the gate lock only when every listed exercise is locked', async () => {
    const { session } = await opened();
    expect(session.sectionLock(['e3'])).toEqual({ gateId: 'g1', missing: [{ id: 'a', title: 'Adding' }] });
    expect(session.sectionLock(['e3', 'e1'])).toBeUndefined();
    expect(session.sectionLock(['e3', 'nope'])).toBeUndefined();
    expect(session.sectionLock([])).toBeUndefined();
  });

  async function learnedA() {
    const clock = new TestClock();
    const store = new MemoryStore();
    // The learner saw variant 2 of e4 last, so it is the current one.
    await store.addShown({ bookId: BOOK, exerciseId: 'e4', variant: 2, ts: clock.now - 10 });
    const ctx = await opened({ store, clock });
    await ctx.session.submit('e1', { p: '5' });
    await ctx.session.submit('e2', { p: doubled(ctx.session) });
    expect(ctx.session.snapshot().concepts.a.state).toBe('learned');
    const dueAt = ctx.session.snapshot().concepts.a.dueAt as number;
    clock.now = dueAt + 1000;
    return { ...ctx, dueAt };
  }

  it('presents a review item on another variant than the one just worked, wrapping round', async () => {
    const { session, store } = await learnedA();
    const host = session.reviewHost();
    expect(session.snapshot().exercises.e4.variant).toBe(2);
    const wrapped = await host.present('e4', 2);
    expect(wrapped).toMatchObject({ presented: true, variant: 0, concepts: ['a'], repeat: false });
    const kept = await host.present('e4', 1);
    expect(kept).toMatchObject({ presented: true, variant: 1 });
    expect(await host.present('e3', 0)).toEqual({ presented: false, reason: 'not-due' });
    const shown = await store.listShown(BOOK);
    expect(shown.slice(-2).map((s) => [s.exerciseId, s.variant])).toEqual([
      ['e4', 0],
      ['e4', 1],
    ]);
  });

  it('a review answer is marked as a review, timed from the presentation, and rates the concept', async () => {
    const { session, store, clock } = await learnedA();
    const host = session.reviewHost();
    const shown = await host.present('e1', 0);
    if (!shown.presented) throw new Error('not presented');
    clock.advance(2500);
    const result = await host.submit('e1', { p: '5' }, true, shown.ts);
    expect(result).toMatchObject({ recorded: true, status: 'pass', responseMs: 2500 });
    expect(result.ratings).toEqual([
      expect.objectContaining({ conceptId: 'a', title: 'Adding', rating: 'good', state: 'learned' }),
    ]);
    const last = (await store.listAttempts(BOOK)).at(-1);
    expect(last).toMatchObject({ exerciseId: 'e1', review: true, durationMs: 2500 });
    expect(host.since('e1', shown.ts)).toMatchObject({ submissions: 1, passed: true });
  });

  it('startReview runs the due items through the session and sums them up', async () => {
    const { session, store, clock } = await learnedA();
    const runner = session.startReview();
    for (let i = 0; i < 50 && !runner.snapshot().current?.presentedAt; i++) await new Promise((r) => setTimeout(r, 0));
    const first = runner.snapshot().current;
    expect(first).toMatchObject({ state: 'current', concepts: [{ id: 'a', title: 'Adding' }] });
    const id = first?.exerciseId as string;
    clock.advance(1000);
    await runner.reveal(id, { confirmSpendLast: true });
    expect(runner.snapshot().current).toMatchObject({ state: 'answered', first: { status: 'revealed' } });
    await runner.next();
    const done = runner.snapshot();
    expect(done.finished).toBe(true);
    expect(done.summary).toMatchObject({ answered: 1, revealed: 1, needsAnotherLook: [{ conceptId: 'a' }] });
    expect((await store.listAttempts(BOOK)).at(-1)).toMatchObject({ exerciseId: id, revealed: true, review: true });
    // Started once: one shown record for the one presentation.
    expect((await store.listShown(BOOK)).filter((r) => r.ts >= (first?.presentedAt as number))).toHaveLength(1);
    expect(session.snapshot().concepts.a.state).toBe('shaky');
    runner.close();
  });

  it('the knowledge overview counts concepts, names what certified them and what opens the locked ones', async () => {
    const { session, dueAt } = await learnedA();
    const overview = session.overview(dueAt - 1);
    expect(overview.counts).toEqual({ locked: 0, open: 2, learned: 1, due: 0, shaky: 0 });
    expect(overview.total).toBe(3);
    expect(overview.chapters.map((c) => [c.chapter, c.concepts.map((x) => x.id), c.gates.map((g) => g.id)])).toEqual([
      ['one', ['a'], ['g1']],
      ['two', ['b', 'c'], []],
    ]);
    const [a] = overview.chapters[0].concepts;
    expect(a.certifiedBy).toMatchObject({ gateId: 'g1', chapter: 'one' });
    expect(overview.chapters[1].concepts[0]).toMatchObject({ state: 'open', missing: [] });
    expect(Object.isFrozen(overview.chapters[0].concepts[0])).toBe(true);
    const fresh = await opened();
    const b = fresh.session.overview().chapters.find((c) => c.chapter === 'two')?.concepts[0];
    expect(b).toMatchObject({ id: 'b', state: 'locked', missing: [{ id: 'a', title: 'Adding' }] });
    expect(b?.opensAfter).toEqual({ gateId: 'g1', chapter: 'one' });
    expect(session.dueReviews(dueAt + 1000).items).toBeGreaterThan(0);
  });
});

describe('code exercises', () => {
  it('grades in order per exercise; a reveal while grading makes the result superseded', async () => {
    const { store, grader, session } = await opened();
    const first = session.submitCode('c1', 'def count(xs):\n    return 0\n');
    const second = session.submitCode('c1', 'def count(xs):\n    return len(xs)\n');
    await Promise.resolve();
    await Promise.resolve();
    expect(grader.waiting).toBe(1);
    await session.reveal('c1', { confirmSpendLast: true });
    grader.finish('fail');
    const one = await first;
    expect(one).toMatchObject({ recorded: false, notRecorded: 'superseded', status: 'grader-error' });
    expect(one.verdict.message).toBe(
      'The exercise changed while your code was being marked (you revealed the solution or moved to a fresh version), so this result was not recorded.',
    );
    expect(one.output).toEqual({ stdout: 'out\n', stderr: '', durationMs: 12 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(grader.waiting).toBe(1);
    grader.finish('pass', '  Nicely done. ');
    const two = await second;
    expect(two).toMatchObject({ recorded: true, status: 'pass' });
    expect(two.verdict).toEqual({
      part: 'code',
      status: 'pass',
      message: 'Correct. Nicely done.',
      comment: 'Nicely done.',
    });
    const attempts = await store.listAttempts(BOOK);
    expect(attempts.map((a) => [a.revealed, a.status])).toEqual([
      [true, 'fail'],
      [false, 'pass'],
    ]);
    expect(attempts[1].submission).toEqual({ code: 'def count(xs):\n    return len(xs)\n' });
    expect(grader.requests[1]).toMatchObject({
      grader: { file: 'graders/count.py', function: 'check', source: GRADERS['graders/count.py'] },
      timeoutMs: 4000,
    });
    expect(Number.isSafeInteger(grader.requests[1].seed)).toBe(true);
  });

  it('the second grading waits for the first one to be recorded, so it is not wrongly superseded', async () => {
    const { store, grader, session } = await opened();
    const first = session.submitCode('c1', 'a = 1');
    const second = session.submitCode('c1', 'a = 2');
    await new Promise((resolve) => setTimeout(resolve, 0));
    grader.finish('fail');
    await new Promise((resolve) => setTimeout(resolve, 0));
    grader.finish('fail');
    expect((await first).recorded).toBe(true);
    expect((await second).recorded).toBe(true);
    expect((await store.listAttempts(BOOK)).map((a) => (a.submission as { code: string }).code)).toEqual([
      'a = 1',
      'a = 2',
    ]);
  });

  it.each([
    ['blank source', '  \n ', 'blank', 'fail', 'Write some code first, then submit it.'],
    [
      'no runtime for the language',
      'x = 1',
      'runtime',
      'grader-error',
      'This reader cannot run code in this language yet, so your code could not be marked. Nothing was recorded.',
    ],
  ])('%s is not recorded', async (_name, source, reason, status, message) => {
    const { store, session } = await opened({ more: { codeGraders: {} } });
    const result = await session.submitCode('c1', source);
    expect(result).toMatchObject({ recorded: false, notRecorded: reason, status, verdict: { part: 'code', message } });
    expect(await store.listAttempts(BOOK)).toEqual([]);
  });

  it('a runtime that throws is not recorded and names the engine error', async () => {
    const { store, grader, session } = await opened();
    const result = session.submitCode('c1', 'x = 1');
    await new Promise((resolve) => setTimeout(resolve, 0));
    grader.crash(new TypeError('worker died'));
    expect(await result).toMatchObject({
      recorded: false,
      notRecorded: 'runtime',
      engineError: 'TypeError: worker died',
      verdict: {
        message:
          'Your code could not be marked because Python could not run here. Nothing was recorded, so it does not count against you. Try again.',
      },
    });
    expect(await store.listAttempts(BOOK)).toEqual([]);
  });

  it('a grader the book does not have records a grader-error that does not count against the learner', async () => {
    const { store, session } = await opened({ more: { showBookErrors: true } });
    const result = await session.submitCode('c2', 'x = 1');
    expect(result).toMatchObject({ recorded: true, status: 'grader-error' });
    expect(result.verdict.message).toBe(
      'This question has a problem in the book, so your answer could not be marked. It does not count against you.',
    );
    const message =
      'two: exercise "c2" names grader "graders/missing.py::check", but the book has no such file or function. ' +
      'Add the file under graders/ or fix the :grader: option.';
    expect(result.verdict.bookError).toBe(message);
    expect((await store.listAttempts(BOOK))[0].parts).toEqual([
      { part: 'code', status: 'grader-error', code: 'grader-crashed', message },
    ]);
    expect(session.snapshot().exercises.c2.code).toMatchObject({ gradable: false, lastSource: 'x = 1' });
  });
});

describe('predictions', () => {
  it('commits a prediction once; blanks and unreadable answers are not committed', async () => {
    const { store, session } = await opened();
    expect(session.snapshot().explores.x1).toMatchObject({
      controlsLocked: true,
      predict: { answerType: 'number', committed: false, units: false },
    });
    expect(await session.predict('x1', ' ')).toMatchObject({
      committed: false,
      problem: { code: 'syntax', message: 'Enter an answer before checking.' },
    });
    expect(await session.predict('x1', '5 kg')).toMatchObject({ committed: false, problem: { code: 'wrong-units' } });
    expect(await store.listPredictions(BOOK)).toEqual([]);

    const wrong = await session.predict('x1', '5');
    expect(wrong).toMatchObject({ committed: true, correct: false, expected: { text: '6' } });
    const again = await session.predict('x1', '6');
    expect(again).toMatchObject({ committed: true, correct: false });
    const stored = await store.listPredictions(BOOK);
    expect(stored.map(({ id: _id, ...p }) => p)).toEqual([
      { bookId: BOOK, exploreId: 'x1', ts: new TestClock().now, answer: '5', correct: false },
    ]);
    expect(session.snapshot().explores.x1).toMatchObject({
      controlsLocked: false,
      predict: { committed: true, answer: '5', correct: false, expected: { text: '6' } },
    });
    expect(session.previewPredict('x1', '2 * 3')?.value).toBe('6');
  });

  it('a broken prediction is stored without correct and unlocks the explore', async () => {
    const { store, session } = await opened({ more: { showBookErrors: true } });
    expect(session.snapshot().explores.x2.bookError).toBe(
      'explore "x2", model: y: has no real value (division by zero)',
    );
    expect(await session.predict('x2', '1')).toMatchObject({ committed: true });
    const [stored] = await store.listPredictions(BOOK);
    expect(stored.correct).toBeUndefined();
    expect(session.snapshot().explores.x2.controlsLocked).toBe(false);
  });

  it('an explore without a prediction is open and refuses predict', async () => {
    const { session } = await opened();
    expect(session.snapshot().explores.x3).toEqual({ id: 'x3', controlsLocked: false });
    await refused(session.predict('x3', '1'), 'no-predict', 'explore "x3" has no prediction');
    await refused(session.predict('nope', '1'), 'unknown-id', 'no explore "nope" in book "book"');
  });

  it('a committed prediction is read back after reopening', async () => {
    const { store, session } = await opened();
    await session.predict('x1', '6');
    const reopened = await opened({ store });
    expect(reopened.session.snapshot().explores.x1).toMatchObject({
      controlsLocked: false,
      predict: { committed: true, correct: true },
    });
  });
});

describe('snapshots', () => {
  it('is deep-frozen, reused until a change, and handed to listeners after each change', async () => {
    const { session } = await opened();
    const first = session.snapshot();
    expect(session.snapshot()).toBe(first);
    expect(Object.isFrozen(first.exercises.e1.parts[0])).toBe(true);
    const seen: number[] = [];
    const stop = session.subscribe((s) => seen.push(s.version));
    await session.requestHint('e1');
    const refreshed = session.refresh();
    stop();
    await session.requestHint('e1');
    expect(seen).toEqual([first.version + 1, first.version + 2]);
    expect(refreshed.version).toBe(first.version + 2);
    expect(session.snapshot().version).toBe(first.version + 3);
  });

  it.each([
    [6 * 60_000, true],
    [4 * 60_000, false],
  ])('a clock %d ms behind the stored progress warns: %s', async (behind, warns) => {
    const store = new MemoryStore();
    const clock = new TestClock();
    await store.addShown({ bookId: BOOK, exerciseId: 'e1', variant: 0, ts: clock.now + behind });
    const { session } = await opened({ store, clock });
    expect(session.snapshot()).toMatchObject({ clockAheadMs: behind, clockAheadWarning: warns });
  });
});
