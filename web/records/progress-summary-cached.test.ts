import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { benchAttempt, benchBook } from './bench-book';
import { openNodeSqlite } from './node-sqlite';
import { loadProgressSummary } from './progress';
import { ProgressCache } from './progress-cache';
import { memoryCacheShelf } from './progress-cache-shelf';
import { loadCachedProgressSummary } from './progress-summary-cached';
import { LearnerStore } from './store';

const dir = mkdtempSync(join(tmpdir(), 'fenn-summary-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

// The benchmark's book and history (fewer attempts, so that the suite stays quick).
async function filled(attempts: number): Promise<LearnerStore> {
  const store = await LearnerStore.open(openNodeSqlite(join(dir, `s${attempts}.sqlite3`)));
  const book = benchBook();
  await store.installBook({ bookId: book.bookId, version: '1.0', installedAt: 1 });
  for (let i = 0; i < attempts; i++) {
    const { attempt, hint } = benchAttempt(book.bookId, i, 1_700_000_000_000 + i * 60_000);
    await store.transaction(async (tx) => {
      await tx.addAttempt(attempt);
      if (hint) await tx.addHint(hint);
    });
  }
  return store;
}

describe("the shelf's summary through the saved replays", () => {
  it("equals the full replay's when rebuilt, when taken as saved and when extended by newer rows", async () => {
    const book = benchBook();
    const store = await filled(4000);
    const cache = new ProgressCache(memoryCacheShelf());
    const now = 1_700_000_000_000 + 4000 * 60_000 + 3 * 86_400_000;
    const full = await loadProgressSummary(store, book, now);
    // The history passes some checkpoints and leaves others, so the comparison has something to compare.
    expect(full.gates.some((g) => g.passed)).toBe(true);
    expect(full.started).toBe(true);
    expect(await loadCachedProgressSummary(cache, store, book, now)).toEqual(full);
    await cache.settled();
    expect(await loadCachedProgressSummary(cache, store, book, now)).toEqual(full);
    for (let i = 4000; i < 4050; i++) await store.addAttempt(benchAttempt(book.bookId, i, now + i).attempt);
    const later = now + 86_400_000;
    const after = await loadProgressSummary(store, book, later);
    expect(await loadCachedProgressSummary(cache, store, book, later)).toEqual(after);
  }, 120_000);

  it('says a book without rows is not started', async () => {
    const book = benchBook();
    const store = await filled(0);
    const summary = await loadCachedProgressSummary(new ProgressCache(memoryCacheShelf()), store, book, 1);
    expect(summary).toEqual(await loadProgressSummary(store, book, 1));
    expect(summary.started).toBe(false);
  });
});
