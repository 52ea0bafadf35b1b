// Exports a profile of 100,000 attempts (with hints every fifth) from a real SQLite file as the
// progress file, beside `sqlite3 -json` of the same ten tables (three interleaved rounds,
// medians compared), and times a backup tick that finds nothing new.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BackupSchedule } from './backup-schedule';
import { openNodeSqlite } from './node-sqlite';
import { PROGRESS_LISTS } from './profile';
import { RECORD_TABLES } from './schema';
import type { StoreState } from './opener';
import { progressFileOf } from './progress-file';
import { LearnerStore } from './store';
import { settledOpener } from './testing/open-opener';

const ATTEMPTS = Number(process.env.FENN_BENCH_ATTEMPTS ?? 100_000);

async function main(): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), 'fenn-export-bench-'));
  const file = join(dir, 'profile.sqlite3');
  try {
    const statuses = ['fail', 'fail', 'pass', 'error'] as const;
    const attempts = [];
    const hints = [];
    for (let i = 0; i < ATTEMPTS; i++) {
      const exerciseId = `ex-${i % 1000}`;
      const status = statuses[i % statuses.length];
      attempts.push({
        id: i + 1,
        bookId: 'bench-book',
        exerciseId,
        variant: i % 3,
        ts: 1_700_000_000_000 + i,
        status,
        parts: [{ part: 'a', status, observed: i }],
        hintsUsed: i % 2,
        revealed: false,
        review: false,
        durationMs: 1000 + (i % 500),
        submission: { a: String(i) },
      });
      if (i % 5 === 0)
        hints.push({
          bookId: 'bench-book',
          exerciseId,
          variant: i % 3,
          ts: 1_700_000_000_000 + i,
          hint: 0,
          requested: true,
        });
    }
    const seed = await LearnerStore.open(openNodeSqlite(file));
    await seed.importProfile({
      format: 'fennwold-profile',
      version: 4,
      books: [{ bookId: 'bench-book', version: '1.0', installedAt: 1 }],
      attempts,
      shown: [],
      hints,
      predictions: [],
      concepts: [],
      gates: [],
      working: [],
      scratch: [],
      marks: [],
      reader: { places: {}, settings: {}, draws: {} },
    });
    await (seed as unknown as { close?: () => Promise<void> }).close?.();

    const store = await LearnerStore.open(openNodeSqlite(file));
    const where = { storage: undefined };
    // Three interleaved rounds, each the export and then the anchor; the medians are compared.
    const exportTimes: number[] = [];
    const sqliteTimes: number[] = [];
    let text = '';
    let sqliteBytes = 0;
    let started = 0;
    for (let round = 0; round < 3; round++) {
      started = performance.now();
      text = (await progressFileOf(store, where, 'default')).text;
      exportTimes.push(performance.now() - started);
      started = performance.now();
      sqliteBytes = 0;
      for (const table of RECORD_TABLES) {
        sqliteBytes += execFileSync('sqlite3', ['-json', file, `SELECT * FROM ${table}`], {
          maxBuffer: 1 << 30,
        }).length;
      }
      sqliteTimes.push(performance.now() - started);
    }
    const median = (list: number[]) => [...list].sort((a, b) => a - b)[list.length >> 1];
    const exportMs = median(exportTimes);
    const sqliteMs = median(sqliteTimes);

    // The import's replace question needs only whether the profile holds progress: counted by
    // the store's count query, beside counting the records of a whole export as it once did.
    const countByExport: number[] = [];
    const countByQuery: number[] = [];
    let counts: number[] = [];
    for (let round = 0; round < 3; round++) {
      started = performance.now();
      const document = await store.exportProfile();
      const exported = PROGRESS_LISTS.reduce((sum, list) => sum + document[list].length, 0);
      countByExport.push(performance.now() - started);
      started = performance.now();
      const counted = await store.countProgress();
      countByQuery.push(performance.now() - started);
      counts = [exported, counted];
    }
    if (counts[0] !== counts[1]) throw new Error(`the count query says ${counts[1]}, the export ${counts[0]}`);

    let writes = 0;
    const folder = { name: 'bench', path: dir, file: 'fennwold-progress.json' };
    const host = {
      backupFolder: async () => folder,
      chooseBackupFolder: async () => folder,
      stopBackup: async () => undefined,
      writeBackup: async () => {
        writes += 1;
        return { ...folder, writtenAt: Date.now() };
      },
    };
    const state: StoreState = { kind: 'open', store, backend: 'sqlite-native' };
    const opener = settledOpener(state);
    const schedule = new BackupSchedule(host, opener, {
      every: 1e9,
      exportText: (s) => progressFileOf(s, where, 'default'),
    });
    await new Promise((r) => setTimeout(r, 10));
    await schedule.write();
    started = performance.now();
    await schedule.write();
    const tickMs = performance.now() - started;
    schedule.dispose();

    const mib = (n: number) => `${(n / 1048576).toFixed(1)} MiB`;
    console.log(`attempts: ${ATTEMPTS}`);
    console.log(
      `export (store read, canonical records, JSON text), median of 3: ${exportMs.toFixed(0)} ms, ${mib(text.length)}`,
    );
    console.log(`sqlite3 -json of the ten tables, median of 3: ${sqliteMs.toFixed(0)} ms, ${mib(sqliteBytes)}`);
    console.log(`export against sqlite3 -json: ${(exportMs / sqliteMs).toFixed(2)}x`);
    console.log(
      `progress count for the import's question, median of 3: ${median(countByQuery).toFixed(1)} ms by the count query, ` +
        `${median(countByExport).toFixed(0)} ms by counting an export (${counts[1]} records)`,
    );
    console.log(
      `backup tick with nothing new (export and compare, no write): ${tickMs.toFixed(0)} ms; writes: ${writes}`,
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
