// Fills a profile database with the benchmark's history for bench-window.mjs, in one
// transaction (the window benchmark measures loading, not recording).
import { ATTEMPTS, benchAttempt, benchBook } from './bench-book';
import { MonotonicClock } from './clock';
import { openNodeSqlite } from './node-sqlite';
import { LearnerStore } from './store';

/** Writes the book and its 100,000 attempts into the SQLite file at `path`. */
export async function fill(path: string): Promise<void> {
  const driver = openNodeSqlite(path);
  const store = await LearnerStore.open(driver);
  const { bookId } = benchBook();
  await store.installBook({ bookId, version: '1.0', installedAt: Date.now() });
  const clock = new MonotonicClock(await store.lastTimestamp());
  await store.transaction(async (tx) => {
    for (let i = 0; i < ATTEMPTS; i++) {
      const { attempt, hint } = benchAttempt(bookId, i, clock.next(Date.now()));
      await tx.addAttempt(attempt);
      if (hint) await tx.addHint(hint);
    }
  });
  await driver.close();
}
