// The session opens through the derived progress cache: the first opening builds it, the
// next reuses it, rows another writer added extend it, and an import or a damaged text
// rebuilds it; on every road the session shows what a session replaying every row shows.
// An answer moving an exercise to a variant answered in an earlier session reads that
// answer on demand.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { openNodeSqlite } from '../../records/node-sqlite';
import { ProgressCache } from '../../records/progress-cache';
import { memoryCacheShelf } from '../../records/progress-cache-shelf';
import { LearnerStore, MemoryStore } from '../../records/store';
import { ReaderSession } from './reader-session';
import { BOOK_ID, bookArgs, lenGrader, TestClock } from './testing/book';

const dir = mkdtempSync(join(tmpdir(), 'fenn-session-cache-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const backends: [string, () => Promise<LearnerStore>][] = [
  ['memory', async () => new MemoryStore()],
  ['sqlite', async () => LearnerStore.open(openNodeSqlite(join(dir, `${Math.random()}.sqlite3`)))],
];

const open = (store: LearnerStore, clock: TestClock, progressCache?: ProgressCache) =>
  ReaderSession.open({ ...bookArgs(store, clock, { python: lenGrader }), ...(progressCache ? { progressCache } : {}) });

/** Some answers, hints, reveals and code, as a learner leaves them. */
async function work(session: ReaderSession, clock: TestClock): Promise<void> {
  await session.present('e1');
  clock.advance(2000);
  await session.requestHint('e1');
  await session.submit('e1', { p: '-5' });
  await session.submit('e2', { p: '1' });
  await session.reveal('e2');
  await session.continueAfterReveal('e2');
  await session.submit('e2', { p: '3' });
  await session.submitCode('c1', 'def count(xs):\n    return 0\n');
  clock.advance(1000);
}

/** What the session shows, and its progress model's answers. */
function shows(session: ReaderSession) {
  const { version: _v, ...snapshot } = session.snapshot();
  return { snapshot, review: session.reviewSession(), pending: session.progress.pending() };
}

describe.each(backends)('the session over the progress cache (%s)', (_name, makeStore) => {
  it('builds, reuses, extends and rebuilds the cache, showing what a full replay shows', async () => {
    const store = await makeStore();
    const clock = new TestClock();
    await work(await open(store, clock), clock);
    const shelf = memoryCacheShelf();
    const cache = new ProgressCache(shelf);
    const reference = async () => shows(await open(store, clock));

    const first = await open(store, clock, cache);
    expect(first.cacheOutcome).toBe('rebuilt');
    expect(shows(first)).toEqual(await reference());
    await cache.settled();
    expect(shelf.texts.has(BOOK_ID)).toBe(true);

    const second = await open(store, clock, cache);
    expect(second.cacheOutcome).toBe('hit');
    expect(shows(second)).toEqual(await reference());

    const backup = await store.exportProfile();

    // Another writer (a session without the cache) answers and asks for a hint.
    const other = await open(store, clock);
    await work(other, clock);
    await other.requestHint('e1');
    const third = await open(store, clock, cache);
    expect(third.cacheOutcome).toBe('extended');
    expect(shows(third)).toEqual(await reference());
    await cache.settled();
    expect((await open(store, clock, cache)).cacheOutcome).toBe('hit');

    // Putting back an earlier backup rebuilds it.
    await store.importProfile(backup, { replace: true });
    const imported = await open(store, clock, cache);
    expect(imported.cacheOutcome).toBe('rebuilt');
    expect(shows(imported)).toEqual(await reference());
    await cache.settled();

    // So does a damaged text.
    shelf.texts.set(BOOK_ID, `${shelf.texts.get(BOOK_ID)?.slice(0, 200)}`);
    const damaged = await open(store, clock, cache);
    expect(damaged.cacheOutcome).toBe('rebuilt');
    expect(shows(damaged)).toEqual(await reference());
  });

  it('reads an earlier answer on demand when the exercise moves back to its variant', async () => {
    const store = await makeStore();
    const clock = new TestClock();
    const writer = await open(store, clock);
    // An answer on every variant of e2, each revealed so the exercise moves on.
    for (let i = 0; i < 3; i++) {
      await writer.submit('e2', { p: String(100 + i) });
      await writer.reveal('e2', { confirmSpendLast: true });
      await writer.continueAfterReveal('e2');
      clock.advance(1000);
    }
    const cache = new ProgressCache(memoryCacheShelf());
    await open(store, clock, cache);
    await cache.settled();
    const session = await open(store, clock, cache);
    expect(session.cacheOutcome).toBe('hit');
    let shownEarlier = 0;
    for (let i = 0; i < 3; i++) {
      await session.reveal('e2', { confirmSpendLast: true });
      await session.continueAfterReveal('e2');
      clock.advance(1000);
      const fresh = await open(store, clock);
      const now = session.snapshot().exercises.e2;
      expect(now).toEqual(fresh.snapshot().exercises.e2);
      if (now.parts[0].lastInput !== undefined) shownEarlier++;
    }
    // The variants came round to ones answered before this session opened.
    expect(shownEarlier).toBeGreaterThan(0);
  });
});
