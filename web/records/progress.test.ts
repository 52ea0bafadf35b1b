import { describe, expect, it } from 'vitest';
import { cardDue, cardToJson, firstCard, parseCard } from './cards';
import { Progress, ProgressError, minimumCover, progressSummary } from './progress';
import { type BookContent, buildProgressIndex, type ContentNode } from './progress-index';
import { MemoryStore } from './store';
import type { AttemptRecord, AttemptStatus, ConceptRecord, GateRecord, ShownRecord } from './types';
import { loadRecords } from './progress';
import { MonotonicClock } from './clock';
import { attempt as attemptOf } from './testing/records';

const DAY = 86_400_000;
const T0 = Date.UTC(2026, 4, 1, 8, 30);

const ex = (id: string, concepts: string[], variants = 1, extra: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:exercise',
  id,
  concepts,
  variants,
  children: [{ type: 'paragraph' }],
  ...extra,
});
const gate = (id: string, certifies: string[], exercises: string[], k?: number): ContentNode => ({
  type: 'fenn:gate',
  id,
  certifies,
  requires: k === undefined ? { kind: 'all', exercises } : { kind: 'k-of', k, exercises },
});

function book(concepts: Record<string, string[]>, chapters: Record<string, ContentNode[]>): BookContent {
  return {
    bookId: 'bk',
    graph: {
      concepts: Object.fromEntries(
        Object.entries(concepts).map(([id, requires]) => [id, { title: id.toUpperCase(), requires }]),
      ),
    },
    chapters: Object.entries(chapters).map(([file, children]) => ({ file, children: [{ type: 'section', children }] })),
  };
}

let seq = 0;
const attempt = (
  exerciseId: string,
  ts: number,
  status: AttemptStatus = 'pass',
  more: Partial<AttemptRecord> = {},
): AttemptRecord => attemptOf({ id: ++seq, bookId: 'bk', exerciseId, ts, status, ...more });
const shown = (exerciseId: string, variant: number, ts: number): ShownRecord => ({
  bookId: 'bk',
  exerciseId,
  variant,
  ts,
});

// a <- b (b needs a); gates open them one by one.
const locks = book(
  { a: [], b: ['a'] },
  {
    'one.md': [ex('a1', ['a'], 3), ex('a2', ['a']), gate('ga', ['a'], ['a1'])],
    'two.md': [ex('b1', ['b']), gate('gb', ['b'], ['b1'])],
  },
);

describe('progress index', () => {
  it('walks chapters depth first, keeps the first of an id and reads choice parts', () => {
    const index = buildProgressIndex(
      book(
        { c: [] },
        {
          'one.md': [
            ex('q', ['c'], 2, {
              children: [
                {
                  type: 'fenn:answer',
                  id: 'p',
                  answerType: 'choice',
                  options: { multiple: ' true ' },
                  choices: [{ id: 'x' }, { id: 'y' }, { id: 'x' }],
                },
                { type: 'fenn:answer', id: 'o', answerType: 'order', choices: [{ id: 'm' }] },
              ],
            }),
            ex('code', ['c'], 1, {
              grader: 'graders/g.py::grade',
              children: [{ type: 'fenn:answer', id: 'p', answerType: 'choice' }],
            }),
            ex('num', ['c'], 1, {
              children: [
                { type: 'fenn:answer', id: 'p', answerType: 'choice' },
                { type: 'fenn:answer', id: 'n', answerType: 'number' },
              ],
            }),
          ],
          'two.md': [ex('q', ['c'], 9), gate('g', ['c'], ['q', 'num', 'q'])],
        },
      ),
    );
    expect([...index.exercises.keys()]).toEqual(['q', 'code', 'num']);
    expect(index.exercises.get('q')).toEqual({
      id: 'q',
      concepts: ['c'],
      variants: 2,
      allChoice: true,
      code: false,
      order: 0,
      chapter: 'one.md',
      choiceParts: [{ id: 'p', options: ['x', 'y'], multiple: true }],
    });
    expect([index.exercises.get('code')?.allChoice, index.exercises.get('num')?.allChoice]).toEqual([false, false]);
    expect([index.exercises.get('code')?.code, index.exercises.get('num')?.code]).toEqual([true, false]);
    expect(index.gates.get('g')).toEqual({
      id: 'g',
      certifies: ['c'],
      requires: { kind: 'all', k: 2, exercises: ['q', 'num'] },
      order: 0,
      chapter: 'two.md',
    });
    expect(index.concepts.get('c')).toEqual({
      id: 'c',
      title: 'C',
      requires: [],
      order: 0,
      certifiedBy: ['g'],
      exercises: ['q', 'code', 'num'],
    });
  });
});

describe('exercise status', () => {
  const index = buildProgressIndex(book({ a: [] }, { 'one.md': [ex('one', ['a'], 1), ex('three', ['a'], 3)] }));

  it.each([
    [
      'a one-variant exercise after three fails offers nothing',
      'one',
      [0, 0, 0],
      { freshVariantOffered: false, failsOnVariant: 3 },
    ],
    [
      'a three-variant exercise after three fails offers the least recently seen other variant',
      'three',
      [0, 0, 0],
      { freshVariantOffered: true, offerReason: 'repeated-misses', offeredVariant: 2, failsOnVariant: 3 },
    ],
    ['two fails are not yet enough', 'three', [0, 0], { freshVariantOffered: false, failsOnVariant: 2 }],
  ] as [string, string, number[], object][])('%s', (_t, id, fails, expected) => {
    const shownRows = id === 'three' ? [shown(id, 1, T0 - 10), shown(id, 2, T0 - 20), shown(id, 0, T0 - 5)] : [];
    const p = new Progress(index, {
      shown: shownRows,
      attempts: fails.map((v, i) => attempt(id, T0 + i, 'fail', { variant: v })),
    });
    expect(p.exerciseStatus(id)).toMatchObject(expected);
  });

  it('offers an unspent variant after a reveal and reports why the current one is spent', () => {
    const p = new Progress(index, { attempts: [attempt('three', T0, 'fail', { revealed: true })] });
    // The reveal moved on to a fresh variant already.
    expect(p.exerciseStatus('three')).toMatchObject({
      currentVariant: 1,
      spent: false,
      unspentVariants: 2,
      revealSpendsLast: false,
    });
    const q = new Progress(index, {
      attempts: [attempt('three', T0, 'fail', { revealed: true }), attempt('three', T0 + 1, 'pass', { variant: 0 })],
    });
    expect(q.exerciseStatus('three')).toMatchObject({
      currentVariant: 0,
      spent: true,
      spentReason: 'revealed',
      offerReason: 'unspent',
      offeredVariant: 1,
      passed: true,
      passedForGate: false,
      notCountedReason: 'revealed',
    });
  });

  it('offers the variant that counts again sooner once every variant is spent', () => {
    const reveals = [0, 1, 2].map((v) => attempt('three', T0 + v * 1000, 'fail', { variant: v, revealed: true }));
    const p = new Progress(index, { attempts: [...reveals, attempt('three', T0 + 5000, 'pass', { variant: 2 })] });
    expect(p.exerciseStatus('three')).toMatchObject({
      currentVariant: 2,
      countsAgainAt: T0 + 2000 + DAY,
      offeredVariant: 0,
      offerReason: 'counts-sooner',
      offeredCountsAgainAt: T0 + DAY,
    });
    expect(p.countsAgainAt('three')).toBe(T0 + DAY);
    const off = new Progress(index, { attempts: reveals }, { recoveryMs: Infinity });
    expect(off.exerciseStatus('three')).toMatchObject({ exhausted: true });
    expect(off.countsAgainAt('three')).toBeUndefined();
  });
});

describe('gates and learning', () => {
  it('does not count a pass made while a prerequisite was missing, and counts a later one', () => {
    const records = { attempts: [attempt('b1', T0), attempt('a1', T0 + 10), attempt('b1', T0 + 20)] };
    const p = new Progress(buildProgressIndex(locks), records);
    expect(p.history('b1').passes.map((x) => [x.ts, x.counts, x.reason])).toEqual([
      [T0, false, 'locked'],
      [T0 + 20, true, undefined],
    ]);
    expect(p.gateStatus('ga')).toMatchObject({
      passed: true,
      passedAt: T0 + 10,
      recorded: false,
      met: true,
      remaining: 0,
    });
    expect(p.gateStatus('gb')).toMatchObject({ passed: true, passedAt: T0 + 20 });
    expect(p.isLearned('b')).toBe(true);
    expect(p.pending().gates).toEqual([
      { bookId: 'bk', gateId: 'ga', passedAt: T0 + 10 },
      { bookId: 'bk', gateId: 'gb', passedAt: T0 + 20 },
    ]);
    const early = new Progress(buildProgressIndex(locks), { attempts: [attempt('b1', T0)] });
    expect(early.exerciseStatus('b1')).toMatchObject({
      locked: true,
      missing: ['a'],
      openedBy: ['ga'],
      passed: true,
      passedForGate: false,
      notCountedReason: 'locked',
    });
    expect(early.conceptStatus('b', T0)).toEqual({
      conceptId: 'b',
      state: 'locked',
      missing: ['a'],
      certifiedBy: ['gb'],
    });
  });

  it('explains a k-of gate whose counted passes leave a concept uncovered', () => {
    const index = buildProgressIndex(
      book(
        { x: [], y: [] },
        {
          'one.md': [ex('p1', ['x']), ex('p2', ['x']), ex('p3', ['y']), gate('gk', ['x', 'y'], ['p1', 'p2', 'p3'], 2)],
        },
      ),
    );
    const p = new Progress(index, {
      attempts: [attempt('p1', T0), attempt('p2', T0 + 1), attempt('p3', T0 + 2, 'fail')],
    });
    expect(p.gateStatus('gk')).toEqual({
      gateId: 'gk',
      certifies: ['x', 'y'],
      passed: false,
      recorded: false,
      awaiting: [],
      met: false,
      required: 2,
      counted: ['p1', 'p2'],
      uncovered: ['y'],
      covering: ['p3'],
      notCounted: [],
      exhausted: [],
      needsReveal: [],
      recovering: [],
      remaining: 1,
    });
    const done = p.applyAttempt(attempt('p3', T0 + 3));
    expect(done.gates).toEqual([{ bookId: 'bk', gateId: 'gk', passedAt: T0 + 3 }]);
    expect(done.concepts.map((c) => [c.conceptId, c.state, c.dueAt])).toEqual([
      ['x', 'learned', cardDue(firstCard(T0 + 3))],
      ['y', 'learned', cardDue(firstCard(T0 + 3))],
    ]);
    expect(done.progress.gateStatus('gk')).toMatchObject({ passed: true, recorded: true });
    expect(done.progress.pending()).toEqual({ gates: [], concepts: [] });
  });

  it('rebuilds a malformed card of a concept whose gate is recorded', () => {
    const index = buildProgressIndex(locks);
    const gates: GateRecord[] = [{ bookId: 'bk', gateId: 'ga', passedAt: T0 }];
    const concepts: ConceptRecord[] = [
      { bookId: 'bk', conceptId: 'a', state: 'learned', card: { due: 'soon' }, dueAt: 5 },
    ];
    const r = new Progress(index, { gates, concepts }).reconcile();
    expect(r.issues).toEqual([{ conceptId: 'a', kind: 'card-rebuilt' }]);
    expect(r.gates).toEqual([]);
    expect(r.concepts).toEqual([
      { bookId: 'bk', conceptId: 'a', state: 'learned', card: firstCard(T0), dueAt: cardDue(firstCard(T0)) },
    ]);
    expect(r.progress.reconcile().issues).toEqual([]);
  });

  it.each([
    ['a stability the scheduler refuses', { stability: 0 }],
    ['an unknown scheduler state', { state: 7 }],
    ['a last review after the due time', { last_review: new Date(T0 + 400 * DAY).toISOString() }],
  ])('rebuilds a card with %s, so a review answer still records', (_t, flaw) => {
    const index = buildProgressIndex(locks);
    const card = { ...firstCard(T0 - 10 * DAY), ...flaw };
    const gates: GateRecord[] = [{ bookId: 'bk', gateId: 'ga', passedAt: T0 }];
    const concepts: ConceptRecord[] = [{ bookId: 'bk', conceptId: 'a', state: 'learned', card, dueAt: cardDue(card) }];
    const r = new Progress(index, { gates, concepts }).reconcile();
    expect(r.issues).toEqual([{ conceptId: 'a', kind: 'card-rebuilt' }]);
    expect(r.concepts).toEqual([
      { bookId: 'bk', conceptId: 'a', state: 'learned', card: firstCard(T0), dueAt: cardDue(firstCard(T0)) },
    ]);
    // Even a model that has not adopted the rebuilt row rates the concept when it is reviewed.
    const due = cardDue(firstCard(T0));
    const shownRow = new Progress(index, { gates, concepts }).applyShown(shown('a1', 1, due + 1));
    const change = shownRow.applyAttempt(attempt('a1', due + 2, 'pass', { variant: 1, review: true }));
    expect(change.ratings).toMatchObject([{ conceptId: 'a', rating: 'good', state: 'learned' }]);
  });

  it.each([
    [
      'a stored due time that disagrees with the card is repaired',
      { state: 'shaky', card: firstCard(T0), dueAt: 1 },
      [{ conceptId: 'a', kind: 'due-at-repaired' }],
      [['a', 'shaky', cardDue(firstCard(T0))]],
    ],
    [
      'a row that says learned without card or gate is dropped to not learned',
      { state: 'learned', dueAt: 9 },
      [{ conceptId: 'a', kind: 'not-learned' }],
      [['a', 'learned', undefined]],
    ],
    [
      'a stored card without a gate is learned from the beginning',
      { state: 'learned', card: firstCard(T0), dueAt: cardDue(firstCard(T0)) },
      [],
      [],
    ],
  ] as [string, Partial<ConceptRecord>, object[], unknown[][]][])('%s', (_t, row, issues, rows) => {
    const r = new Progress(buildProgressIndex(locks), {
      concepts: [{ bookId: 'bk', conceptId: 'a', state: 'open', ...row } as ConceptRecord],
    }).reconcile();
    expect(r.issues).toEqual(issues);
    expect(r.concepts.map((c) => [c.conceptId, c.state, c.dueAt])).toEqual(rows);
  });

  it('finds the smallest cover, greedily past sixteen candidates', () => {
    const few = [{ concepts: ['a'] }, { concepts: ['b'] }, { concepts: ['a', 'b'] }];
    expect(minimumCover(few, ['a', 'b'], 0)).toBe(1);
    expect(minimumCover(few, ['a', 'b'], 2)).toBe(2);
    expect(minimumCover(few, ['z'], 0)).toBeUndefined();
    const many = Array.from({ length: 20 }, (_, i) => ({ concepts: [`c${i % 4}`] }));
    expect(minimumCover(many, ['c0', 'c1', 'c2'], 1)).toBe(3);
    expect(minimumCover(many, ['c9'], 0)).toBeUndefined();
  });
});

describe('refusals', () => {
  const p = new Progress(buildProgressIndex(locks), { attempts: [attempt('a1', T0 + 100)] });
  it.each([
    [
      () => p.applyShown(shown('a1', 0, T0)),
      'shown row for exercise "a1" (variant 0) is stamped ' +
        T0 +
        `, before the latest stored row (${T0 + 100}); stamp every row with MonotonicClock so stamps strictly increase (SPEC 13), and do not persist this one`,
    ],
    [
      () => p.applyAttempt(attempt('a2', T0, 'fail', { revealed: true })),
      `reveal for exercise "a2" (variant 0) is stamped ${T0}, before`,
    ],
    [
      () => p.applyAttempt(attempt('a1', T0 + 100, 'pass', { variant: 3 })),
      'variant 3 of exercise "a1" does not exist; it has variants 0 to 2',
    ],
    [
      () => p.applyAttempt({ ...attempt('a1', T0 + 200), bookId: 'other' }),
      'record for book "other" given to progress of "bk"',
    ],
    [() => p.applyShown(shown('zz', 0, T0 + 200)), 'unknown exercise "zz"'],
    [() => p.gateStatus('nope'), 'unknown gate "nope"'],
    [() => p.conceptStatus('nope', T0), 'unknown concept "nope"'],
    [
      () => new Progress(buildProgressIndex(locks)).applyAttempt(attempt('b1', T0)),
      'exercise "b1" is locked until "a" is learned (gate "ga"); the reader must not submit it',
    ],
  ])('%#', (run, message) => {
    expect(run).toThrow(ProgressError);
    expect(run).toThrow(message);
  });
  it('accepts a row stamped the same as the latest', () => {
    expect(p.applyShown(shown('a1', 1, T0 + 100)).history('a1').currentVariant).toBe(1);
  });
});

describe('concept cards', () => {
  it('makes a first card rated Good that reads back the same', () => {
    const card = firstCard(T0);
    expect(card).toMatchObject({ state: 2, reps: 1, lapses: 0, last_review: new Date(T0).toISOString() });
    expect(card.scheduled_days).toBeGreaterThanOrEqual(3);
    expect(cardDue(card) - T0).toBe(card.scheduled_days * DAY);
    expect(parseCard(JSON.stringify(card))).toEqual(card);
    expect(parseCard({ ...card, due: cardDue(card), last_review: 'never' })).toEqual({
      ...card,
      last_review: undefined,
    });
  });
  it.each([[null], ['{'], [{ due: 'nope', stability: 1 }], [{ ...cardToJson(firstCard(T0)), reps: '1' }]])(
    'refuses %o',
    (value) => {
      expect(parseCard(value)).toBeUndefined();
    },
  );
});

describe('spaced reviews', () => {
  const index = buildProgressIndex(locks);
  const learned = new Progress(index, { attempts: [attempt('a1', T0)] }).reconcile().progress;
  const due = cardDue(learned.card('a') as ReturnType<typeof firstCard>);
  const review = (ts: number, status: AttemptStatus, more: Partial<AttemptRecord> = {}) =>
    attempt('a1', ts, status, { variant: 1, review: true, ...more });
  const presented = learned.applyShown(shown('a1', 1, due + 10));

  it.each([
    ['a pass without hints rates Good', review(due + 20, 'pass'), 'good', 'learned'],
    [
      'a pass after a hint rates Hard and keeps the state',
      review(due + 20, 'pass', { hintsUsed: 1 }),
      'hard',
      'learned',
    ],
    ['a fail rates Again and makes the concept shaky', review(due + 20, 'fail'), 'again', 'shaky'],
    ['a reveal rates Again', review(due + 20, 'fail', { revealed: true }), 'again', 'shaky'],
  ] as [string, AttemptRecord, string, string][])('%s', (_t, row, rating, state) => {
    const result = presented.applyAttempt(row);
    expect(result.ratings).toHaveLength(1);
    expect(result.ratings[0]).toMatchObject({ conceptId: 'a', rating, state });
    expect(result.ratings[0].dueAt).toBeGreaterThan(due + 20);
    expect(result.concepts).toEqual([
      { bookId: 'bk', conceptId: 'a', state, card: result.progress.card('a'), dueAt: result.ratings[0].dueAt },
    ]);
    expect(result.progress.conceptStatus('a', due + 21)).toMatchObject({ state, learnedState: state });
  });

  it('rates only the first review submission of a presentation', () => {
    const first = presented.applyAttempt(review(due + 20, 'fail'));
    const second = first.progress.applyAttempt(review(due + 30, 'pass'));
    expect(second.ratings).toEqual([]);
    expect(second.progress.conceptStatus('a', due + 31).learnedState).toBe('shaky');
  });

  it('never rates outside review, nor a concept not yet due', () => {
    expect(presented.applyAttempt(attempt('a1', due + 20, 'pass', { variant: 1 })).ratings).toEqual([]);
    const early = learned.applyShown(shown('a1', 1, due - 100));
    expect(early.applyAttempt(review(due - 50, 'pass')).ratings).toEqual([]);
  });

  it('is due, then not due after a Good review, and shaky stays until Good', () => {
    expect(learned.conceptStatus('a', due - 1)).toMatchObject({ state: 'learned', dueAt: due });
    expect(learned.conceptState('a', due)).toBe('due');
    const shaky = presented.applyAttempt(review(due + 20, 'fail')).progress;
    const dueAgain = cardDue(shaky.card('a') as ReturnType<typeof firstCard>);
    expect(shaky.conceptState('a', dueAgain)).toBe('due');
    const again = shaky.applyShown(shown('a1', 2, dueAgain + 1));
    const hard = again.applyAttempt(attempt('a1', dueAgain + 2, 'pass', { variant: 2, review: true, hintsUsed: 2 }));
    expect(hard.ratings[0]).toMatchObject({ rating: 'hard', state: 'shaky' });
  });

  it('builds one item for two due concepts practised by one exercise', () => {
    const idx = buildProgressIndex(
      book({ u: [], v: [] }, { 'one.md': [ex('uv', ['u', 'v'], 2), gate('g', ['u', 'v'], ['uv'])] }),
    );
    const p = new Progress(idx, { attempts: [attempt('uv', T0)] }).reconcile().progress;
    expect(p.reviewSession(T0 + 30 * DAY)).toEqual({
      now: T0 + 30 * DAY,
      items: [{ exerciseId: 'uv', variant: 1, concepts: ['u', 'v'], chapter: 'one.md' }],
      unavailable: [],
    });
  });

  it('alternates chapters and lists concepts no open exercise can review', () => {
    const idx = buildProgressIndex(
      book(
        { d1: [], d2: [], d3: [], p: [], q: ['p'] },
        {
          'one.md': [
            ex('e1', ['d1']),
            gate('g1', ['d1'], ['e1']),
            ex('e2', ['d2']),
            gate('g2', ['d2'], ['e2']),
            ex('qx', ['q']),
          ],
          'two.md': [ex('e3', ['d3']), gate('g3', ['d3'], ['e3'])],
        },
      ),
    );
    const qCard = firstCard(T0 - 10 * DAY);
    const p = new Progress(idx, {
      attempts: [attempt('e1', T0), attempt('e2', T0 + 1), attempt('e3', T0 + 2)],
      concepts: [{ bookId: 'bk', conceptId: 'q', state: 'learned', card: qCard, dueAt: cardDue(qCard) }],
    }).reconcile().progress;
    const queue = p.reviewSession(T0 + 30 * DAY);
    expect(queue.items.map((i) => i.exerciseId)).toEqual(['e1', 'e3', 'e2']);
    expect(queue.unavailable).toEqual(['q']);
  });

  it('picks the exercise reviewed longest ago, and another variant for a second item of it', () => {
    const idx = buildProgressIndex(
      book(
        { a: [], b: [] },
        {
          'one.md': [ex('ab', ['a', 'b'], 3), ex('a2', ['a']), gate('ga', ['a', 'b'], ['ab'])],
        },
      ),
    );
    const base = new Progress(idx, { attempts: [attempt('ab', T0)] }).reconcile().progress;
    const queue = base.reviewSession(T0 + 30 * DAY);
    expect(queue.items).toEqual([{ exerciseId: 'ab', variant: 1, concepts: ['a', 'b'], chapter: 'one.md' }]);
    const reviewed = base
      .applyAttempt(attempt('a2', T0 + 1, 'pass', { review: true }))
      .progress.applyAttempt(attempt('ab', T0 + 2, 'pass', { review: true })).progress;
    expect(reviewed.reviewSession(T0 + 30 * DAY).items[0].exerciseId).toBe('a2');
  });
});

describe('progress summary', () => {
  it('summarises a book from the store', async () => {
    const store = new MemoryStore();
    expect(await loadRecords(store, locks, T0)).toEqual({
      gates: [
        { id: 'ga', chapter: 'one.md', passed: false },
        { id: 'gb', chapter: 'two.md', passed: false },
      ],
      concepts: { shown: 0, total: 2 },
      dueItems: 0,
      started: false,
    });
    await store.addAttempt({ ...attempt('a1', T0), id: undefined });
    expect(await loadRecords(store, locks, T0 + 30 * DAY)).toEqual({
      gates: [
        { id: 'ga', chapter: 'one.md', passed: true },
        { id: 'gb', chapter: 'two.md', passed: false },
      ],
      concepts: { shown: 1, total: 2 },
      dueItems: 1,
      started: true,
    });
    expect(
      progressSummary(locks, { predictions: [{ bookId: 'bk', exploreId: 'x', ts: 1, answer: 1 }] }, T0).started,
    ).toBe(true);
  });
});

describe('stamps', () => {
  it('keep increasing when the wall clock goes back, and a row stamped before the latest is never stored', async () => {
    const store = new MemoryStore();
    let progress = new Progress(buildProgressIndex(locks));
    const clock = await MonotonicClock.fromStore(store);
    const wall = [T0 + 5000, T0 + 1000, T0 + 1000, T0 + 9000];
    for (const now of wall) {
      const row = shown('a1', 0, clock.next(now));
      progress = progress.applyShown(row);
      await store.addShown(row);
    }
    expect((await store.listShown('bk')).map((r) => r.ts)).toEqual([T0 + 5000, T0 + 5001, T0 + 5002, T0 + 9000]);

    // A row stamped straight from a wall clock that went back is refused before it reaches the store.
    const late = { ...attempt('a1', T0 + 8000), id: undefined };
    const write = async () => {
      const change = progress.applyAttempt(late);
      await store.addAttempt(late);
      return change;
    };
    await expect(write()).rejects.toThrow(
      `attempt for exercise "a1" (variant 0) is stamped ${T0 + 8000}, before the latest stored row (${T0 + 9000})`,
    );
    expect(await store.listAttempts('bk')).toEqual([]);
  });
});

describe('incremental and full builds', () => {
  it('give the same model for the same rows', () => {
    const idx = buildProgressIndex(
      book(
        { a: [], b: ['a'], c: ['b'] },
        {
          'one.md': [ex('a1', ['a'], 3), ex('a2', ['a'], 2), gate('ga', ['a'], ['a1', 'a2'], 1)],
          'two.md': [ex('b1', ['b'], 3), ex('b2', ['b', 'c'], 1), gate('gb', ['b'], ['b1']), gate('gc', ['c'], ['b2'])],
        },
      ),
    );
    // A fixed pseudo-random walk of shown rows and answers over the book.
    let seed = 7;
    const rand = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const ids = ['a1', 'a2', 'b1', 'b2'];
    let incremental = new Progress(idx);
    const shownRows: ShownRecord[] = [];
    const attempts: AttemptRecord[] = [];
    // What the reader would have written besides the rows: gate passes and concept rows.
    const gates: GateRecord[] = [];
    const concepts: ConceptRecord[] = [];
    for (let step = 0; step < 300; step++) {
      const id = ids[rand(ids.length)];
      const variant = rand(idx.exercises.get(id)?.variants ?? 1);
      const ts = T0 + step * 12 * 3600_000;
      if (rand(3) === 0) {
        const row = shown(id, variant, ts);
        incremental = incremental.applyShown(row);
        shownRows.push(row);
        continue;
      }
      const statuses: AttemptStatus[] = ['pass', 'fail', 'grader-error', 'pass'];
      const row = attempt(id, ts, statuses[rand(4)], {
        variant,
        revealed: rand(6) === 0,
        review: rand(2) === 0,
        hintsUsed: rand(2),
      });
      try {
        const change = incremental.applyAttempt(row);
        incremental = change.progress;
        attempts.push(row);
        gates.push(...change.gates);
        concepts.push(...change.concepts);
      } catch (error) {
        expect((error as Error).message).toMatch(/is locked until/);
      }
    }
    const full = new Progress(idx, { shown: shownRows, attempts, gates, concepts });
    expect(full.pending()).toEqual({ gates: [], concepts: [] });
    expect(concepts.some((c) => c.state === 'shaky')).toBe(true);
    const now = T0 + 400 * 12 * 3600_000;
    const view = (p: Progress) => ({
      exercises: ids.map((id) => p.exerciseStatus(id)),
      gates: ['ga', 'gb', 'gc'].map((id) => p.gateStatus(id)),
      concepts: ['a', 'b', 'c'].map((id) => p.conceptStatus(id, now)),
      review: p.reviewSession(now),
    });
    expect(attempts.length).toBeGreaterThan(100);
    expect(view(incremental)).toEqual(view(full));
  });
});

describe('with', () => {
  it('ignores rows of other books and unknown exercises and keeps the latest stamp', () => {
    const index = buildProgressIndex(locks);
    const base = new Progress(index, { shown: [shown('a1', 0, T0)], attempts: [attempt('a1', T0 + 10, 'fail')] });
    const other = { ...attempt('a1', T0 + 1000), bookId: 'elsewhere' };
    const added = [attempt('a1', T0 + 20), attempt('nowhere', T0 + 30), attempt('b1', T0 + 40)];
    const next = base.with({
      attempts: [other, ...added],
      shown: [{ ...shown('a2', 0, T0 + 2000), bookId: 'elsewhere' }],
    });
    const full = new Progress(index, {
      shown: [shown('a1', 0, T0)],
      attempts: [attempt('a1', T0 + 10, 'fail'), ...added].map((a, i) => ({ ...a, id: i + 1 })),
    });
    expect(next.latestTs).toBe(T0 + 40);
    expect(full.latestTs).toBe(T0 + 40);
    for (const id of ['a1', 'a2', 'b1']) {
      expect({ ...next.exerciseStatus(id) }).toEqual({ ...full.exerciseStatus(id) });
      expect(next.history(id).attempts).toBe(full.history(id).attempts);
    }
    expect(next.gateStatus('ga')).toEqual(full.gateStatus('ga'));
    // The earlier model is unchanged, and the later one still refuses rows stamped before its latest.
    expect(base.history('a1').attempts).toBe(1);
    expect(() => next.applyShown(shown('a2', 0, T0 + 39))).toThrow(/before the latest stored row \(/);
  });
});

describe('recorded gate passes', () => {
  it('keep their own stamp over a pass the rows imply earlier', () => {
    const index = buildProgressIndex(locks);
    const p = new Progress(index, {
      attempts: [attempt('a1', T0)],
      gates: [{ bookId: 'bk', gateId: 'ga', passedAt: T0 + 50 }],
    });
    expect(p.gateStatus('ga')).toMatchObject({ passed: true, recorded: true, passedAt: T0 + 50 });
    expect(p.pending().gates).toEqual([]);
  });
});
