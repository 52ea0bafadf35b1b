// The learner-store benchmark's page side (not part of the page), bundled by
// records/bench-window.mjs and run in the real program's window: the book's progress
// loaded from a profile database through the host layer's SQL plug-in, in rounds
// beside the leanest read of the same rows.
import { benchBook } from '../records/bench-book';
import { Progress } from '../records/progress';
import { buildProgressIndex } from '../records/progress-index';
import { ProgressCache } from '../records/progress-cache';
import { indexedDbCacheShelf } from '../records/progress-cache-shelf';
import { loadProgress } from '../records/progress-load';
import { TIMELINE_COLUMNS } from '../records/schema';
import { LearnerStore } from '../records/store';
import { ReaderSession } from '../reader/session/reader-session';
import { installBridge } from './bridge';
import { createHostCommands } from './host/commands';

/** Loads progress `rounds` times; answers the times of each round and of its anchor. */
export async function run(rounds = 7): Promise<string> {
  const channel = installBridge();
  const driver = await createHostCommands().openProfileDb('default');
  const store = await LearnerStore.open(driver);
  const book = benchBook();
  const index = buildProgressIndex(book);
  const anchor: number[] = [];
  const load: number[] = [];
  let attempts = 0;
  for (let round = 0; round < rounds; round++) {
    let start = performance.now();
    attempts = (await driver.all('SELECT id, ts FROM attempts WHERE book_id = ? ORDER BY id', [book.bookId])).length;
    anchor.push(performance.now() - start);
    start = performance.now();
    const progress = (await loadProgress(store, index)).reconcile().progress;
    progress.exerciseStatus('ex-0');
    load.push(performance.now() - start);
  }
  // The derived cache in the window's IndexedDB: built once, then each round the anchor
  // and a load from the saved replays.
  const cache = new ProgressCache(indexedDbCacheShelf('progress-bench'));
  let begin = performance.now();
  const built = await cache.load(store, index);
  const cacheRebuild = performance.now() - begin;
  await cache.settled();
  const cachedAnchor: number[] = [];
  const cached: number[] = [];
  const outcomes: string[] = [built.outcome];
  for (let round = 0; round < rounds; round++) {
    begin = performance.now();
    await driver.all('SELECT id, ts FROM attempts WHERE book_id = ? ORDER BY id', [book.bookId]);
    cachedAnchor.push(performance.now() - begin);
    begin = performance.now();
    const loaded = await cache.load(store, index);
    loaded.progress.reconcile().progress.exerciseStatus('ex-0');
    cached.push(performance.now() - begin);
    outcomes.push(loaded.outcome);
  }
  // The reader session opened as a learner opens the book: through the cache, each round
  // beside the anchor; then once without the cache.
  const sessionArgs = {
    bookId: book.bookId,
    version: '1.0',
    graph: book.graph,
    chapters: book.chapters,
    store,
    clock: () => Date.now(),
  };
  const session: number[] = [];
  const sessionAnchor: number[] = [];
  const snapshot: number[] = [];
  for (let round = 0; round < rounds; round++) {
    begin = performance.now();
    await driver.all('SELECT id, ts FROM attempts WHERE book_id = ? ORDER BY id', [book.bookId]);
    sessionAnchor.push(performance.now() - begin);
    begin = performance.now();
    const opened = await ReaderSession.open({ ...sessionArgs, progressCache: cache });
    session.push(performance.now() - begin);
    outcomes.push(`session ${opened.cacheOutcome}`);
    begin = performance.now();
    opened.snapshot();
    snapshot.push(performance.now() - begin);
  }
  // Where the opening's time goes besides the cached load: each of its other reads alone.
  const sessionParts: Record<string, number> = {};
  const timed = async (name: string, work: () => Promise<unknown>) => {
    const at = performance.now();
    await work();
    sessionParts[name] = performance.now() - at;
  };
  const shownIds = [...(await cache.load(store, index)).latest.values()].flatMap((r) =>
    Object.values(r.variants).flatMap((v) => (v.answered ? [v.answered.id] : [])),
  );
  await timed('cachedLoad', () => cache.load(store, index));
  await timed('book', () => store.getBook(book.bookId));
  await timed('predictions', () => store.listPredictions(book.bookId));
  await timed('lastTimestamp', () => store.lastTimestamp());
  await timed('answersShownById', () => store.listAttemptsById(book.bookId, shownIds.slice(0, 1000)));
  begin = performance.now();
  await ReaderSession.open(sessionArgs);
  const sessionWithoutCache = performance.now() - begin;
  // Where one load's time goes: the lean read, the other reads, the replay, the reconciling.
  const whole = [...index.exercises.values()].filter((e) => e.allChoice).map((e) => e.id);
  const parts: Record<string, number> = {};
  let start = performance.now();
  const timeline = await store.listAttemptTimeline(book.bookId, whole);
  parts.timelineRead = performance.now() - start;
  start = performance.now();
  const [shown, gates, concepts] = await Promise.all([
    store.listShown(book.bookId),
    store.listGates(book.bookId),
    store.listConcepts(book.bookId),
  ]);
  parts.otherReads = performance.now() - start;
  start = performance.now();
  const model = new Progress(index, { attempts: timeline, shown, gates, concepts });
  parts.replay = performance.now() - start;
  start = performance.now();
  model.reconcile();
  parts.reconcile = performance.now() - start;
  // The same read taken apart: the plug-in's answer, then the timeline text parsed.
  start = performance.now();
  const answer = (await channel.invoke('plugin:sql|select', {
    db: driver.db,
    query:
      `SELECT json_group_array(json_array(${TIMELINE_COLUMNS.join(', ')})) AS timeline ` +
      `FROM (SELECT ${TIMELINE_COLUMNS.join(', ')} FROM attempts WHERE book_id = ? ORDER BY id)`,
    values: [book.bookId],
  })) as { timeline: string }[];
  parts.pluginAnswer = performance.now() - start;
  start = performance.now();
  JSON.parse(answer[0].timeline);
  parts.textParse = performance.now() - start;
  parts.textBytes = answer[0].timeline.length;
  await driver.close();
  return JSON.stringify({
    attempts,
    anchor,
    load,
    parts,
    cached,
    cachedAnchor,
    cacheRebuild,
    outcomes,
    session,
    sessionAnchor,
    snapshot,
    sessionWithoutCache,
    sessionParts,
    userAgent: navigator.userAgent,
  });
}
