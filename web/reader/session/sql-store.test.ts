// The same flows over the SQL store on a real SQLite file and over the memory
// store: the stored rows must be the same, and a session reopened from the file
// must read the same progress back.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it } from 'vitest';
import { openNodeSqlite } from '../../records/node-sqlite';
import { LearnerStore, MemoryStore } from '../../records/store';
import { ReaderSession } from './reader-session';
import { bookArgs, lenGrader, TestClock } from './testing/book';

const dir = mkdtempSync(join(tmpdir(), 'fenn-session-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const BOOK = 'book';

const open = (store: LearnerStore, clock: TestClock) =>
  ReaderSession.open(bookArgs(store, clock, { python: lenGrader }));

/** Every flow that records, with a clock that sticks and goes backwards on the way. */
async function flows(store: LearnerStore): Promise<ReaderSession> {
  const clock = new TestClock();
  const session = await open(store, clock);
  await session.present('e1');
  clock.advance(2000);
  await session.requestHint('e1');
  await session.submit('e1', { p: '-5' });
  await session.submit('e1', { p: '' });
  await session.submit('e1', { p: '5' });
  clock.advance(-5000);
  await session.present('e2');
  await session.reveal('e2');
  await session.continueAfterReveal('e2');
  const n = Number(session.snapshot().exercises.e2.values.n.text);
  await session.submit('e2', { p: String(2 * n) });
  await session.submitCode('c1', 'def count(xs):\n    return 0\n');
  await session.submitCode('c1', 'def count(xs):\n    return len(xs)\n');
  await session.submitCode('c2', 'x = 1');
  await session.submit('e3', { p: '7' });
  await session.predict('x1', '5');
  await session.predict('x2', '1');
  clock.now = (session.snapshot().concepts.a.dueAt as number) + 1000;
  const host = session.reviewHost();
  const shown = await host.present('e4', 0);
  if (shown.presented) {
    const m = Number(session.snapshot().exercises.e4.values.n?.text ?? '0');
    await host.submit('e4', { p: String(m + 1) }, true, shown.ts);
  }
  return session;
}

async function rows(store: LearnerStore) {
  const strip = <T extends { id?: number }>(list: T[]) => list.map(({ id: _id, ...rest }) => rest);
  return {
    book: await store.getBook(BOOK),
    attempts: strip(await store.listAttempts(BOOK)),
    shown: await store.listShown(BOOK),
    hints: await store.listHints(BOOK),
    predictions: strip(await store.listPredictions(BOOK)),
    gates: await store.listGates(BOOK),
    concepts: await store.listConcepts(BOOK),
  };
}

it('records the same rows on a SQLite file as in memory, and reads the same progress back', async () => {
  const memory = new MemoryStore();
  const path = join(dir, 'profile.sqlite3');
  const driver = openNodeSqlite(path);
  const sql = await LearnerStore.open(driver);
  const inMemory = await flows(memory);
  const onDisk = await flows(sql);

  const memoryRows = await rows(memory);
  expect(memoryRows.attempts.length).toBeGreaterThanOrEqual(8);
  expect(memoryRows.gates.map((g) => g.gateId)).toEqual(['g1']);
  expect(memoryRows.predictions).toHaveLength(2);
  expect(await rows(sql)).toEqual(memoryRows);
  expect(onDisk.snapshot().exercises).toEqual(inMemory.snapshot().exercises);
  await driver.close();

  const again = await LearnerStore.open(openNodeSqlite(path));
  const reopened = await open(again, new TestClock(onDisk.snapshot().now));
  const before = onDisk.snapshot();
  const after = reopened.snapshot();
  expect(after.gates).toEqual(before.gates);
  expect(after.concepts).toEqual(before.concepts);
  expect(after.explores).toEqual(before.explores);
  for (const id of Object.keys(before.exercises)) {
    const { presented: _p, lastStatus: _s, lastResponseMs: _r, code: _c, ...was } = before.exercises[id];
    const { presented: _q, lastStatus: _t, lastResponseMs: _u, code: _d, ...is } = after.exercises[id];
    expect(is, id).toEqual(was);
  }
  expect(after.exercises.c1.code).toEqual(before.exercises.c1.code);
  // A broken grader's verdict from an earlier session is not shown again; made now, it is.
  expect(before.exercises.c2).toMatchObject({
    lastStatus: 'grader-error',
    code: { verdict: { status: 'grader-error' } },
  });
  expect(after.exercises.c2.lastStatus).toBeUndefined();
  expect(after.exercises.c2.code?.verdict).toBeUndefined();
});
