import type { SqlDriver } from './driver';
import { sortedPlain } from './canonical';
import { StoreError } from './errors';
import type {
  AttemptRecord,
  BookRecord,
  ConceptRecord,
  GateRecord,
  HintRecord,
  MarkRecord,
  PredictionRecord,
  ScratchRecord,
  ShownRecord,
  WorkingRecord,
} from './types';

/** One step of the schema: the version it brings the database to and its statements. */
export interface Migration {
  version: number;
  statements: readonly string[];
}

/** The table that records the schema version and other facts about the database. */
export const META_TABLE = 'CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)';

/** Every schema step in order; a database is brought up to date by running those past its version. */
export const MIGRATIONS: readonly Migration[] = Object.freeze([
  {
    version: 1,
    statements: [
      'CREATE TABLE books (book_id TEXT PRIMARY KEY, version TEXT NOT NULL, runtime_profile TEXT, installed_at INTEGER NOT NULL)',
      'CREATE TABLE attempts (id INTEGER PRIMARY KEY, book_id TEXT NOT NULL, exercise_id TEXT NOT NULL, ' +
        'variant INTEGER NOT NULL, ts INTEGER NOT NULL, status TEXT NOT NULL, parts TEXT NOT NULL, ' +
        'hints_used INTEGER NOT NULL DEFAULT 0, revealed INTEGER NOT NULL DEFAULT 0, ' +
        'review INTEGER NOT NULL DEFAULT 0, duration_ms INTEGER, submission TEXT)',
      'CREATE TABLE shown (book_id TEXT NOT NULL, exercise_id TEXT NOT NULL, variant INTEGER NOT NULL, ts INTEGER NOT NULL)',
      'CREATE TABLE predictions (id INTEGER PRIMARY KEY, book_id TEXT NOT NULL, explore_id TEXT NOT NULL, ' +
        'ts INTEGER NOT NULL, answer TEXT NOT NULL, correct INTEGER)',
      'CREATE TABLE concepts (book_id TEXT NOT NULL, concept_id TEXT NOT NULL, state TEXT NOT NULL, card TEXT, ' +
        'due_at INTEGER, PRIMARY KEY (book_id, concept_id))',
      'CREATE TABLE gates (book_id TEXT NOT NULL, gate_id TEXT NOT NULL, passed_at INTEGER NOT NULL, ' +
        'PRIMARY KEY (book_id, gate_id))',
      'CREATE INDEX attempts_by_exercise ON attempts (book_id, exercise_id)',
      'CREATE INDEX shown_by_exercise ON shown (book_id, exercise_id)',
      'CREATE INDEX predictions_by_explore ON predictions (book_id, explore_id)',
      'CREATE INDEX concepts_by_due ON concepts (book_id, due_at)',
    ],
  },
  {
    version: 2,
    statements: [
      'CREATE TABLE hints (book_id TEXT NOT NULL, exercise_id TEXT NOT NULL, variant INTEGER NOT NULL, ' +
        'ts INTEGER NOT NULL, hint INTEGER NOT NULL, mistake TEXT, requested INTEGER NOT NULL)',
      'CREATE INDEX hints_by_exercise ON hints (book_id, exercise_id)',
    ],
  },
  {
    version: 3,
    statements: [
      'CREATE TABLE working (book_id TEXT NOT NULL, exercise_id TEXT NOT NULL, variant INTEGER NOT NULL, ' +
        'lines TEXT NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (book_id, exercise_id, variant))',
      'CREATE TABLE scratch (book_id TEXT NOT NULL, exercise_id TEXT NOT NULL, variant INTEGER NOT NULL, ' +
        'strokes TEXT NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (book_id, exercise_id, variant))',
      'CREATE TABLE marks (id INTEGER PRIMARY KEY, book_id TEXT NOT NULL, chapter TEXT NOT NULL, kind TEXT NOT NULL, ' +
        'anchor TEXT NOT NULL, note TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, resolved_at INTEGER)',
      'CREATE INDEX marks_by_book ON marks (book_id)',
    ],
  },
  {
    // Rows saved before the scratch plot was kept read as having nothing plotted.
    version: 4,
    statements: ['ALTER TABLE working ADD COLUMN plot TEXT'],
  },
]);

/** The ten record tables, in schema order. */
export const RECORD_TABLES = Object.freeze([
  'books',
  'attempts',
  'shown',
  'predictions',
  'concepts',
  'gates',
  'hints',
  'working',
  'scratch',
  'marks',
] as const);

/** The schema version this build writes; a database with a newer one is refused. */
export const SCHEMA_VERSION = MIGRATIONS[MIGRATIONS.length - 1].version;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The statement that reads the schema version (its one value: the key). */
const VERSION_QUERY = 'SELECT value FROM meta WHERE key = ?';
const VERSION_KEY = 'schema_version';

/** Whether an error says the meta table is missing: a database no migration has touched yet. */
function isMissingMeta(error: unknown): boolean {
  return /no such table: meta\b/.test(messageOf(error));
}

/** The schema version in the meta table's rows (0 when it has none). */
function versionOf(rows: readonly Record<string, unknown>[]): number {
  if (rows.length === 0) return 0;
  const raw = rows[0].value;
  const n = typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : typeof raw === 'number' ? raw : NaN;
  if (!Number.isInteger(n) || n < 0 || n > Number.MAX_SAFE_INTEGER) {
    throw new StoreError('corrupt-data', `meta.schema_version is ${JSON.stringify(raw)}; expected an integer`);
  }
  return n;
}

/** The SQL text of the given migrations, each in a savepoint of its own that ends by recording its version. */
function migrationScript(migrations: readonly Migration[]): string[] {
  return migrations.flatMap((migration) => {
    if (!Number.isSafeInteger(migration.version)) throw new Error(`schema version ${migration.version} is no integer`);
    return [
      'SAVEPOINT fenn_migrate',
      ...migration.statements,
      'INSERT INTO meta (key, value) VALUES (' +
        `'${VERSION_KEY}', '${migration.version}') ON CONFLICT (key) DO UPDATE SET value = excluded.value`,
      'RELEASE fenn_migrate',
    ];
  });
}

/**
 * Brings a database's schema up to date, one savepoint per migration. Each call to the driver is
 * a round trip to the database, which a busy page may queue behind its other traffic, so an
 * opening takes as few as the schema allows: one read of the version (a database at the current
 * schema needs no other), then every migration still to run in one text.
 */
export async function migrate(
  driver: Pick<SqlDriver, 'exec' | 'run' | 'all'>,
  migrations: readonly Migration[] = MIGRATIONS,
): Promise<{ from: number; to: number }> {
  let rows: Record<string, unknown>[];
  let metaMissing = false;
  try {
    rows = await driver.all(VERSION_QUERY, [VERSION_KEY]);
  } catch (error) {
    if (!isMissingMeta(error)) throw error;
    rows = [];
    metaMissing = true;
  }
  const from = versionOf(rows);
  const highest = migrations.length > 0 ? migrations[migrations.length - 1].version : 0;
  if (from > highest) {
    throw new StoreError(
      'schema-too-new',
      `This learner profile was saved by a newer Fennwold (database schema ${from}); this version knows schema ${highest}. Update Fennwold to open it.`,
      [],
      { schema: from, known: highest },
    );
  }
  const pending = migrations.filter((migration) => migration.version > from);
  if (pending.length === 0 && !metaMissing) return { from, to: from };
  const script = [...(metaMissing ? [META_TABLE] : []), ...migrationScript(pending)].join(';\n');
  try {
    await driver.exec(script);
  } catch (error) {
    // The text stopped at its first failure, inside that migration's savepoint (or before any,
    // when the meta table itself could not be made): undo that migration and say which it was.
    try {
      await driver.exec('ROLLBACK TO fenn_migrate; RELEASE fenn_migrate');
    } catch {
      // No savepoint was open, or the rollback's own failure: neither adds anything to act on.
    }
    let reached: number;
    try {
      reached = versionOf(await driver.all(VERSION_QUERY, [VERSION_KEY]));
    } catch {
      throw error;
    }
    const failed = pending.find((migration) => migration.version > reached);
    if (!failed) throw error;
    throw new StoreError(
      'migration-failed',
      `Migration to schema ${failed.version} failed and was rolled back: ${messageOf(error)}`,
    );
  }
  return { from, to: pending.length > 0 ? pending[pending.length - 1].version : from };
}

// ---- Reading rows back -------------------------------------------------------------

/** The attempt columns the progress replay reads, in the order a timeline read selects them. */
export const TIMELINE_COLUMNS = Object.freeze([
  'id',
  'exercise_id',
  'variant',
  'ts',
  'status',
  'hints_used',
  'revealed',
  'review',
] as const);

/**
 * The attempt columns a whole read selects as JSON arrays (see `readRow.wholeAttempts`), the
 * parts and submission left out (they come as texts of their own), and a last value saying
 * whether both of those are text (or the submission is absent): a value that is not text is
 * not joined into their texts.
 */
export const WHOLE_ATTEMPT_COLUMNS = Object.freeze([
  'id',
  'book_id',
  'exercise_id',
  'variant',
  'ts',
  'status',
  'hints_used',
  'revealed',
  'review',
  'duration_ms',
  "typeof(parts) = 'text' AND typeof(submission) IN ('text', 'null')",
] as const);

/** The parts of a timeline attempt read without them: one shared, frozen empty list. */
export const NO_PARTS: AttemptRecord['parts'] = Object.freeze([]) as unknown as AttemptRecord['parts'];

type Row = Record<string, unknown>;

function rawText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'bigint') return value.toString();
  if (value instanceof Uint8Array) return `a blob of ${value.length} bytes`;
  if (value === undefined) return 'nothing';
  return String(value);
}

function corrupt(table: string, column: string, value: unknown, expected: string): never {
  throw new StoreError('corrupt-data', `${table}.${column} holds ${rawText(value)}; expected ${expected}`);
}

function toInteger(value: unknown): number | undefined {
  if (typeof value === 'bigint') {
    if (value > BigInt(Number.MAX_SAFE_INTEGER) || value < -BigInt(Number.MAX_SAFE_INTEGER)) return undefined;
    return Number(value);
  }
  if (typeof value === 'number' && Number.isInteger(value) && Math.abs(value) <= Number.MAX_SAFE_INTEGER) return value;
  return undefined;
}

/** Column readers: each fails the whole row with `corrupt-data` naming the column. */
class RowReader {
  constructor(
    readonly table: string,
    readonly row: Row,
  ) {}

  text(column: string): string {
    const v = this.row[column];
    if (typeof v !== 'string') corrupt(this.table, column, v, 'text');
    return v;
  }

  optText(column: string): string | undefined {
    const v = this.row[column];
    return v === null || v === undefined ? undefined : this.text(column);
  }

  integer(column: string): number {
    const v = toInteger(this.row[column]);
    if (v === undefined) corrupt(this.table, column, this.row[column], 'an integer');
    return v;
  }

  optInteger(column: string): number | undefined {
    const v = this.row[column];
    return v === null || v === undefined ? undefined : this.integer(column);
  }

  boolean(column: string): boolean {
    const v = toInteger(this.row[column]);
    if (v !== 0 && v !== 1) corrupt(this.table, column, this.row[column], '0 or 1');
    return v === 1;
  }

  optBoolean(column: string): boolean | undefined {
    const v = this.row[column];
    return v === null || v === undefined ? undefined : this.boolean(column);
  }

  json(column: string): unknown {
    const text = this.text(column);
    try {
      return JSON.parse(text);
    } catch {
      return corrupt(this.table, column, text, 'JSON text');
    }
  }

  optJson(column: string): unknown {
    const v = this.row[column];
    return v === null || v === undefined ? undefined : this.json(column);
  }
}

const isSafeInteger = (v: unknown): v is number => typeof v === 'number' && Number.isSafeInteger(v);

/** One timeline row read column by column (values in `TIMELINE_COLUMNS` order). */
function timelineRow(bookId: string, row: readonly unknown[]): AttemptRecord {
  const values: Row = {};
  TIMELINE_COLUMNS.forEach((column, c) => {
    values[column] = row[c];
  });
  const r = new RowReader('attempts', values);
  return {
    id: r.integer('id'),
    bookId,
    exerciseId: r.text('exercise_id'),
    variant: r.integer('variant'),
    ts: r.integer('ts'),
    status: r.text('status') as AttemptRecord['status'],
    parts: NO_PARTS,
    hintsUsed: r.integer('hints_used'),
    revealed: r.boolean('revealed'),
    review: r.boolean('review'),
  };
}

/**
 * Adds the optional fields that are present, after the required ones. Building
 * the record this way (rather than deleting absent keys afterwards) keeps it a
 * fast object, which matters when a book's whole history is read back.
 */
function withOptional<T extends object>(record: T, optional: Row): T {
  for (const key in optional) {
    if (optional[key] !== undefined) (record as Row)[key] = optional[key];
  }
  return record;
}

/** Turns a table's rows back into records, refusing values of the wrong type as corrupt data. */
export const readRow = {
  books(row: Row): BookRecord {
    const r = new RowReader('books', row);
    return withOptional(
      {
        bookId: r.text('book_id'),
        version: r.text('version'),
        installedAt: r.integer('installed_at'),
      } as BookRecord,
      { runtimeProfile: r.optText('runtime_profile') },
    );
  },
  attempts(row: Row): AttemptRecord {
    const r = new RowReader('attempts', row);
    return withOptional(
      {
        id: r.integer('id'),
        bookId: r.text('book_id'),
        exerciseId: r.text('exercise_id'),
        variant: r.integer('variant'),
        ts: r.integer('ts'),
        status: r.text('status') as AttemptRecord['status'],
        parts: r.json('parts') as AttemptRecord['parts'],
        hintsUsed: r.integer('hints_used'),
        revealed: r.boolean('revealed'),
        review: r.boolean('review'),
      } as AttemptRecord,
      { durationMs: r.optInteger('duration_ms'), submission: r.optJson('submission') },
    );
  },
  /**
   * A whole read's rows (values in `WHOLE_ATTEMPT_COLUMNS` order) with their parsed parts and
   * submissions (null when absent) as attempts in canonical form (members in code-point order,
   * all the way down); a row that is not plainly well formed is answered `undefined`, for the
   * caller to read through `attempts`, which names what is wrong.
   */
  wholeAttempts(
    rows: readonly (readonly unknown[])[],
    allParts: readonly unknown[],
    submissions: readonly unknown[],
  ): (AttemptRecord | undefined)[] {
    const out: (AttemptRecord | undefined)[] = new Array(rows.length);
    for (let i = 0; i < rows.length; i++) {
      const [id, bookId, exerciseId, variant, ts, status, hintsUsed, revealed, review, durationMs, ok] = rows[i];
      if (
        ok !== 1 ||
        typeof bookId !== 'string' ||
        typeof exerciseId !== 'string' ||
        typeof status !== 'string' ||
        !isSafeInteger(id) ||
        !isSafeInteger(variant) ||
        !isSafeInteger(ts) ||
        !isSafeInteger(hintsUsed) ||
        (revealed !== 0 && revealed !== 1) ||
        (review !== 0 && review !== 1) ||
        !(durationMs === null || isSafeInteger(durationMs))
      ) {
        out[i] = undefined;
        continue;
      }
      const parts = sortedPlain(allParts[i]);
      const submission = sortedPlain(submissions[i]);
      // One literal per shape, members in code-point order: records of one shape share it.
      const rv = revealed === 1;
      const rw = review === 1;
      const record =
        durationMs === null
          ? submission === null
            ? { bookId, exerciseId, hintsUsed, id, parts, revealed: rv, review: rw, status, ts, variant }
            : { bookId, exerciseId, hintsUsed, id, parts, revealed: rv, review: rw, status, submission, ts, variant }
          : submission === null
            ? { bookId, durationMs, exerciseId, hintsUsed, id, parts, revealed: rv, review: rw, status, ts, variant }
            : {
                bookId,
                durationMs,
                exerciseId,
                hintsUsed,
                id,
                parts,
                revealed: rv,
                review: rw,
                status,
                submission,
                ts,
                variant,
              };
      out[i] = record as unknown as AttemptRecord;
    }
    return out;
  },
  /** A timeline read's rows (values in `TIMELINE_COLUMNS` order) as attempts without parts, duration and submission. */
  timeline(bookId: string, rows: readonly (readonly unknown[])[]): AttemptRecord[] {
    const out: AttemptRecord[] = new Array(rows.length);
    for (let i = 0; i < rows.length; i++) {
      const row = rows[i];
      // The common row (plain numbers, flags 0 or 1, no parts) is taken as it stands;
      // anything else goes through the column readers, which also name what is wrong.
      const [id, exerciseId, variant, ts, status, hintsUsed, revealed, review] = row;
      out[i] =
        typeof exerciseId === 'string' &&
        typeof status === 'string' &&
        isSafeInteger(id) &&
        isSafeInteger(variant) &&
        isSafeInteger(ts) &&
        isSafeInteger(hintsUsed) &&
        (revealed === 0 || revealed === 1) &&
        (review === 0 || review === 1)
          ? {
              id,
              bookId,
              exerciseId,
              variant,
              ts,
              status: status as AttemptRecord['status'],
              parts: NO_PARTS,
              hintsUsed,
              revealed: revealed === 1,
              review: review === 1,
            }
          : timelineRow(bookId, row);
    }
    return out;
  },
  shown(row: Row): ShownRecord {
    const r = new RowReader('shown', row);
    return {
      bookId: r.text('book_id'),
      exerciseId: r.text('exercise_id'),
      variant: r.integer('variant'),
      ts: r.integer('ts'),
    };
  },
  hints(row: Row): HintRecord {
    const r = new RowReader('hints', row);
    return withOptional(
      {
        bookId: r.text('book_id'),
        exerciseId: r.text('exercise_id'),
        variant: r.integer('variant'),
        ts: r.integer('ts'),
        hint: r.integer('hint'),
        requested: r.boolean('requested'),
      } as HintRecord,
      { mistake: r.optText('mistake') },
    );
  },
  predictions(row: Row): PredictionRecord {
    const r = new RowReader('predictions', row);
    return withOptional(
      {
        id: r.integer('id'),
        bookId: r.text('book_id'),
        exploreId: r.text('explore_id'),
        ts: r.integer('ts'),
        answer: r.json('answer'),
      } as PredictionRecord,
      { correct: r.optBoolean('correct') },
    );
  },
  concepts(row: Row): ConceptRecord {
    const r = new RowReader('concepts', row);
    return withOptional(
      {
        bookId: r.text('book_id'),
        conceptId: r.text('concept_id'),
        state: r.text('state') as ConceptRecord['state'],
      } as ConceptRecord,
      { card: r.optJson('card'), dueAt: r.optInteger('due_at') },
    );
  },
  gates(row: Row): GateRecord {
    const r = new RowReader('gates', row);
    return { bookId: r.text('book_id'), gateId: r.text('gate_id'), passedAt: r.integer('passed_at') };
  },
  working(row: Row): WorkingRecord {
    const r = new RowReader('working', row);
    return withOptional(
      {
        bookId: r.text('book_id'),
        exerciseId: r.text('exercise_id'),
        variant: r.integer('variant'),
        lines: r.json('lines') as string[],
        updatedAt: r.integer('updated_at'),
      } as WorkingRecord,
      { plot: r.optJson('plot') as WorkingRecord['plot'] },
    );
  },
  scratch(row: Row): ScratchRecord {
    const r = new RowReader('scratch', row);
    return {
      bookId: r.text('book_id'),
      exerciseId: r.text('exercise_id'),
      variant: r.integer('variant'),
      strokes: r.json('strokes') as ScratchRecord['strokes'],
      updatedAt: r.integer('updated_at'),
    };
  },
  marks(row: Row): MarkRecord {
    const r = new RowReader('marks', row);
    return withOptional(
      {
        id: r.integer('id'),
        bookId: r.text('book_id'),
        chapter: r.text('chapter'),
        kind: r.text('kind') as MarkRecord['kind'],
        anchor: r.json('anchor') as MarkRecord['anchor'],
        createdAt: r.integer('created_at'),
        updatedAt: r.integer('updated_at'),
      } as MarkRecord,
      { note: r.optText('note'), resolvedAt: r.optInteger('resolved_at') },
    );
  },
  /** The latest stamp over the four stamped tables. */
  maxTimestamp(value: unknown): number | undefined {
    const r = new RowReader('attempts, shown, hints, predictions', { ts: value });
    return r.optInteger('ts');
  },
};
