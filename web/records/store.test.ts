import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { MonotonicClock } from './clock';
import { DRIVER_CLOSED, type SqlDriver, sqlDriver } from './driver';
import { StoreError } from './errors';
import { openNodeSqlite } from './node-sqlite';
import { PROGRESS_LISTS } from './profile';
import { LearnerStore, MemoryStore } from './store';
import { attempt as attemptOf } from './testing/records';
import type { AttemptRecord, MarkRecord } from './types';

const dir = mkdtempSync(join(tmpdir(), 'fenn-store-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
let files = 0;

async function sqlStore(): Promise<{ store: LearnerStore; driver: SqlDriver }> {
  const driver = openNodeSqlite(join(dir, `p${files++}.sqlite3`));
  return { store: await LearnerStore.open(driver), driver };
}

const backends: [string, () => Promise<LearnerStore>][] = [
  ['memory', async () => new MemoryStore()],
  ['sqlite', async () => (await sqlStore()).store],
];

/** A failed attempt on part "a", the store's cases' usual row. */
const attempt = (over: Partial<AttemptRecord> = {}): AttemptRecord =>
  attemptOf({ status: 'fail', parts: [{ part: 'a', status: 'fail' }], ...over });
const mark = (over: Partial<MarkRecord> = {}): MarkRecord => ({
  bookId: 'b',
  chapter: 'one',
  kind: 'question',
  anchor: { block: 'p1' },
  createdAt: 5,
  updatedAt: 5,
  ...over,
});

async function outcome<T>(promise: Promise<T>): Promise<T | { error: string; message: string }> {
  try {
    return await promise;
  } catch (error) {
    return { error: (error as StoreError).code ?? (error as Error).name, message: (error as Error).message };
  }
}

/** Each case runs on a fresh store of each backend and must answer the same on both. */
const cases: [string, (s: LearnerStore) => Promise<unknown>, unknown][] = [
  [
    'ids come in call order',
    async (s) => {
      const a = s.addAttempt(attempt());
      const b = s.addAttempt(attempt({ ts: 11, status: 'pass', parts: [{ part: 'a', status: 'pass' }] }));
      return [await a, await b, (await s.listAttempts('b')).map((r) => [r.id, r.status])];
    },
    [
      1,
      2,
      [
        [1, 'fail'],
        [2, 'pass'],
      ],
    ],
  ],
  [
    'attempts read back exactly, filtered by exercise',
    async (s) => {
      await s.addAttempt(
        attempt({ submission: { z: [1, { y: 2, x: 1 }] }, durationMs: 40, hintsUsed: 2, revealed: true, review: true }),
      );
      await s.addAttempt(attempt({ exerciseId: 'f', ts: 12 }));
      await s.addAttempt(attempt({ bookId: 'other', ts: 13 }));
      return [await s.listAttempts('b', 'e'), (await s.listAttempts('b')).length];
    },
    [
      [
        {
          id: 1,
          bookId: 'b',
          exerciseId: 'e',
          variant: 0,
          ts: 10,
          status: 'fail',
          parts: [{ part: 'a', status: 'fail' }],
          hintsUsed: 2,
          revealed: true,
          review: true,
          durationMs: 40,
          submission: { z: [1, { x: 1, y: 2 }] },
        },
      ],
      2,
    ],
  ],
  [
    'a duration too large to store as an integer is refused, and the history stays readable',
    async (s) => {
      const refused = await outcome(s.addAttempt(attempt({ durationMs: 1e300 })));
      await s.addAttempt(attempt({ durationMs: Number.MAX_SAFE_INTEGER }));
      return [refused, (await s.listAttempts('b')).map((r) => r.durationMs)];
    },
    [
      { error: 'invalid-record', message: 'Invalid attempt:\n  attempt.durationMs: expected a finite number >= 0' },
      [Number.MAX_SAFE_INTEGER],
    ],
  ],
  [
    'books are replaced on install and listed by id',
    async (s) => {
      await s.installBook({ bookId: 'z', version: '1', installedAt: 3 });
      await s.installBook({ bookId: 'a', version: '1', installedAt: 1, runtimeProfile: 'py' });
      await s.installBook({ bookId: 'a', version: '2', installedAt: 2 });
      return [await s.listBooks(), await s.getBook('missing')];
    },
    [
      [
        { bookId: 'a', version: '2', installedAt: 2 },
        { bookId: 'z', version: '1', installedAt: 3 },
      ],
      undefined,
    ],
  ],
  [
    'texts sort by code point on both backends',
    async (s) => {
      for (const bookId of ['b\u{10000}', 'b\uFF21', 'bz', 'B'])
        await s.installBook({ bookId, version: '1', installedAt: 1 });
      return (await s.listBooks()).map((b) => b.bookId);
    },
    ['B', 'bz', 'b\uFF21', 'b\u{10000}'],
  ],
  [
    'shown rows and hints keep insertion order',
    async (s) => {
      await s.addShown({ bookId: 'b', exerciseId: 'e', variant: 1, ts: 9 });
      await s.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 3 });
      await s.addHint({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 8, hint: 1, requested: false, mistake: 'sign' });
      await s.addHint({ bookId: 'b', exerciseId: 'f', variant: 0, ts: 2, hint: 0, requested: true });
      return [(await s.listShown('b')).map((r) => r.ts), await s.listHints('b', 'e'), (await s.listHints('b')).length];
    },
    [[9, 3], [{ bookId: 'b', exerciseId: 'e', variant: 0, ts: 8, hint: 1, requested: false, mistake: 'sign' }], 2],
  ],
  [
    'predictions get ids and keep their answers',
    async (s) => {
      await s.addPrediction({ bookId: 'b', exploreId: 'x', ts: 1, answer: { b: 1, a: null }, correct: false });
      await s.addPrediction({ bookId: 'b', exploreId: 'y', ts: 2, answer: 'up' });
      return s.listPredictions('b', 'x');
    },
    [{ id: 1, bookId: 'b', exploreId: 'x', ts: 1, answer: { a: null, b: 1 }, correct: false }],
  ],
  [
    'concepts upsert and list due ones in order',
    async (s) => {
      await s.upsertConcept({ bookId: 'b', conceptId: 'm', state: 'learned', card: { k: 1 }, dueAt: 50 });
      await s.upsertConcept({ bookId: 'b', conceptId: 'a', state: 'learned', dueAt: 50 });
      await s.upsertConcept({ bookId: 'a', conceptId: 'z', state: 'learned', dueAt: 50 });
      await s.upsertConcept({ bookId: 'b', conceptId: 'k', state: 'open' });
      await s.upsertConcept({ bookId: 'b', conceptId: 'm', state: 'shaky', dueAt: 10 });
      return [
        (await s.listDueConcepts(50)).map((c) => `${c.bookId}/${c.conceptId}`),
        (await s.listDueConcepts(49, 'b')).map((c) => c.conceptId),
        await s.getConcept('b', 'm'),
        (await s.listConcepts('b')).map((c) => c.conceptId),
      ];
    },
    [['b/m', 'a/z', 'b/a'], ['m'], { bookId: 'b', conceptId: 'm', state: 'shaky', dueAt: 10 }, ['a', 'k', 'm']],
  ],
  [
    'the first gate pass is never overwritten',
    async (s) => {
      const first = await s.recordGatePass({ bookId: 'b', gateId: 'g', passedAt: 7 });
      const second = await s.recordGatePass({ bookId: 'b', gateId: 'g', passedAt: 3 });
      await s.recordGatePass({ bookId: 'b', gateId: 'a', passedAt: 7 });
      await s.recordGatePass({ bookId: 'b', gateId: 'z', passedAt: 1 });
      return [first, second, (await s.listGates('b')).map((g) => `${g.gateId}@${g.passedAt}`)];
    },
    [true, false, ['z@1', 'a@7', 'g@7']],
  ],
  [
    'blank working and empty scratch delete what was saved',
    async (s) => {
      await s.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 0, lines: ['x = 2'], updatedAt: 1 });
      await s.saveScratch({
        bookId: 'b',
        exerciseId: 'e',
        variant: 0,
        strokes: [{ pointer: 'pen', points: [0.123456, 1, 0.333] }],
        updatedAt: 1,
      });
      const saved = [await s.loadWorking('b', 'e', 0), await s.loadScratch('b', 'e', 0)];
      await s.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 0, lines: ['  ', ''], updatedAt: 2 });
      await s.saveScratch({ bookId: 'b', exerciseId: 'e', variant: 0, strokes: [], updatedAt: 2 });
      return [...saved, await s.loadWorking('b', 'e', 0), await s.loadScratch('b', 'e', 0)];
    },
    [
      { bookId: 'b', exerciseId: 'e', variant: 0, lines: ['x = 2'], updatedAt: 1 },
      {
        bookId: 'b',
        exerciseId: 'e',
        variant: 0,
        strokes: [{ pointer: 'pen', points: [0.1235, 1, 0.33] }],
        updatedAt: 1,
      },
      undefined,
      undefined,
    ],
  ],
  [
    'marks are added, replaced whole and removed',
    async (s) => {
      const id = await s.addMark(mark({ note: 'why?' }));
      const replaced = await s.updateMark(mark({ id, updatedAt: 9, resolvedAt: 9 }));
      const wrongBook = await s.updateMark(mark({ id, bookId: 'other' }));
      const listed = await s.listMarks('b');
      return [
        id,
        replaced,
        wrongBook,
        listed,
        await s.removeMark('b', id),
        await s.removeMark('b', id),
        await s.listMarks('b'),
      ];
    },
    [
      1,
      true,
      false,
      [
        {
          id: 1,
          bookId: 'b',
          chapter: 'one',
          kind: 'question',
          anchor: { block: 'p1' },
          createdAt: 5,
          updatedAt: 9,
          resolvedAt: 9,
        },
      ],
      true,
      false,
      [],
    ],
  ],
  [
    'the latest stamp spans the four stamped tables',
    async (s) => {
      const empty = await s.lastTimestamp();
      await s.addAttempt(attempt({ ts: 10 }));
      await s.addHint({ bookId: 'x', exerciseId: 'e', variant: 0, ts: 30, hint: 0, requested: true });
      await s.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 20 });
      await s.addMark(mark({ createdAt: 99, updatedAt: 99 }));
      return [empty, await s.lastTimestamp()];
    },
    [undefined, 30],
  ],
  [
    'argument checks reject before queueing',
    async (s) =>
      Promise.all([
        outcome(s.getBook('')),
        outcome(s.listAttempts('b', '')),
        outcome(s.loadWorking('b', 'e', -1)),
        outcome(s.removeMark('b', 0)),
        outcome(s.listDueConcepts(1.5)),
        outcome(s.getConcept('b', '')),
        outcome(s.listPredictions('b', '')),
      ]),
    [
      { error: 'invalid-record', message: 'bookId must be a non-empty string' },
      { error: 'invalid-record', message: 'exerciseId must be a non-empty string' },
      { error: 'invalid-record', message: 'variant must be an integer >= 0' },
      { error: 'invalid-record', message: 'id must be an integer >= 1 (a mark id from addMark or listMarks)' },
      { error: 'invalid-record', message: 'now must be an integer timestamp in milliseconds' },
      { error: 'invalid-record', message: 'conceptId must be a non-empty string' },
      { error: 'invalid-record', message: 'exploreId must be a non-empty string' },
    ],
  ],
  [
    'a failing transaction leaves nothing half-written',
    async (s) => {
      const failed = await outcome(
        s.transaction(async (tx) => {
          await tx.addAttempt(attempt());
          await tx.recordGatePass({ bookId: 'b', gateId: 'g', passedAt: 10 });
          await tx.upsertConcept({ bookId: 'b', conceptId: 'c', state: 'learned' });
          throw new Error('grader went away');
        }),
      );
      return [
        failed,
        await s.listAttempts('b'),
        await s.listGates('b'),
        await s.listConcepts('b'),
        await s.lastTimestamp(),
      ];
    },
    [{ error: 'Error', message: 'grader went away' }, [], [], [], undefined],
  ],
  [
    'a failing transaction puts replaced and removed records back',
    async (s) => {
      await s.upsertConcept({ bookId: 'b', conceptId: 'c', state: 'open' });
      const id = await s.addMark(mark({ note: 'first' }));
      await s.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 0, lines: ['x = 1'], updatedAt: 1 });
      const failed = await outcome(
        s.transaction(async (tx) => {
          await tx.upsertConcept({ bookId: 'b', conceptId: 'c', state: 'learned', dueAt: 5 });
          await tx.updateMark(mark({ id, note: 'second', updatedAt: 6 }));
          await tx.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 0, lines: ['x = 2'], updatedAt: 2 });
          await tx.removeMark('b', id);
          throw new Error('stop');
        }),
      );
      return [
        failed,
        await s.listConcepts('b'),
        (await s.listMarks('b')).map((m) => m.note),
        (await s.loadWorking('b', 'e', 0))?.lines,
      ];
    },
    [{ error: 'Error', message: 'stop' }, [{ bookId: 'b', conceptId: 'c', state: 'open' }], ['first'], ['x = 1']],
  ],
  [
    'a scratch plot goes out with its lines in the export and comes back on import',
    async (s) => {
      const plot = { rows: [{ line: 1, series: 2 }], lo: -3, hi: 3, x: -1, ranged: true, sliders: { k: 0.5 } };
      await s.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 1, lines: ['v = 3', 'k*x^2'], updatedAt: 7, plot });
      const text = JSON.stringify(await s.exportProfile());
      await s.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 1, lines: ['gone'], updatedAt: 8 });
      await s.importProfile(text, { replace: true });
      return [JSON.parse(text).version, await s.loadWorking('b', 'e', 1)];
    },
    [
      5,
      {
        bookId: 'b',
        exerciseId: 'e',
        variant: 1,
        lines: ['v = 3', 'k*x^2'],
        updatedAt: 7,
        plot: { rows: [{ line: 1, series: 2 }], lo: -3, hi: 3, x: -1, ranged: true, sliders: { k: 0.5 } },
      },
    ],
  ],
  [
    'imported ids list in order and new ids follow the largest',
    async (s) => {
      await s.importProfile({
        format: 'fennwold-profile',
        version: 4,
        books: [],
        shown: [],
        hints: [],
        predictions: [],
        concepts: [],
        gates: [],
        working: [],
        scratch: [],
        marks: [],
        reader: {},
        attempts: [attempt({ id: 5, ts: 1 }), attempt({ id: 2, ts: 2 })],
      });
      const next = await s.addAttempt(attempt({ ts: 3 }));
      return [next, (await s.listAttempts('b')).map((a) => [a.id, a.ts])];
    },
    [
      6,
      [
        [2, 2],
        [5, 1],
        [6, 3],
      ],
    ],
  ],
  [
    'a failing write inside a transaction rolls back the writes before it',
    async (s) => {
      const failed = await outcome(
        s.transaction(async (tx) => {
          await tx.addAttempt(attempt());
          await tx.addAttempt(attempt({ ts: 11, id: 1 } as AttemptRecord));
        }),
      );
      return [(failed as { error: string }).error, await s.listAttempts('b')];
    },
    ['invalid-record', []],
  ],
  [
    'nested transactions commit and roll back by level',
    async (s) => {
      const result = await s.transaction(async (tx) => {
        await tx.addAttempt(attempt());
        const inner = await outcome(
          tx.transaction(async (t2) => {
            await t2.addAttempt(attempt({ ts: 11 }));
            throw new Error('inner');
          }),
        );
        await tx.transaction(async (t2) => {
          await t2.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 12 });
        });
        return inner;
      });
      return [result, (await s.listAttempts('b')).map((a) => a.ts), (await s.listShown('b')).map((r) => r.ts)];
    },
    [{ error: 'Error', message: 'inner' }, [10], [12]],
  ],
  [
    'a call on a finished transaction fails with transaction-closed',
    async (s) => {
      let kept: LearnerStore | undefined;
      let late: Promise<unknown> | undefined;
      await s.transaction(async (tx) => {
        kept = tx;
        void tx.addAttempt(attempt());
        // Made while the body runs, but its turn comes after the body has returned.
        late = tx.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 1 });
      });
      return [
        await outcome(late as Promise<unknown>),
        await outcome((kept as LearnerStore).listAttempts('b')),
        (await s.listAttempts('b')).length,
        (await s.listShown('b')).length,
      ];
    },
    [
      {
        error: 'transaction-closed',
        message: 'This transaction has finished; use the store, or start a new transaction',
      },
      {
        error: 'transaction-closed',
        message: 'This transaction has finished; use the store, or start a new transaction',
      },
      1,
      0,
    ],
  ],
  [
    'calls on the store wait for a transaction to end',
    async (s) => {
      const order: string[] = [];
      const tx = s.transaction(async (t) => {
        await t.addAttempt(attempt());
        order.push('body');
      });
      const after = s.listAttempts('b').then((list) => {
        order.push(`list ${list.length}`);
      });
      await Promise.all([tx, after]);
      return order;
    },
    ['body', 'list 1'],
  ],
  [
    'rows after a mark: attempts after an id, shown rows and hints after a row, the marks of all three, attempts by id',
    async (s) => {
      const empty = await s.progressMark('b');
      await s.addAttempt(attempt({ ts: 1_000_010 }));
      await s.addAttempt(attempt({ bookId: 'other', ts: 11 }));
      await s.addAttempt(attempt({ exerciseId: 'f', ts: 12 }));
      for (const [bookId, ts] of [
        ['b', 20],
        ['other', 21],
        ['b', 22],
      ] as const) {
        await s.addShown({ bookId, exerciseId: 'e', variant: 0, ts });
        await s.addHint({ bookId, exerciseId: 'e', variant: 0, ts: ts + 100, hint: 0, requested: true });
      }
      return [
        empty,
        await s.progressMark('b'),
        (await s.listAttemptTimeline('b', ['f'], 1)).map((a) => [a.id, a.exerciseId, a.parts.length]),
        (await s.listShownAfter('b', 1)).map((r) => r.ts),
        (await s.listHintsAfter('b', 1)).map((r) => r.ts),
        (await s.listAttemptsById('b', [3, 2, 1, 99])).map((a) => [a.id, a.ts, a.parts.length]),
        await outcome(s.listShownAfter('b', -1)),
        await outcome(s.listAttemptsById('b', [1.5])),
      ];
    },
    [
      {
        attempts: { count: 0, lastId: 0, lastTs: 0 },
        shown: { count: 0, lastId: 0, lastTs: 0 },
        hints: { count: 0, lastId: 0, lastTs: 0 },
        cleared: 0,
      },
      {
        attempts: { count: 2, lastId: 3, lastTs: 12 },
        shown: { count: 2, lastId: 3, lastTs: 22 },
        hints: { count: 2, lastId: 3, lastTs: 122 },
        cleared: 0,
      },
      [[3, 'f', 1]],
      [22],
      [122],
      [
        [1, 1_000_010, 1],
        [3, 12, 1],
      ],
      { error: 'invalid-record', message: 'afterRow must be an integer >= 0' },
      { error: 'invalid-record', message: 'ids[0] must be an integer >= 0' },
    ],
  ],
  [
    'the export writes every attempt in canonical form, optional members only when present',
    async (s) => {
      await s.addAttempt(attempt({ submission: { b: [{ d: 1, c: 'é' }], '10': 1, '9': 2 }, durationMs: 7 }));
      await s.addAttempt(attempt({ ts: 11, parts: [] }));
      const doc = await s.exportProfile();
      return JSON.stringify(doc.attempts);
    },
    '[{"bookId":"b","durationMs":7,"exerciseId":"e","hintsUsed":0,"id":1,' +
      '"parts":[{"part":"a","status":"fail"}],"revealed":false,"review":false,"status":"fail",' +
      '"submission":{"9":2,"10":1,"b":[{"c":"é","d":1}]},"ts":10,"variant":0},' +
      '{"bookId":"b","exerciseId":"e","hintsUsed":0,"id":2,"parts":[],"revealed":false,"review":false,' +
      '"status":"fail","ts":11,"variant":0}]',
  ],
  [
    'dump and emptiness cover every table',
    async (s) => {
      const empty = await s.isEmpty();
      await s.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 1 });
      const d = await s.dump();
      return [empty, await s.isEmpty(), Object.keys(d), d.shown];
    },
    [
      true,
      false,
      ['books', 'attempts', 'shown', 'hints', 'predictions', 'concepts', 'gates', 'working', 'scratch', 'marks'],
      [{ bookId: 'b', exerciseId: 'e', variant: 0, ts: 1 }],
    ],
  ],
  [
    "the progress count is the export's count of progress records, books aside",
    async (s) => {
      const before = await s.countProgress();
      await s.installBook({ bookId: 'b', version: '1.0', installedAt: 1 });
      const bookOnly = await s.countProgress();
      await s.addAttempt(attempt());
      await s.addAttempt(attempt({ ts: 11 }));
      await s.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 9 });
      await s.addHint({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 8, hint: 0, requested: true });
      await s.addPrediction({ bookId: 'b', exploreId: 'x', ts: 1, answer: 2 });
      await s.upsertConcept({ bookId: 'b', conceptId: 'c', state: 'learned' });
      await s.recordGatePass({ bookId: 'b', gateId: 'g', passedAt: 3 });
      await s.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 0, lines: ['x = 1'], updatedAt: 4 });
      await s.saveScratch({
        bookId: 'b',
        exerciseId: 'e',
        variant: 1,
        strokes: [{ pointer: 'pen', points: [0, 0, 0.5] }],
        updatedAt: 4,
      });
      await s.addMark(mark());
      const doc = await s.exportProfile();
      const exported = PROGRESS_LISTS.reduce((sum, list) => sum + doc[list].length, 0);
      return [before, bookOnly, await s.countProgress(), exported, doc.books.length];
    },
    [0, 0, 10, 10, 1],
  ],
];

describe.each(backends)('learner store on %s', (_name, make) => {
  it.each(cases)('%s', async (_title, run, expected) => {
    expect(await run(await make())).toEqual(expected);
  });
});

describe('learner store', () => {
  it('refuses an invalid record without writing it', async () => {
    const { store, driver } = await sqlStore();
    const error = await outcome(store.addAttempt({ ...attempt(), id: 5 }));
    expect(error).toEqual({
      error: 'invalid-record',
      message: 'Invalid attempt:\n  attempt.id: ids are assigned by the store; leave it out',
    });
    expect(await driver.all('SELECT count(*) AS n FROM attempts')).toEqual([{ n: 0 }]);
  });

  it('writes JSON columns as canonical text', async () => {
    const { store, driver } = await sqlStore();
    await store.addAttempt(
      attempt({ parts: [{ status: 'fail', part: 'a', observed: NaN }], submission: { b: 1, a: 2 } }),
    );
    expect(await driver.all('SELECT parts, submission FROM attempts')).toEqual([
      { parts: '[{"observed":{"$number":"NaN"},"part":"a","status":"fail"}]', submission: '{"a":2,"b":1}' },
    ]);
  });

  it('reports a corrupt stored row when listing', async () => {
    const { store, driver } = await sqlStore();
    await store.addAttempt(attempt());
    await driver.run('UPDATE attempts SET revealed = 2');
    expect(await outcome(store.listAttempts('b'))).toEqual({
      error: 'corrupt-data',
      message: 'attempts.revealed holds 2; expected 0 or 1',
    });
  });

  it.each([
    ['attempts', 'revealed', '2', 'attempts.revealed holds 2; expected 0 or 1'],
    ['attempts', 'parts', "'[{'", 'attempts.parts holds [{; expected JSON text'],
    // Texts that read as JSON only when joined with the others' must still be refused.
    ['attempts', 'parts', "'1,2'", 'attempts.parts holds 1,2; expected JSON text'],
    ['attempts', 'submission', "'{}]'", 'attempts.submission holds {}]; expected JSON text'],
    ['attempts', 'book_id', "x'00'", 'attempts.book_id holds a blob of 1 bytes; expected text'],
    ['attempts', 'variant', '1.5', 'attempts.variant holds 1.5; expected an integer'],
    ['attempts', 'submission', "x'00'", 'attempts.submission holds a blob of 1 bytes; expected text'],
    ['attempts', 'duration_ms', "'long'", 'attempts.duration_ms holds long; expected an integer'],
    ['hints', 'book_id', "x'00'", 'hints.book_id holds a blob of 1 bytes; expected text'],
    ['hints', 'requested', '2', 'hints.requested holds 2; expected 0 or 1'],
    ['shown', 'ts', "'late'", 'shown.ts holds late; expected an integer'],
  ])('reports a corrupt stored %s.%s when exporting', async (table, column, value, message) => {
    const { store, driver } = await sqlStore();
    for (const ts of [10, 11]) {
      await store.addAttempt(attempt({ ts }));
      await store.addHint({ bookId: 'b', exerciseId: 'e', variant: 0, ts, hint: 0, requested: true });
      await store.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts });
    }
    await driver.run(`UPDATE ${table} SET ${column} = ${value} WHERE rowid = 2`);
    expect(await outcome(store.exportProfile())).toEqual({ error: 'corrupt-data', message });
  });

  it('reads the attempts and the long tables as JSON texts, not row by row, when nothing is damaged', async () => {
    const driver = openNodeSqlite(join(dir, `p${files++}.sqlite3`));
    const store = await LearnerStore.open(driver);
    await store.addAttempt(attempt({ submission: { a: 1 } }));
    await store.addHint({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 8, hint: 1, requested: false });
    await store.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 9 });
    const seen: string[] = [];
    const all = driver.all.bind(driver);
    driver.all = (sql, params) => (seen.push(sql), all(sql, params));
    await store.exportProfile();
    const rowByRow = seen.filter((sql) => /^SELECT \* FROM (attempts|shown|hints|predictions|marks)\b/.test(sql));
    expect(rowByRow).toEqual([]);
    expect(seen.filter((sql) => sql.includes('json_group_array'))).toHaveLength(5);
  });

  it('exports the same text from SQLite as from memory, stored JSON put in canonical order', async () => {
    const { store, driver } = await sqlStore();
    const memory = new MemoryStore();
    for (const s of [store, memory]) {
      await s.addAttempt(attempt({ submission: { b: [{ d: 1, c: 'é' }], a: null }, durationMs: 3 }));
      await s.addAttempt(attempt({ ts: 11, revealed: true }));
      await s.addHint({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 8, hint: 1, requested: false, mistake: 'sign' });
      await s.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 9 });
      await s.addPrediction({ bookId: 'b', exploreId: 'x', ts: 1, answer: { b: 1, a: null }, correct: false });
      await s.addMark(mark({ note: 'why?' }));
    }
    // Stored by another writer, members out of order and with blanks.
    await driver.run(`UPDATE attempts SET parts = '[ {"status":"fail", "part":"a"} ]' WHERE id = 1`);
    const text = async (s: LearnerStore) => JSON.stringify(await s.exportProfile(), null, 2);
    const [fromSql, fromMemory] = [await text(store), await text(memory)];
    expect(fromSql).toBe(fromMemory);
    expect(fromSql).toContain('"submission": {\n        "a": null,\n        "b": [\n          {\n            "c": "é"');
    expect(await text(store)).toBe(fromSql);
  });

  it('keeps going after a failed call', async () => {
    const { store, driver } = await sqlStore();
    await driver.exec('DROP TABLE hints');
    const failed = store.addHint({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 1, hint: 0, requested: true });
    const next = store.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 2 });
    await expect(failed).rejects.toThrow(/no such table: hints/);
    await expect(next).resolves.toBeUndefined();
  });

  it('fails every call after its driver is closed', async () => {
    const { store, driver } = await sqlStore();
    await driver.close();
    await expect(store.listBooks()).rejects.toThrow(DRIVER_CLOSED);
  });
});

describe('driver over the SQL plug-in', () => {
  it('sends calls one after another and refuses them once closed', async () => {
    const seen: string[] = [];
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    const invoke = async (command: string, args: Record<string, unknown>) => {
      seen.push(`${command} ${String(args.query ?? '')} ${JSON.stringify(args.values ?? [])} ${String(args.db)}`);
      if (args.query === 'SLOW') await gate;
      if (command === 'plugin:sql|select') return [{ n: 1 }];
      return [1, 7];
    };
    const driver = sqlDriver(invoke, 'sqlite:profiles/default.sqlite3');
    const slow = driver.exec('SLOW');
    const run = driver.run('INSERT', ['x', 1]);
    await Promise.resolve();
    expect(seen).toHaveLength(1);
    release();
    await slow;
    expect(await run).toEqual({ lastInsertRowid: 7 });
    expect(await driver.all('SELECT')).toEqual([{ n: 1 }]);
    const closing = driver.close();
    await expect(driver.all('SELECT')).rejects.toThrow(DRIVER_CLOSED);
    await closing;
    expect(seen).toEqual([
      'plugin:sql|execute SLOW [] sqlite:profiles/default.sqlite3',
      'plugin:sql|execute INSERT ["x",1] sqlite:profiles/default.sqlite3',
      'plugin:sql|select SELECT [] sqlite:profiles/default.sqlite3',
      'plugin:sql|close  [] sqlite:profiles/default.sqlite3',
    ]);
  });
});

describe('MonotonicClock', () => {
  it('hands out strictly increasing stamps even when the clock goes back', () => {
    const clock = new MonotonicClock(100);
    expect([clock.next(50.9), clock.next(50.9), clock.next(200.7), clock.next(150)]).toEqual([101, 102, 200, 201]);
    expect(clock.last).toBe(201);
    expect(clock.aheadBy(150.5)).toBe(51);
    expect(clock.aheadBy(1000)).toBe(0);
    expect(new MonotonicClock().aheadBy(5)).toBe(0);
  });
  it('starts from the store and refuses bad readings', async () => {
    const store = new MemoryStore();
    await store.addShown({ bookId: 'b', exerciseId: 'e', variant: 0, ts: 40 });
    const clock = await MonotonicClock.fromStore(store);
    expect(clock.next(10)).toBe(41);
    expect(() => new MonotonicClock(1.5)).toThrow(
      'MonotonicClock: lastTs is 1.5; expected an integer number of milliseconds',
    );
    expect(() => clock.next(NaN)).toThrow(
      'MonotonicClock: clock reading is NaN; expected milliseconds since the epoch',
    );
    expect(() => clock.aheadBy(Infinity)).toThrow(RangeError);
  });
});
