import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { openNodeSqlite } from './node-sqlite';
import { Progress, ProgressError } from './progress';
import { latestRecords } from './latest-records';
import { ProgressCache, type CachedProgress, type CachedProgressSource } from './progress-cache';
import { indexedDbCacheShelf, memoryCacheShelf, pageCacheShelf } from './progress-cache-shelf';
import { buildProgressIndex } from './progress-index';
import { LearnerStore, MemoryStore } from './store';
import { book, history, progressView, T0 } from './testing/progress-history';
import { attempt } from './testing/records';
import type { AttemptRecord, ShownRecord } from './types';

const dir = mkdtempSync(join(tmpdir(), 'fenn-progress-cache-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
let files = 0;
const sqlite = async () => LearnerStore.open(openNodeSqlite(join(dir, `p${files++}.sqlite3`)));
const index = buildProgressIndex(book);
const NOW = T0 + 500 * 6 * 3600_000;
const { attempts: ATTEMPTS, shown: SHOWN } = history();

/** The model a full replay of every stored row gives. */
async function fullModel(store: LearnerStore, options = {}): Promise<Progress> {
  return new Progress(
    index,
    {
      attempts: await store.listAttempts('bk'),
      shown: await store.listShown('bk'),
      gates: await store.listGates('bk'),
      concepts: await store.listConcepts('bk'),
    },
    options,
  );
}

/** The digest of the latest rows made in one pass over every stored row, as the cache reads them. */
async function oneDigest(store: LearnerStore) {
  const whole = [...index.exercises.values()].filter((e) => e.allChoice || e.code).map((e) => e.id);
  return [
    ...latestRecords(
      await store.listAttemptTimeline('bk', whole),
      await store.listShown('bk'),
      await store.listHints('bk'),
    ),
  ];
}

const digestOf = (loaded: CachedProgress) => [...loaded.latest];

async function add(store: LearnerStore, attempts: readonly AttemptRecord[], shown: readonly ShownRecord[]) {
  // Rows go in stamp order, as the reader stores them.
  const rows = [
    ...attempts.map((a) => ({ ts: a.ts, put: () => store.addAttempt(a) })),
    ...shown.map((s) => ({ ts: s.ts, put: () => store.addShown(s) })),
  ].sort((a, b) => a.ts - b.ts);
  for (const r of rows) await r.put();
}

const upTo = (ts: number) => ({
  attempts: ATTEMPTS.filter((a) => a.ts < ts),
  shown: SHOWN.filter((s) => s.ts < ts),
});
const from = (ts: number) => ({
  attempts: ATTEMPTS.filter((a) => a.ts >= ts),
  shown: SHOWN.filter((s) => s.ts >= ts),
});
const SPLIT = T0 + 250 * 6 * 3600_000;

describe.each([
  ['memory', async () => new MemoryStore() as LearnerStore],
  ['sqlite', sqlite],
] as const)('the progress cache on %s', (_name, make) => {
  it('is rebuilt when missing, read back unchanged, extended by newer rows: always the full replay', async () => {
    const store = await make();
    const shelf = memoryCacheShelf();
    const cache = new ProgressCache(shelf);
    const view = (p: Progress) => progressView(p, index, NOW);
    await add(store, upTo(SPLIT).attempts, upTo(SPLIT).shown);

    const first = await cache.load(store, index);
    await cache.settled();
    expect(first.outcome).toBe('rebuilt');
    expect(shelf.texts.has('bk')).toBe(true);
    expect(view(first.progress)).toEqual(view(await fullModel(store)));

    const second = await cache.load(store, index);
    expect(second.outcome).toBe('hit');
    expect(view(second.progress)).toEqual(view(await fullModel(store)));
    expect(digestOf(second)).toEqual(await oneDigest(store));

    // A hint alone is a row added: the digest takes it.
    await store.addHint({ bookId: 'bk', exerciseId: 'n1', variant: 0, ts: SPLIT, hint: 1, requested: true });
    const hinted = await cache.load(store, index);
    await cache.settled();
    expect(hinted.outcome).toBe('extended');
    expect(digestOf(hinted)).toEqual(await oneDigest(store));
    expect(hinted.latest.get('n1')?.variants[0].requested).toBeGreaterThan(0);

    await add(store, from(SPLIT).attempts, from(SPLIT).shown);
    const third = await cache.load(store, index);
    await cache.settled();
    expect(third.outcome).toBe('extended');
    const full = await fullModel(store);
    expect(view(third.progress)).toEqual(view(full));
    expect(digestOf(third)).toEqual(await oneDigest(store));
    // The history is rich enough to matter: a choice exercise eliminated, gates to record.
    expect(full.history('c1').eliminatedAt).toBeDefined();
    expect(full.pending().gates.length).toBeGreaterThan(0);

    // The extended replays were saved: the next load reads them as they are.
    const fourth = await cache.load(store, index);
    expect(fourth.outcome).toBe('hit');
    expect(view(fourth.progress)).toEqual(view(full));
    expect(digestOf(fourth)).toEqual(await oneDigest(store));

    // Answers applied to a model made from saved replays land where they land on the full one.
    let a = fourth.progress;
    let b = full;
    for (const [k, exerciseId] of ['n1', 'c1', 'c1', 'n2', 'c2'].entries()) {
      const row = attempt({
        id: 10_000 + k,
        bookId: 'bk',
        exerciseId,
        variant: k % 2,
        ts: NOW + k,
        status: k === 3 ? 'pass' : 'fail',
        parts: [{ part: exerciseId === 'c2' ? 'q' : 'p', status: 'fail', observed: 'y' }],
        review: k === 1,
      });
      try {
        a = a.applyAttempt(row).progress;
      } catch (e) {
        expect(() => b.applyAttempt(row)).toThrow((e as Error).message);
        continue;
      }
      b = b.applyAttempt(row).progress;
      a = a.applyShown({ bookId: 'bk', exerciseId, variant: (k + 1) % 2, ts: NOW + k });
      b = b.applyShown({ bookId: 'bk', exerciseId, variant: (k + 1) % 2, ts: NOW + k });
    }
    expect(view(a)).toEqual(view(b));
  });

  it.each([
    ['a row at the last stamp of its exercise, which replays before the row there', 0, 'extended'],
    ['a row stamped before the last row of its exercise', -1, 'rebuilt'],
  ] as const)('places %s', async (_what, offset, outcome) => {
    const store = await make();
    const cache = new ProgressCache(memoryCacheShelf());
    await add(store, ATTEMPTS, SHOWN);
    await cache.load(store, index);
    await cache.settled();
    const last = ATTEMPTS.filter((a) => a.bookId === 'bk' && a.exerciseId === 'n1').pop() as AttemptRecord;
    // A showing of the variant answered, at the answer's own stamp, comes before the answer.
    await store.addShown({ bookId: 'bk', exerciseId: 'n1', variant: last.variant, ts: last.ts + offset });
    const loaded = await cache.load(store, index);
    expect(loaded.outcome).toBe(outcome);
    expect(progressView(loaded.progress, index, NOW)).toEqual(progressView(await fullModel(store), index, NOW));
  });

  it('is rebuilt when the rows were replaced, the text is damaged or made for other exercises or options', async () => {
    const store = await make();
    const shelf = memoryCacheShelf();
    const cache = new ProgressCache(shelf);
    await add(store, ATTEMPTS, SHOWN);
    await cache.load(store, index);
    await cache.settled();
    const saved = shelf.texts.get('bk') as string;
    const cases: [string, () => Promise<void>, object?][] = [
      ['damaged text', async () => void shelf.texts.set('bk', saved.slice(0, saved.length >> 1))],
      ['another recovery time', async () => void shelf.texts.set('bk', saved), { recoveryMs: 3_600_000 }],
      [
        // An import put back rows with the same counts, ids and stamps, every pass now a failure.
        'rows replaced, their marks kept',
        async () => {
          shelf.texts.set('bk', saved);
          const doc = await store.exportProfile();
          doc.attempts = doc.attempts.map((a) => (a.status === 'pass' ? { ...a, status: 'fail' } : a));
          await store.importProfile(doc, { replace: true });
        },
      ],
      [
        // An import put back the same number of rows with the same last id and other stamps.
        'rows replaced',
        async () => {
          shelf.texts.set('bk', saved);
          const doc = await store.exportProfile();
          const moved = doc.attempts.map((a) => a.bookId).lastIndexOf('bk');
          doc.attempts[moved] = { ...doc.attempts[moved], ts: doc.attempts[moved].ts + 1 };
          await store.importProfile(doc, { replace: true });
        },
      ],
    ];
    for (const [what, change, options] of cases) {
      await change();
      const loaded = await cache.load(store, index, options);
      await cache.settled();
      expect(loaded.outcome, what).toBe('rebuilt');
      expect(progressView(loaded.progress, index, NOW), what).toEqual(
        progressView(await fullModel(store, options), index, NOW),
      );
    }
    // A book whose exercise has another number of variants is another replay.
    const other = buildProgressIndex({
      ...book,
      chapters: book.chapters.map((c) => ({
        ...c,
        children: c.children.map((n) => (n.id === 'n1' ? { ...n, variants: 4 } : n)),
      })),
    });
    expect((await cache.load(store, other)).outcome).toBe('rebuilt');
  });

  it('is not saved when a row arrives between its mark and its reads', async () => {
    const store = await make();
    const shelf = memoryCacheShelf();
    const cache = new ProgressCache(shelf);
    await add(store, ATTEMPTS, SHOWN);
    let late = true;
    const racing: CachedProgressSource = Object.assign(Object.create(store) as LearnerStore, {
      async listShown(bookId: string) {
        if (late) {
          late = false;
          await store.addShown({ bookId: 'bk', exerciseId: 'n2', variant: 1, ts: NOW });
        }
        return store.listShown(bookId);
      },
    });
    expect((await cache.load(racing, index)).outcome).toBe('rebuilt');
    await cache.settled();
    expect(shelf.texts.has('bk')).toBe(false);
  });
});

it('keeps saved replays in IndexedDB, one database per profile', async () => {
  const store = new MemoryStore() as LearnerStore;
  await add(store, ATTEMPTS, SHOWN);
  const cache = new ProgressCache(indexedDbCacheShelf('default'));
  expect((await cache.load(store, index)).outcome).toBe('rebuilt');
  await cache.settled();
  expect((await new ProgressCache(indexedDbCacheShelf('default')).load(store, index)).outcome).toBe('hit');
  expect((await new ProgressCache(indexedDbCacheShelf('year-2')).load(store, index)).outcome).toBe('rebuilt');
  // The page's shelf is that database where the page has IndexedDB, and memory where it has none.
  expect((await new ProgressCache(pageCacheShelf('default')).load(store, index)).outcome).toBe('hit');
  const bare = pageCacheShelf('default', {});
  await bare.write('bk', 'text');
  expect(await bare.read('bk')).toBe('text');
  expect(await indexedDbCacheShelf('default').read('bk')).not.toBe('text');
});

it('refuses a row older than a saved replay can place, naming the way out', async () => {
  const store = new MemoryStore() as LearnerStore;
  await add(store, ATTEMPTS, SHOWN);
  const cache = new ProgressCache(memoryCacheShelf());
  await cache.load(store, index);
  await cache.settled();
  const { progress } = await cache.load(store, index);
  expect(() => progress.with({ shown: [{ bookId: 'bk', exerciseId: 'n1', variant: 0, ts: T0 }] })).toThrow(
    ProgressError,
  );
  expect(() => progress.with({ shown: [{ bookId: 'bk', exerciseId: 'n1', variant: 0, ts: T0 }] })).toThrow(
    'load the progress again',
  );
});
