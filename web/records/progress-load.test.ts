import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { openNodeSqlite } from './node-sqlite';
import { Progress } from './progress';
import { buildProgressIndex } from './progress-index';
import { loadProgress } from './progress-load';
import { LearnerStore, MemoryStore } from './store';
import { book, history, progressView, T0 } from './testing/progress-history';
import { attempt } from './testing/records';

const dir = mkdtempSync(join(tmpdir(), 'fenn-progress-load-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
let files = 0;
const sqlite = async () => LearnerStore.open(openNodeSqlite(join(dir, `p${files++}.sqlite3`)));

describe.each([
  ['memory', async () => new MemoryStore() as LearnerStore],
  ['sqlite', sqlite],
] as const)('loading progress from %s', (_name, make) => {
  it('gives the model of a full replay of every row', async () => {
    const store = await make();
    const { attempts, shown } = history();
    for (const a of attempts) await store.addAttempt(a);
    for (const s of shown) await store.addShown(s);
    const index = buildProgressIndex(book);
    const full = new Progress(index, {
      attempts: await store.listAttempts('bk'),
      shown: await store.listShown('bk'),
      gates: await store.listGates('bk'),
      concepts: await store.listConcepts('bk'),
    });
    const loaded = await loadProgress(store, index);
    const now = T0 + 500 * 6 * 3600_000;
    const view = (p: Progress) => progressView(p, index, now);
    expect(view(loaded)).toEqual(view(full));
    // The history is rich enough to matter: choice misses eliminate, and gates pass.
    // Enough misses on different choices to rule some variants out, which only whole rows show.
    expect(full.history('c1').eliminatedAt).toBeDefined();
    expect(view(full).pending.gates.length).toBeGreaterThan(0);
    // An answer applied to the loaded model lands where it lands on the full one.
    const next = attempt({ id: attempts.length + 1, bookId: 'bk', exerciseId: 'n1', ts: now });
    expect(view(loaded.applyAttempt(next).progress)).toEqual(view(full.applyAttempt(next).progress));
  });

  it('reads the attempts of the exercises asked for whole and the others without their parts', async () => {
    const store = await make();
    const whole = {
      bookId: 'bk',
      exerciseId: 'c1',
      variant: 1,
      ts: T0,
      status: 'fail' as const,
      parts: [{ part: 'p', status: 'fail' as const, observed: 'x' }],
      hintsUsed: 2,
      revealed: false,
      review: true,
      durationMs: 50,
      submission: { p: 'x' },
    };
    await store.addAttempt(whole);
    await store.addAttempt({ ...whole, exerciseId: 'n1', ts: T0 + 1 });
    await store.addAttempt({ ...whole, bookId: 'other', ts: T0 + 2 });
    expect(await store.listAttemptTimeline('bk', ['c1'])).toEqual([
      { id: 1, ...whole },
      {
        id: 2,
        bookId: 'bk',
        exerciseId: 'n1',
        variant: 1,
        ts: T0 + 1,
        status: 'fail',
        parts: [],
        hintsUsed: 2,
        revealed: false,
        review: true,
      },
    ]);
    expect(await store.listAttemptTimeline('nothing', [])).toEqual([]);
  });
});

it('refuses a damaged attempt row on the lean read, naming its column', async () => {
  const path = join(dir, 'damaged.sqlite3');
  const store = await LearnerStore.open(openNodeSqlite(path));
  await store.addAttempt(attempt({ bookId: 'bk', exerciseId: 'n1', ts: T0 }));
  const raw = openNodeSqlite(path);
  for (const [column, value, message] of [
    ['revealed', 2, 'attempts.revealed holds 2; expected 0 or 1'],
    ['variant', 1.5, 'attempts.variant holds 1.5; expected an integer'],
    ['ts', 'soon', 'attempts.ts holds soon; expected an integer'],
  ] as const) {
    const before = (await raw.all(`SELECT ${column} AS v FROM attempts`))[0].v;
    await raw.run(`UPDATE attempts SET ${column} = ?`, [value]);
    await expect(store.listAttemptTimeline('bk', [])).rejects.toThrow(message);
    await raw.run(`UPDATE attempts SET ${column} = ?`, [before]);
  }
  await raw.close();
});
