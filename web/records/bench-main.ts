// Records 100,000 attempts across 1,000 exercises into a real SQLite file, then
// loads the book's progress from it, and prints the times and the file size.
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { MonotonicClock } from './clock';
import { openNodeSqlite } from './node-sqlite';
import { loadRecords, Progress } from './progress';
import { ProgressCache, type ProgressCacheShelf } from './progress-cache';
import { loadProgress } from './progress-load';
import { loadCachedProgressSummary } from './progress-summary-cached';
import { ATTEMPTS, benchAttempt, benchBook, EXERCISES } from './bench-book';
import { buildProgressIndex } from './progress-index';
import { LearnerStore } from './store';
import { ReaderSession } from '../reader/session/reader-session';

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

    const median = (list: number[]) => [...list].sort((a, b) => a - b)[list.length >> 1];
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
    const equal = (a: Progress, b: Progress) =>
      [...index.exercises.keys()].every(
        (id) => JSON.stringify(a.exerciseStatus(id)) === JSON.stringify(b.exerciseStatus(id)),
      ) &&
      [...index.gates.keys()].every((id) => JSON.stringify(a.gateStatus(id)) === JSON.stringify(b.gateStatus(id))) &&
      JSON.stringify(a.reviewSession(now)) === JSON.stringify(b.reviewSession(now)) &&
      JSON.stringify(a.pending()) === JSON.stringify(b.pending());
    const same = equal(full, progress);
    if (!same) throw new Error('the loaded progress differs from the full replay');

    // The derived cache in a file beside the database: built once, then each round the
    // anchor and a load from the saved replays.
    const cacheFile = join(dir, 'progress-cache.json');
    const shelf: ProgressCacheShelf = {
      read: async () => {
        try {
          return readFileSync(cacheFile, 'utf8');
        } catch {
          return undefined;
        }
      },
      write: async (_book, text) => writeFileSync(cacheFile, text),
    };
    const cache = new ProgressCache(shelf);
    let start = performance.now();
    await cache.load(reopened, index);
    const cacheRebuildMs = performance.now() - start;
    start = performance.now();
    await cache.settled();
    const cacheSaveMs = performance.now() - start;
    const cachedTimes: number[] = [];
    const cachedAnchorTimes: number[] = [];
    let cached: Progress | undefined;
    for (let round = 0; round < 7; round++) {
      start = performance.now();
      await leanRead('SELECT id, ts FROM attempts WHERE book_id = ? ORDER BY id');
      cachedAnchorTimes.push(performance.now() - start);
      start = performance.now();
      const loaded = await cache.load(reopened, index);
      if (loaded.outcome !== 'hit') throw new Error(`the saved replays were not used (${loaded.outcome})`);
      cached = loaded.progress.reconcile().progress;
      cached.exerciseStatus('ex-0');
      cachedTimes.push(performance.now() - start);
    }
    if (!cached || !equal(full, cached))
      throw new Error('the progress from the saved replays differs from the full replay');

    // One answer on the loaded model, as the reader applies it before storing the rows;
    // then on the model from the saved replays.
    const applyOn = (from: Progress, firstId: number) => {
      let model = from;
      const times: number[] = [];
      for (let k = 0; k < 21; k++) {
        const ts = clock.next(Date.now());
        const begin = performance.now();
        model = model.applyAttempt({
          id: firstId + k,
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
        times.push(performance.now() - begin);
      }
      return median(times);
    };
    const applyCachedMedian = applyOn(cached, ATTEMPTS + 1000);

    // A session's worth of answers stored after the cache was saved: the next load extends it.
    const writer = openNodeSqlite(file);
    const wstore = await LearnerStore.open(writer);
    for (let i = 0; i < 50; i++) {
      const { attempt } = benchAttempt(book.bookId, ATTEMPTS + i, clock.next(Date.now()));
      await wstore.addAttempt(attempt);
    }
    await writer.close();
    start = performance.now();
    const extended = await cache.load(reopened, index);
    extended.progress.reconcile().progress.exerciseStatus('ex-0');
    const cacheExtendMs = performance.now() - start;
    if (extended.outcome !== 'extended') throw new Error(`the saved replays were not extended (${extended.outcome})`);
    await cache.settled();
    const fullAfter = new Progress(index, {
      attempts: await reopened.listAttempts(book.bookId),
      shown: await reopened.listShown(book.bookId),
      gates: await reopened.listGates(book.bookId),
      concepts: await reopened.listConcepts(book.bookId),
    });
    if (!equal(fullAfter, extended.progress)) throw new Error('the extended progress differs from the full replay');

    const applyMedian = applyOn(progress, ATTEMPTS + 1);

    // The shelf's card summary, as the shelf sums up a book: through the saved replays, each round
    // beside the anchor; equal to the full replay's summary.
    const summaryNow = Date.now();
    const fullSummary = JSON.stringify(await loadRecords(reopened, book, summaryNow));
    const cardTimes: number[] = [];
    const cardAnchors: number[] = [];
    for (let round = 0; round < 7; round++) {
      start = performance.now();
      await leanRead('SELECT id, ts FROM attempts WHERE book_id = ? ORDER BY id');
      cardAnchors.push(performance.now() - start);
      start = performance.now();
      const card = await loadCachedProgressSummary(cache, reopened, book, summaryNow);
      cardTimes.push(performance.now() - start);
      if (JSON.stringify(card) !== fullSummary) throw new Error("the card's summary differs from the full replay's");
    }

    // The reader session opened on the same history, as a learner opens the book: through the
    // cache (each round beside the anchor), then once without it; then answers recorded in it.
    let sessionNow = Date.now();
    const sessionArgs = {
      bookId: book.bookId,
      version: '1.0',
      graph: book.graph,
      chapters: book.chapters,
      store: reopened,
      clock: () => sessionNow,
    };
    const sessionOpens: number[] = [];
    const sessionAnchors: number[] = [];
    const snapshotTimes: number[] = [];
    let session: ReaderSession | undefined;
    for (let round = 0; round < 7; round++) {
      start = performance.now();
      await leanRead('SELECT id, ts FROM attempts WHERE book_id = ? ORDER BY id');
      sessionAnchors.push(performance.now() - start);
      start = performance.now();
      session = await ReaderSession.open({ ...sessionArgs, progressCache: cache });
      sessionOpens.push(performance.now() - start);
      if (session.cacheOutcome !== 'hit')
        throw new Error(`the session did not open from the cache (${session.cacheOutcome})`);
      start = performance.now();
      session.snapshot();
      snapshotTimes.push(performance.now() - start);
    }
    if (!session) throw new Error('no rounds');
    const fullNow = new Progress(index, {
      attempts: await reopened.listAttempts(book.bookId),
      shown: await reopened.listShown(book.bookId),
      gates: await reopened.listGates(book.bookId),
      concepts: await reopened.listConcepts(book.bookId),
    }).reconcile().progress;
    if (!equal(fullNow, session.progress)) throw new Error("the session's progress differs from the full replay");
    start = performance.now();
    const uncached = await ReaderSession.open(sessionArgs);
    const sessionUncachedMs = performance.now() - start;
    if (!equal(fullNow, uncached.progress)) throw new Error("the session's progress differs from the full replay");
    const submits: number[] = [];
    for (let k = 0; k < 21; k++) {
      sessionNow += 5000;
      const id = `ex-${(k * 37) % EXERCISES}`;
      start = performance.now();
      const result = await session.submit(id, { a: '7' });
      submits.push(performance.now() - start);
      if (!result.recorded) throw new Error(`the answer to ${id} was not recorded`);
    }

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
        cardSummaryCachedMedianMs: Number(median(cardTimes).toFixed(1)),
        cardSummaryAnchorMedianMs: Number(median(cardAnchors).toFixed(1)),
        progressEqualsFullReplay: same,
        applyAttemptMedianMs: Number(applyMedian.toFixed(1)),
        cachedLoadMedianMs: Number(median(cachedTimes).toFixed(1)),
        cachedLoadMaxMs: Number(Math.max(...cachedTimes).toFixed(1)),
        cachedAnchorMedianMs: Number(median(cachedAnchorTimes).toFixed(1)),
        cacheRebuildMs: Math.round(cacheRebuildMs),
        cacheSaveMs: Math.round(cacheSaveMs),
        cacheBytes: statSync(cacheFile).size,
        cacheExtendedBy50Ms: Number(cacheExtendMs.toFixed(1)),
        applyAttemptOnCachedMedianMs: Number(applyCachedMedian.toFixed(1)),
        sessionOpenMedianMs: Number(median(sessionOpens).toFixed(1)),
        sessionOpenMaxMs: Number(Math.max(...sessionOpens).toFixed(1)),
        sessionAnchorMedianMs: Number(median(sessionAnchors).toFixed(1)),
        sessionFirstSnapshotMedianMs: Number(median(snapshotTimes).toFixed(1)),
        sessionOpenWithoutCacheMs: Math.round(sessionUncachedMs),
        sessionSubmitMedianMs: Number(median(submits).toFixed(1)),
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
