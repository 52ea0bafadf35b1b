// Records 100,000 attempts across 1,000 exercises into a real SQLite file, then
// loads the book's progress from it, and prints the times and the file size.
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { MonotonicClock } from './clock';
import { openNodeSqlite } from './node-sqlite';
import { loadRecords, Progress } from './progress';
import { loadProgress } from './progress-load';
import { ATTEMPTS, benchAttempt, benchBook, EXERCISES } from './bench-book';
import { buildProgressIndex } from './progress-index';
import { LearnerStore } from './store';

async function main(): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), 'fenn-bench-'));
  const file = join(dir, 'bench.sqlite3');
  try {
    const book = benchBook();
    const driver = openNodeSqlite(file);
    const store = await LearnerStore.open(driver);
    await store.installBook({ bookId: book.bookId, version: '1.0', installedAt: Date.now() });
    const clock = new MonotonicClock(await store.lastTimestamp());

    const recordStart = performance.now();
    for (let i = 0; i < ATTEMPTS; i++) {
      const { attempt, hint } = benchAttempt(book.bookId, i, clock.next(Date.now()));
      // One transaction per answer, as the reader commits an attempt with its hints.
      await store.transaction(async (tx) => {
        await tx.addAttempt(attempt);
        if (hint) await tx.addHint(hint);
      });
    }
    const recordMs = performance.now() - recordStart;
    await driver.close();

    const index = buildProgressIndex(book);
    const reopened = await LearnerStore.open(openNodeSqlite(file));
    const anchor = openNodeSqlite(file);
    const leanRead = (sql: string) => anchor.all(sql, [book.bookId]);
    // Each round: the anchor (the leanest read of the same rows: their ids and stamps), then the progress load
    // (lean reads and the replay, reconciled as a session opens it).
    const anchorTimes: number[] = [];
    const loadTimes: number[] = [];
    let progress: Progress | undefined;
    for (let round = 0; round < 7; round++) {
      let start = performance.now();
      await leanRead('SELECT id, ts FROM attempts WHERE book_id = ? ORDER BY id');
      anchorTimes.push(performance.now() - start);
      start = performance.now();
      progress = (await loadProgress(reopened, index)).reconcile().progress;
      progress.exerciseStatus('ex-0');
      loadTimes.push(performance.now() - start);
    }
    if (!progress) throw new Error('no rounds');

    const loadStart = performance.now();
    const now = Date.now();
    const summary = await loadRecords(reopened, book, now);
    const loadMs = performance.now() - loadStart;

    // The whole history read and replayed, as the model was built before lean reads.
    const modelStart = performance.now();
    const [attempts, shown, gates, concepts] = await Promise.all([
      reopened.listAttempts(book.bookId),
      reopened.listShown(book.bookId),
      reopened.listGates(book.bookId),
      reopened.listConcepts(book.bookId),
    ]);
    const full = new Progress(index, { attempts, shown, gates, concepts }).reconcile().progress;
    full.exerciseStatus('ex-0');
    const modelMs = performance.now() - modelStart;
    const same =
      [...index.exercises.keys()].every(
        (id) => JSON.stringify(full.exerciseStatus(id)) === JSON.stringify(progress.exerciseStatus(id)),
      ) &&
      [...index.gates.keys()].every(
        (id) => JSON.stringify(full.gateStatus(id)) === JSON.stringify(progress.gateStatus(id)),
      ) &&
      JSON.stringify(full.reviewSession(now)) === JSON.stringify(progress.reviewSession(now));
    if (!same) throw new Error('the loaded progress differs from the full replay');

    // One answer on the loaded model, as the reader applies it before storing the rows.
    let model = progress;
    const applyTimes: number[] = [];
    for (let k = 0; k < 21; k++) {
      const ts = clock.next(Date.now());
      const start = performance.now();
      model = model.applyAttempt({
        id: ATTEMPTS + k + 1,
        bookId: book.bookId,
        exerciseId: `ex-${(k * 37) % EXERCISES}`,
        variant: 0,
        ts,
        status: 'fail',
        parts: [],
        hintsUsed: 0,
        revealed: false,
        review: false,
      }).progress;
      applyTimes.push(performance.now() - start);
    }
    applyTimes.sort((a, b) => a - b);
    const median = (list: number[]) => [...list].sort((a, b) => a - b)[list.length >> 1];

    const size =
      statSync(file).size +
      (() => {
        try {
          return statSync(`${file}-wal`).size;
        } catch {
          return 0;
        }
      })();
    console.log(
      JSON.stringify({
        attempts: ATTEMPTS,
        exercises: EXERCISES,
        recordSeconds: Number((recordMs / 1000).toFixed(2)),
        recordPerAttemptMs: Number((recordMs / ATTEMPTS).toFixed(3)),
        loadProgressMedianMs: Number(median(loadTimes).toFixed(1)),
        anchorLeanestReadMedianMs: Number(median(anchorTimes).toFixed(1)),
        fullReplayMs: Math.round(modelMs),
        loadSummaryMs: Math.round(loadMs),
        progressEqualsFullReplay: same,
        applyAttemptMedianMs: Number(applyTimes[10].toFixed(1)),
        databaseBytes: size,
        databaseMiB: Number((size / 1048576).toFixed(1)),
        gatesPassed: summary.gates.filter((g) => g.passed).length,
        conceptsLearned: summary.concepts.shown,
      }),
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
