import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { StoreError } from './errors';
import { openNodeSqlite } from './node-sqlite';
import { MIGRATIONS, migrate, readRow } from './schema';
import { LearnerStore } from './store';

let dir: string;
beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), 'fenn-schema-'));
});
afterEach(() => {
  rmSync(dir, { recursive: true, force: true });
});

function sqlite(file: string, sql: string): string {
  return execFileSync('sqlite3', [file, sql], { encoding: 'utf8' });
}

async function failure(promise: Promise<unknown>): Promise<StoreError> {
  try {
    await promise;
  } catch (error) {
    expect(error).toBeInstanceOf(StoreError);
    return error as StoreError;
  }
  throw new Error('expected a failure');
}

describe('migrate', () => {
  it('brings an empty database to schema 4 with every table, column and index', async () => {
    const file = join(dir, 'p.sqlite3');
    const db = openNodeSqlite(file);
    expect(await migrate(db)).toEqual({ from: 0, to: 4 });
    await db.close();

    const objects = sqlite(
      file,
      "SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid",
    );
    expect(objects.trim().split('\n')).toEqual([
      'table|meta|meta',
      'table|books|books',
      'table|attempts|attempts',
      'table|shown|shown',
      'table|predictions|predictions',
      'table|concepts|concepts',
      'table|gates|gates',
      'index|attempts_by_exercise|attempts',
      'index|shown_by_exercise|shown',
      'index|predictions_by_explore|predictions',
      'index|concepts_by_due|concepts',
      'table|hints|hints',
      'index|hints_by_exercise|hints',
      'table|working|working',
      'table|scratch|scratch',
      'table|marks|marks',
      'index|marks_by_book|marks',
    ]);

    const columns = (table: string) =>
      sqlite(file, `SELECT name, type, "notnull", coalesce(dflt_value, ''), pk FROM pragma_table_info('${table}')`)
        .trim()
        .split('\n');
    expect(columns('books')).toEqual([
      'book_id|TEXT|0||1',
      'version|TEXT|1||0',
      'runtime_profile|TEXT|0||0',
      'installed_at|INTEGER|1||0',
    ]);
    expect(columns('attempts')).toEqual([
      'id|INTEGER|0||1',
      'book_id|TEXT|1||0',
      'exercise_id|TEXT|1||0',
      'variant|INTEGER|1||0',
      'ts|INTEGER|1||0',
      'status|TEXT|1||0',
      'parts|TEXT|1||0',
      'hints_used|INTEGER|1|0|0',
      'revealed|INTEGER|1|0|0',
      'review|INTEGER|1|0|0',
      'duration_ms|INTEGER|0||0',
      'submission|TEXT|0||0',
    ]);
    expect(columns('shown')).toEqual([
      'book_id|TEXT|1||0',
      'exercise_id|TEXT|1||0',
      'variant|INTEGER|1||0',
      'ts|INTEGER|1||0',
    ]);
    expect(columns('predictions')).toEqual([
      'id|INTEGER|0||1',
      'book_id|TEXT|1||0',
      'explore_id|TEXT|1||0',
      'ts|INTEGER|1||0',
      'answer|TEXT|1||0',
      'correct|INTEGER|0||0',
    ]);
    expect(columns('concepts')).toEqual([
      'book_id|TEXT|1||1',
      'concept_id|TEXT|1||2',
      'state|TEXT|1||0',
      'card|TEXT|0||0',
      'due_at|INTEGER|0||0',
    ]);
    expect(columns('gates')).toEqual(['book_id|TEXT|1||1', 'gate_id|TEXT|1||2', 'passed_at|INTEGER|1||0']);
    expect(columns('hints')).toEqual([
      'book_id|TEXT|1||0',
      'exercise_id|TEXT|1||0',
      'variant|INTEGER|1||0',
      'ts|INTEGER|1||0',
      'hint|INTEGER|1||0',
      'mistake|TEXT|0||0',
      'requested|INTEGER|1||0',
    ]);
    expect(columns('working')).toEqual([
      'book_id|TEXT|1||1',
      'exercise_id|TEXT|1||2',
      'variant|INTEGER|1||3',
      'lines|TEXT|1||0',
      'updated_at|INTEGER|1||0',
      'plot|TEXT|0||0',
    ]);
    expect(columns('scratch')).toEqual([
      'book_id|TEXT|1||1',
      'exercise_id|TEXT|1||2',
      'variant|INTEGER|1||3',
      'strokes|TEXT|1||0',
      'updated_at|INTEGER|1||0',
    ]);
    expect(columns('marks')).toEqual([
      'id|INTEGER|0||1',
      'book_id|TEXT|1||0',
      'chapter|TEXT|1||0',
      'kind|TEXT|1||0',
      'anchor|TEXT|1||0',
      'note|TEXT|0||0',
      'created_at|INTEGER|1||0',
      'updated_at|INTEGER|1||0',
      'resolved_at|INTEGER|0||0',
    ]);

    const indexColumns = (index: string) =>
      sqlite(file, `SELECT name FROM pragma_index_info('${index}') ORDER BY seqno`).trim().split('\n');
    expect(indexColumns('attempts_by_exercise')).toEqual(['book_id', 'exercise_id']);
    expect(indexColumns('shown_by_exercise')).toEqual(['book_id', 'exercise_id']);
    expect(indexColumns('predictions_by_explore')).toEqual(['book_id', 'explore_id']);
    expect(indexColumns('concepts_by_due')).toEqual(['book_id', 'due_at']);
    expect(indexColumns('hints_by_exercise')).toEqual(['book_id', 'exercise_id']);
    expect(indexColumns('marks_by_book')).toEqual(['book_id']);
    expect(sqlite(file, "SELECT value FROM meta WHERE key = 'schema_version'").trim()).toBe('4');
  });

  it('runs only the later migrations on a database at version 1, and nothing on one at version 4', async () => {
    const file = join(dir, 'v1.sqlite3');
    const db = openNodeSqlite(file);
    expect(await migrate(db, MIGRATIONS.slice(0, 1))).toEqual({ from: 0, to: 1 });
    expect(await migrate(db)).toEqual({ from: 1, to: 4 });
    expect(await migrate(db)).toEqual({ from: 4, to: 4 });
    await db.close();
    expect(
      sqlite(file, "SELECT count(*) FROM sqlite_master WHERE name IN ('hints', 'working', 'scratch', 'marks')").trim(),
    ).toBe('4');
  });

  it('refuses a newer schema and leaves the file byte for byte as it was', async () => {
    const file = join(dir, 'new.sqlite3');
    sqlite(
      file,
      'PRAGMA journal_mode = WAL; CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL); ' +
        "INSERT INTO meta VALUES ('schema_version', '5'); CREATE TABLE future (x)",
    );
    const before = readFileSync(file);
    const db = openNodeSqlite(file);
    const error = await failure(migrate(db));
    await db.close();
    expect(error.code).toBe('schema-too-new');
    expect(error.message).toBe(
      'This learner profile was saved by a newer Fennwold (database schema 5); ' +
        'this version knows schema 4. Update Fennwold to open it.',
    );
    expect(readFileSync(file).equals(before)).toBe(true);
    expect(sqlite(file, 'SELECT name FROM sqlite_master ORDER BY name').trim().split('\n')).toEqual([
      'future',
      'meta',
      'sqlite_autoindex_meta_1',
    ]);
  });

  it.each([
    ['x', 'meta.schema_version is "x"; expected an integer'],
    ['-1', 'meta.schema_version is "-1"; expected an integer'],
    ['1.5', 'meta.schema_version is "1.5"; expected an integer'],
  ])('refuses schema_version %s as corrupt', async (value, message) => {
    const db = openNodeSqlite(join(dir, 'bad.sqlite3'));
    await db.exec('CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)');
    await db.run('INSERT INTO meta VALUES (?, ?)', ['schema_version', value]);
    const error = await failure(migrate(db));
    expect([error.code, error.message]).toEqual(['corrupt-data', message]);
    await db.close();
  });

  it('rolls back a failing migration and keeps the ones before it', async () => {
    const file = join(dir, 'clash.sqlite3');
    const db = openNodeSqlite(file);
    await migrate(db, MIGRATIONS.slice(0, 2));
    await db.exec('CREATE TABLE scratch (x)');
    const error = await failure(migrate(db));
    expect(error.code).toBe('migration-failed');
    expect(error.message).toMatch(/^Migration to schema 3 failed and was rolled back: .*already exists/);
    await db.close();
    expect(sqlite(file, "SELECT value FROM meta WHERE key = 'schema_version'").trim()).toBe('2');
    expect(
      sqlite(file, "SELECT count(*) FROM sqlite_master WHERE name IN ('working', 'marks', 'marks_by_book')").trim(),
    ).toBe('0');
  });
});

describe('migrate in few round trips', () => {
  /** The driver with every call it is asked to make counted. */
  function counted(file: string) {
    const db = openNodeSqlite(file);
    const calls: string[] = [];
    const count =
      <A extends unknown[], R>(name: string, f: (...args: A) => Promise<R>) =>
      (...args: A) => {
        calls.push(name);
        return f(...args);
      };
    return {
      calls,
      close: () => db.close(),
      driver: {
        exec: count('exec', db.exec.bind(db)),
        run: count('run', db.run.bind(db)),
        all: count('all', db.all.bind(db)),
      },
    };
  }

  it.each([
    ['an empty database', [], { from: 0, to: 4 }, ['all', 'exec']],
    ['one at schema 1', MIGRATIONS.slice(0, 1), { from: 1, to: 4 }, ['all', 'exec']],
    ['one at the current schema', MIGRATIONS, { from: 4, to: 4 }, ['all']],
  ])('opens %s in one read and at most one text of migrations', async (_, before, result, calls) => {
    const file = join(dir, 'few.sqlite3');
    if (before.length > 0) {
      const setup = openNodeSqlite(file);
      await migrate(setup, before);
      await setup.close();
    }
    const db = counted(file);
    expect(await migrate(db.driver)).toEqual(result);
    expect(db.calls).toEqual(calls);
    await db.close();
    expect(sqlite(file, "SELECT value FROM meta WHERE key = 'schema_version'").trim()).toBe('4');
  });

  it('names the migration that failed in a run from an empty database and keeps the ones before it', async () => {
    const file = join(dir, 'clash-early.sqlite3');
    sqlite(file, 'CREATE TABLE hints (x)');
    const db = openNodeSqlite(file);
    const error = await failure(migrate(db));
    await db.close();
    expect(error.code).toBe('migration-failed');
    expect(error.message).toMatch(/^Migration to schema 2 failed and was rolled back: .*already exists/);
    expect(sqlite(file, "SELECT value FROM meta WHERE key = 'schema_version'").trim()).toBe('1');
    expect(sqlite(file, "SELECT count(*) FROM sqlite_master WHERE name IN ('books', 'hints_by_exercise')").trim()).toBe(
      '1',
    );
  });
});

describe('row readers', () => {
  const attempt = {
    id: 1,
    book_id: 'b',
    exercise_id: 'e',
    variant: 0,
    ts: 5,
    status: 'pass',
    parts: '[]',
    hints_used: 0,
    revealed: 0,
    review: 1,
    duration_ms: null,
    submission: null,
  };
  it('reads a row into a record, leaving NULL fields out and accepting big integers', () => {
    expect(readRow.attempts({ ...attempt, ts: 5n })).toEqual({
      id: 1,
      bookId: 'b',
      exerciseId: 'e',
      variant: 0,
      ts: 5,
      status: 'pass',
      parts: [],
      hintsUsed: 0,
      revealed: false,
      review: true,
    });
  });
  it.each([
    [{ revealed: 2 }, 'attempts.revealed holds 2; expected 0 or 1'],
    [{ parts: 'not json' }, 'attempts.parts holds not json; expected JSON text'],
    [{ parts: 7 }, 'attempts.parts holds 7; expected text'],
    [{ ts: 1.5 }, 'attempts.ts holds 1.5; expected an integer'],
    [{ ts: 2n ** 60n }, 'attempts.ts holds 1152921504606846976; expected an integer'],
    [{ book_id: null }, 'attempts.book_id holds null; expected text'],
  ])('refuses %o', (change, message) => {
    let error: unknown;
    try {
      readRow.attempts({ ...attempt, ...change });
    } catch (e) {
      error = e;
    }
    expect((error as StoreError).code).toBe('corrupt-data');
    expect((error as StoreError).message).toBe(message);
  });
  it('names the four stamped tables for a bad latest stamp', () => {
    expect(() => readRow.maxTimestamp('x')).toThrow(
      'attempts, shown, hints, predictions.ts holds x; expected an integer',
    );
    expect(readRow.maxTimestamp(null)).toBeUndefined();
  });
});

describe('a profile saved before the scratch plot was kept', () => {
  /** A schema-3 profile as the program before this step left it, its rows written by the sqlite3 tool. */
  async function schema3Profile(file: string): Promise<void> {
    const db = openNodeSqlite(file);
    await migrate(
      db,
      MIGRATIONS.filter((m) => m.version <= 3),
    );
    await db.close();
    sqlite(
      file,
      "INSERT INTO books VALUES ('first-steps', '1.2', NULL, 1000);" +
        "INSERT INTO attempts VALUES (1, 'first-steps', 'speed', 0, 2000, 'fail', '[]', 1, 0, 0, 900, '\"12 km\"');" +
        'INSERT INTO working VALUES (\'first-steps\', \'speed\', 0, \'["v = 12 / 0.5","= 24 км/год",""]\', 3000);' +
        "INSERT INTO working VALUES ('first-steps', 'area', 2, '[\"x^2 - 3x\"]', 3100);" +
        'INSERT INTO scratch VALUES (\'first-steps\', \'speed\', 0, \'[{"pointer":"pen","points":[0.1,0.2,0.5]}]\', 3200);' +
        "INSERT INTO marks VALUES (1, 'first-steps', 'one', 'bookmark', '{\"block\":\"p1\"}', 'later', 4000, 4000, NULL);",
    );
  }
  /** Every row of the tables the step does not touch, and the working table's own columns, as the sqlite3 tool prints them. */
  const rowsOf = (file: string) =>
    ['books', 'attempts', 'scratch', 'marks']
      .map((t) => sqlite(file, `SELECT * FROM ${t} ORDER BY rowid`))
      .concat(sqlite(file, 'SELECT book_id, exercise_id, variant, lines, updated_at FROM working ORDER BY rowid'));

  it('opens in the store with every row kept, the saved lines read back with nothing plotted', async () => {
    const file = join(dir, 'v3.sqlite3');
    await schema3Profile(file);
    const before = rowsOf(file);

    const driver = openNodeSqlite(file);
    const store = await LearnerStore.open(driver);
    expect(await store.loadWorking('first-steps', 'speed', 0)).toEqual({
      bookId: 'first-steps',
      exerciseId: 'speed',
      variant: 0,
      lines: ['v = 12 / 0.5', '= 24 км/год', ''],
      updatedAt: 3000,
    });
    const dump = await store.exportProfile();
    expect(dump.working.map((w) => [w.exerciseId, w.lines, 'plot' in w])).toEqual([
      ['area', ['x^2 - 3x'], false],
      ['speed', ['v = 12 / 0.5', '= 24 км/год', ''], false],
    ]);
    expect([dump.attempts.length, dump.scratch.length, dump.marks.length]).toEqual([1, 1, 1]);
    await driver.close();

    expect(sqlite(file, "SELECT value FROM meta WHERE key = 'schema_version'").trim()).toBe('4');
    expect(rowsOf(file)).toEqual(before);
    expect(sqlite(file, 'SELECT count(*) FROM working WHERE plot IS NULL').trim()).toBe('2');
  });

  it('keeps a plot saved after the step over closing and opening again', async () => {
    const file = join(dir, 'v3-plot.sqlite3');
    await schema3Profile(file);
    const plot = { rows: [{ line: 0, series: 0 }], lo: -2, hi: 6, x: 1.5, ranged: true, sliders: { a: -0.3 } };
    const first = openNodeSqlite(file);
    const store = await LearnerStore.open(first);
    await store.saveWorking({
      bookId: 'first-steps',
      exerciseId: 'area',
      variant: 2,
      lines: ['x^2 - 3x', 'a*x + 1'],
      updatedAt: 5000,
      plot,
    });
    await first.close();
    expect(sqlite(file, "SELECT plot FROM working WHERE exercise_id = 'area'").trim()).toBe(
      '{"hi":6,"lo":-2,"ranged":true,"rows":[{"line":0,"series":0}],"sliders":{"a":-0.3},"x":1.5}',
    );

    const again = openNodeSqlite(file);
    const reopened = await LearnerStore.open(again);
    expect((await reopened.loadWorking('first-steps', 'area', 2))?.plot).toEqual(plot);
    // A later save without a plot takes it off; the speed exercise's lines were never touched.
    await reopened.saveWorking({
      bookId: 'first-steps',
      exerciseId: 'area',
      variant: 2,
      lines: ['x'],
      updatedAt: 6000,
    });
    expect((await reopened.loadWorking('first-steps', 'area', 2))?.plot).toBeUndefined();
    expect((await reopened.loadWorking('first-steps', 'speed', 0))?.lines).toEqual(['v = 12 / 0.5', '= 24 км/год', '']);
    await again.close();
  });
});
