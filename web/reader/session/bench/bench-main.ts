// The session benchmark: a book of 200 exercises with 10,000 stored attempts in a
// real SQLite file; opening a session, one submit with the snapshot read after it,
// each beside its anchor in the same run. Run with `cd web && npm run bench:session`.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openNodeSqlite } from '../../../records/node-sqlite';
import { LearnerStore } from '../../../records/store';
import { makeChecker } from '../../answers';
import { DEFAULT_WORDS } from '../../../i18n';
import { ReaderSession } from '../reader-session';
import { ATTEMPTS, BENCH_BOOK, benchChapters, benchGraph, benchHistory, EXERCISES } from './bench-book';

const median = (xs: number[]): number => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number): string => (x < 1 ? `${(x * 1000).toFixed(0)} µs` : `${x.toFixed(x < 10 ? 2 : 1)} ms`);

async function main(): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), 'fenn-session-bench-'));
  try {
    const path = join(dir, 'profile.sqlite3');
    const store = await LearnerStore.open(openNodeSqlite(path));
    const T0 = Date.UTC(2026, 0, 5, 9);
    for (let start = 0; start < ATTEMPTS; start += 500) {
      await store.transaction(async (tx) => {
        for (let i = start; i < Math.min(ATTEMPTS, start + 500); i++) {
          const { shown, attempt } = benchHistory(i, T0 + i * 60_000);
          await tx.addShown(shown);
          await tx.addAttempt(attempt);
        }
      });
    }
    let now = T0 + ATTEMPTS * 60_000 + 3_600_000;
    const clock = () => now;
    const graph = benchGraph();
    const chapters = benchChapters();
    const args = { bookId: BENCH_BOOK, version: '1.0.0', graph, chapters, store, clock };

    const opens: number[] = [];
    const anchors: number[] = [];
    let session: ReaderSession | undefined;
    for (let r = 0; r < 7; r++) {
      let t = performance.now();
      await store.listAttempts(BENCH_BOOK);
      anchors.push(performance.now() - t);
      t = performance.now();
      session = await ReaderSession.open(args);
      session.snapshot();
      opens.push(performance.now() - t);
    }
    const s = session as ReaderSession;
    s.snapshot();

    const checker = makeChecker(
      { type: 'fenn:answer', id: 'a', answerType: 'number', expect: '2*n + m' },
      { bookId: BENCH_BOOK, exerciseId: 'ex-0', variant: 0, words: DEFAULT_WORDS },
    );
    const submits: number[] = [];
    const checks: number[] = [];
    const rebuilds: number[] = [];
    for (let r = 0; r < 21; r++) {
      const id = `ex-${(r * 37) % EXERCISES}`;
      now += 5000;
      let t = performance.now();
      checker.check('-7');
      checks.push(performance.now() - t);
      t = performance.now();
      const result = await s.submit(id, { a: '-7' });
      if (!result.recorded || result.snapshot.exercises[id] === undefined) throw new Error(`${id} was not recorded`);
      submits.push(performance.now() - t);
      t = performance.now();
      s.refresh();
      rebuilds.push(performance.now() - t);
    }

    const rows: [string, number, number?][] = [
      [
        `anchor: reading the book's ${ATTEMPTS.toLocaleString('en')} attempts whole from the store, median of 7`,
        median(anchors),
      ],
      [
        `opening a session on ${EXERCISES} exercises and ${ATTEMPTS.toLocaleString('en')} attempts and reading its first snapshot, median of 7 (target under 300 ms)`,
        median(opens),
        300,
      ],
      ['anchor: one number check of the same answer, median of 21', median(checks)],
      [
        'one submit, recorded, with the new snapshot it returns, median of 21 (target under 20 ms)',
        median(submits),
        20,
      ],
      ['the snapshot built again after a change (refresh), median of 21', median(rebuilds)],
    ];
    for (const [name, value] of rows) console.log(`| ${name} | ${ms(value)} |`);
    if (rows.some(([, value, target]) => target !== undefined && value > target)) process.exitCode = 1;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
