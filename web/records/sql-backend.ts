import type { Backend, ProfileDump, ProgressMark } from './backend';
import { canonicalJson, sortedPlain } from './canonical';
import type { SqlDriver } from './driver';
import { PROGRESS_LISTS } from './profile';
import { readRow, RECORD_TABLES, TIMELINE_COLUMNS, WHOLE_ATTEMPT_COLUMNS } from './schema';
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

const bool = (v: boolean): number => (v ? 1 : 0);
/** The meta key counting how often the profile's rows were cleared. */
const CLEARED_KEY = 'rows_cleared';
const opt = <T>(v: T | undefined): T | null => (v === undefined ? null : v);
const optJson = (v: unknown, label: string): string | null => (v === undefined ? null : canonicalJson(v, label));

/** Adds an equality condition only for the filters that were given. */
function where(
  base: [string, unknown][],
  optional: [string, unknown | undefined][],
): { sql: string; params: unknown[] } {
  const terms = [...base, ...optional.filter(([, v]) => v !== undefined)];
  return { sql: terms.map(([c]) => `${c} = ?`).join(' AND '), params: terms.map(([, v]) => v) };
}

/** Keeps a profile in a SQLite database reached through a driver. */
export class SqlBackend implements Backend {
  constructor(private readonly db: SqlDriver) {}

  private async list<T>(
    reader: (row: Record<string, unknown>) => T,
    sql: string,
    params: unknown[] = [],
  ): Promise<T[]> {
    const rows = await this.db.all(sql, params);
    return rows.map(reader);
  }

  async putBook(b: BookRecord) {
    await this.db.run(
      'INSERT INTO books (book_id, version, runtime_profile, installed_at) VALUES (?, ?, ?, ?) ' +
        'ON CONFLICT (book_id) DO UPDATE SET version = excluded.version, runtime_profile = excluded.runtime_profile, ' +
        'installed_at = excluded.installed_at',
      [b.bookId, b.version, opt(b.runtimeProfile), b.installedAt],
    );
  }
  async getBook(bookId: string) {
    return (await this.list(readRow.books, 'SELECT * FROM books WHERE book_id = ?', [bookId]))[0];
  }
  listBooks() {
    return this.list(readRow.books, 'SELECT * FROM books ORDER BY book_id');
  }

  async insertAttempt(a: AttemptRecord) {
    const { lastInsertRowid } = await this.db.run(
      'INSERT INTO attempts (id, book_id, exercise_id, variant, ts, status, parts, hints_used, revealed, review, ' +
        'duration_ms, submission) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [
        opt(a.id),
        a.bookId,
        a.exerciseId,
        a.variant,
        a.ts,
        a.status,
        canonicalJson(a.parts, 'attempt.parts'),
        a.hintsUsed,
        bool(a.revealed),
        bool(a.review),
        opt(a.durationMs),
        optJson(a.submission, 'attempt.submission'),
      ],
    );
    return a.id ?? lastInsertRowid;
  }
  listAttempts(bookId: string, exerciseId?: string) {
    const w = where([['book_id', bookId]], [['exercise_id', exerciseId]]);
    return this.list(readRow.attempts, `SELECT * FROM attempts WHERE ${w.sql} ORDER BY id`, w.params);
  }

  async listAttemptTimeline(bookId: string, whole: readonly string[], afterId = 0) {
    // One JSON text for the whole history: a long history then costs no row object
    // per attempt (here or in the plug-in's answer), and no parts are parsed for the
    // many attempts whose parts the replay never reads.
    const found = await this.db.all(
      `SELECT json_group_array(json_array(${TIMELINE_COLUMNS.join(', ')})) AS timeline ` +
        `FROM (SELECT ${TIMELINE_COLUMNS.join(', ')} FROM attempts WHERE book_id = ? AND id > ? ORDER BY id)`,
      [bookId, afterId],
    );
    const rows = JSON.parse(String(found[0]?.timeline ?? '[]')) as unknown[][];
    // An aggregate keeps its input's order in practice, not by promise.
    for (let i = 1; i < rows.length; i++) {
      if ((rows[i][0] as number) < (rows[i - 1][0] as number)) {
        rows.sort((a, b) => (a[0] as number) - (b[0] as number));
        break;
      }
    }
    const timeline = readRow.timeline(bookId, rows);
    if (whole.length === 0) return timeline;
    // The exercises read whole come by their index, in a read of their own.
    const complete = new Map(
      (
        await this.list(
          readRow.attempts,
          'SELECT * FROM attempts WHERE book_id = ? AND id > ? AND exercise_id IN (SELECT value FROM json_each(?)) ' +
            'ORDER BY id',
          [bookId, afterId, JSON.stringify(whole)],
        )
      ).map((a) => [a.id, a]),
    );
    return complete.size === 0 ? timeline : timeline.map((a) => complete.get(a.id) ?? a);
  }

  listAttemptsById(bookId: string, ids: readonly number[]) {
    // By the primary key: the book's index (`+` keeps SQLite off it) would visit every row of the book.
    return this.list(
      readRow.attempts,
      'SELECT * FROM attempts WHERE id IN (SELECT value FROM json_each(?)) AND +book_id = ? ORDER BY id',
      [JSON.stringify(ids), bookId],
    );
  }

  async insertShown(s: ShownRecord) {
    await this.db.run('INSERT INTO shown (book_id, exercise_id, variant, ts) VALUES (?, ?, ?, ?)', [
      s.bookId,
      s.exerciseId,
      s.variant,
      s.ts,
    ]);
  }
  listShown(bookId: string, exerciseId?: string) {
    const w = where([['book_id', bookId]], [['exercise_id', exerciseId]]);
    return this.list(readRow.shown, `SELECT * FROM shown WHERE ${w.sql} ORDER BY rowid`, w.params);
  }

  listShownAfter(bookId: string, afterRow: number) {
    return this.list(readRow.shown, 'SELECT * FROM shown WHERE book_id = ? AND rowid > ? ORDER BY rowid', [
      bookId,
      afterRow,
    ]);
  }

  async progressMark(bookId: string): Promise<ProgressMark> {
    // One read for the three tables (through the plug-in each read is a round trip); the count and
    // last id come from the index, and only the last row is looked up for its stamp.
    const mark = (id: string, table: string) =>
      `(SELECT json_array(n, last, coalesce((SELECT ts FROM ${table} WHERE ${id} = last), 0)) ` +
      `FROM (SELECT count(*) AS n, coalesce(max(${id}), 0) AS last FROM ${table} WHERE book_id = ?))`;
    const [row] = await this.db.all(
      `SELECT ${mark('id', 'attempts')} AS attempts, ${mark('rowid', 'shown')} AS shown, ` +
        `${mark('rowid', 'hints')} AS hints, (SELECT value FROM meta WHERE key = '${CLEARED_KEY}') AS cleared`,
      [bookId, bookId, bookId],
    );
    const read = (text: unknown) => {
      const [count, lastId, lastTs] = JSON.parse(String(text)) as number[];
      return { count, lastId, lastTs };
    };
    return {
      attempts: read(row.attempts),
      shown: read(row.shown),
      hints: read(row.hints),
      cleared: Number(row.cleared ?? 0),
    };
  }

  async insertHint(h: HintRecord) {
    await this.db.run(
      'INSERT INTO hints (book_id, exercise_id, variant, ts, hint, mistake, requested) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [h.bookId, h.exerciseId, h.variant, h.ts, h.hint, opt(h.mistake), bool(h.requested)],
    );
  }
  listHints(bookId: string, exerciseId?: string) {
    const w = where([['book_id', bookId]], [['exercise_id', exerciseId]]);
    return this.list(readRow.hints, `SELECT * FROM hints WHERE ${w.sql} ORDER BY rowid`, w.params);
  }
  listHintsAfter(bookId: string, afterRow: number) {
    return this.list(readRow.hints, 'SELECT * FROM hints WHERE book_id = ? AND rowid > ? ORDER BY rowid', [
      bookId,
      afterRow,
    ]);
  }

  async insertPrediction(p: PredictionRecord) {
    const { lastInsertRowid } = await this.db.run(
      'INSERT INTO predictions (id, book_id, explore_id, ts, answer, correct) VALUES (?, ?, ?, ?, ?, ?)',
      [
        opt(p.id),
        p.bookId,
        p.exploreId,
        p.ts,
        canonicalJson(p.answer, 'prediction.answer'),
        p.correct === undefined ? null : bool(p.correct),
      ],
    );
    return p.id ?? lastInsertRowid;
  }
  listPredictions(bookId: string, exploreId?: string) {
    const w = where([['book_id', bookId]], [['explore_id', exploreId]]);
    return this.list(readRow.predictions, `SELECT * FROM predictions WHERE ${w.sql} ORDER BY id`, w.params);
  }

  async putConcept(c: ConceptRecord) {
    await this.db.run(
      'INSERT INTO concepts (book_id, concept_id, state, card, due_at) VALUES (?, ?, ?, ?, ?) ' +
        'ON CONFLICT (book_id, concept_id) DO UPDATE SET state = excluded.state, card = excluded.card, due_at = excluded.due_at',
      [c.bookId, c.conceptId, c.state, optJson(c.card, 'concept.card'), opt(c.dueAt)],
    );
  }
  async getConcept(bookId: string, conceptId: string) {
    return (
      await this.list(readRow.concepts, 'SELECT * FROM concepts WHERE book_id = ? AND concept_id = ?', [
        bookId,
        conceptId,
      ])
    )[0];
  }
  listConcepts(bookId: string) {
    return this.list(readRow.concepts, 'SELECT * FROM concepts WHERE book_id = ? ORDER BY concept_id', [bookId]);
  }
  listDueConcepts(now: number, bookId?: string) {
    const book = bookId === undefined ? '' : ' AND book_id = ?';
    return this.list(
      readRow.concepts,
      `SELECT * FROM concepts WHERE due_at <= ?${book} ORDER BY due_at, book_id, concept_id`,
      bookId === undefined ? [now] : [now, bookId],
    );
  }

  async insertGateIfAbsent(g: GateRecord) {
    const found = await this.db.all('SELECT 1 AS one FROM gates WHERE book_id = ? AND gate_id = ?', [
      g.bookId,
      g.gateId,
    ]);
    if (found.length > 0) return false;
    await this.db.run('INSERT INTO gates (book_id, gate_id, passed_at) VALUES (?, ?, ?)', [
      g.bookId,
      g.gateId,
      g.passedAt,
    ]);
    return true;
  }
  listGates(bookId: string) {
    return this.list(readRow.gates, 'SELECT * FROM gates WHERE book_id = ? ORDER BY passed_at, gate_id', [bookId]);
  }

  async getWorking(bookId: string, exerciseId: string, variant: number) {
    return (
      await this.list(readRow.working, 'SELECT * FROM working WHERE book_id = ? AND exercise_id = ? AND variant = ?', [
        bookId,
        exerciseId,
        variant,
      ])
    )[0];
  }
  async putWorking(w: WorkingRecord) {
    await this.db.run(
      'INSERT INTO working (book_id, exercise_id, variant, lines, updated_at, plot) VALUES (?, ?, ?, ?, ?, ?) ' +
        'ON CONFLICT (book_id, exercise_id, variant) DO UPDATE SET lines = excluded.lines, ' +
        'updated_at = excluded.updated_at, plot = excluded.plot',
      [
        w.bookId,
        w.exerciseId,
        w.variant,
        canonicalJson(w.lines, 'working.lines'),
        w.updatedAt,
        w.plot === undefined ? null : canonicalJson(w.plot, 'working.plot'),
      ],
    );
  }
  async deleteWorking(bookId: string, exerciseId: string, variant: number) {
    await this.db.run('DELETE FROM working WHERE book_id = ? AND exercise_id = ? AND variant = ?', [
      bookId,
      exerciseId,
      variant,
    ]);
  }

  async getScratch(bookId: string, exerciseId: string, variant: number) {
    return (
      await this.list(readRow.scratch, 'SELECT * FROM scratch WHERE book_id = ? AND exercise_id = ? AND variant = ?', [
        bookId,
        exerciseId,
        variant,
      ])
    )[0];
  }
  async putScratch(s: ScratchRecord) {
    await this.db.run(
      'INSERT INTO scratch (book_id, exercise_id, variant, strokes, updated_at) VALUES (?, ?, ?, ?, ?) ' +
        'ON CONFLICT (book_id, exercise_id, variant) DO UPDATE SET strokes = excluded.strokes, updated_at = excluded.updated_at',
      [s.bookId, s.exerciseId, s.variant, canonicalJson(s.strokes, 'scratch.strokes'), s.updatedAt],
    );
  }
  async deleteScratch(bookId: string, exerciseId: string, variant: number) {
    await this.db.run('DELETE FROM scratch WHERE book_id = ? AND exercise_id = ? AND variant = ?', [
      bookId,
      exerciseId,
      variant,
    ]);
  }

  private markValues(m: MarkRecord): unknown[] {
    return [
      m.bookId,
      m.chapter,
      m.kind,
      canonicalJson(m.anchor, 'mark.anchor'),
      opt(m.note),
      m.createdAt,
      m.updatedAt,
      opt(m.resolvedAt),
    ];
  }
  async insertMark(m: MarkRecord) {
    const { lastInsertRowid } = await this.db.run(
      'INSERT INTO marks (id, book_id, chapter, kind, anchor, note, created_at, updated_at, resolved_at) ' +
        'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [opt(m.id), ...this.markValues(m)],
    );
    return m.id ?? lastInsertRowid;
  }
  listMarks(bookId: string) {
    return this.list(readRow.marks, 'SELECT * FROM marks WHERE book_id = ? ORDER BY id', [bookId]);
  }
  async replaceMark(m: MarkRecord) {
    const found = await this.db.all('SELECT id FROM marks WHERE id = ? AND book_id = ?', [m.id, m.bookId]);
    if (found.length === 0) return false;
    await this.db.run(
      'UPDATE marks SET book_id = ?, chapter = ?, kind = ?, anchor = ?, note = ?, created_at = ?, updated_at = ?, ' +
        'resolved_at = ? WHERE id = ? AND book_id = ?',
      [...this.markValues(m), m.id, m.bookId],
    );
    return true;
  }
  async deleteMark(bookId: string, id: number) {
    const found = await this.db.all('SELECT id FROM marks WHERE id = ? AND book_id = ?', [id, bookId]);
    if (found.length === 0) return false;
    await this.db.run('DELETE FROM marks WHERE id = ? AND book_id = ?', [id, bookId]);
    return true;
  }

  async maxTimestamp() {
    const rows = await this.db.all(
      'SELECT (SELECT max(ts) FROM attempts) AS a, (SELECT max(ts) FROM shown) AS s, ' +
        '(SELECT max(ts) FROM hints) AS h, (SELECT max(ts) FROM predictions) AS p',
      [],
    );
    let max: number | undefined;
    for (const v of Object.values(rows[0] ?? {})) {
      const n = readRow.maxTimestamp(v);
      if (n !== undefined && (max === undefined || n > max)) max = n;
    }
    return max;
  }

  async dump(): Promise<ProfileDump> {
    const canonical = async <T>(reader: (row: Record<string, unknown>) => T, sql: string): Promise<T[]> =>
      (await this.list(reader, sql)).map(sortedPlain);
    return {
      books: await canonical(readRow.books, 'SELECT * FROM books ORDER BY book_id'),
      attempts: await this.allAttempts(),
      shown: await this.rowidList(readRow.shown, 'shown'),
      hints: await this.rowidList(readRow.hints, 'hints'),
      predictions: await this.rowidList(readRow.predictions, 'predictions'),
      concepts: await canonical(readRow.concepts, 'SELECT * FROM concepts ORDER BY book_id, concept_id'),
      gates: await canonical(readRow.gates, 'SELECT * FROM gates ORDER BY book_id, passed_at, gate_id'),
      working: await canonical(readRow.working, 'SELECT * FROM working ORDER BY book_id, exercise_id, variant'),
      scratch: await canonical(readRow.scratch, 'SELECT * FROM scratch ORDER BY book_id, exercise_id, variant'),
      marks: await this.rowidList(readRow.marks, 'marks'),
    };
  }

  /**
   * A table's rows in rowid order (the id order of a table whose id is its rowid), in
   * canonical form, read as one JSON text: the driver then makes no row object per row. When
   * that text cannot be had (a value JSON cannot hold) or does not come in order, the rows are
   * read one by one; so is a row the column readers refuse, so that what they report is what
   * is stored, not what JSON made of it.
   */
  private async rowidList<T>(reader: (row: Record<string, unknown>) => T, table: string): Promise<T[]> {
    const slowly = async () => (await this.list(reader, `SELECT * FROM ${table} ORDER BY rowid`)).map(sortedPlain);
    let columns: string[];
    let rows: unknown[][];
    try {
      columns = (await this.db.all('SELECT name FROM pragma_table_info(?)', [table])).map((r) => String(r.name));
      const quoted = columns.map((c) => `"${c.replaceAll('"', '""')}"`).join(', ');
      const [found] = await this.db.all(
        `SELECT json_group_array(json_array(rowid, ${quoted})) AS rows FROM (SELECT rowid, * FROM ${table} ORDER BY rowid)`,
      );
      rows = JSON.parse(String(found?.rows ?? '[]')) as unknown[][];
    } catch {
      return slowly();
    }
    // An aggregate keeps its input's order in practice, not by promise.
    for (let i = 1; i < rows.length; i++) {
      if ((rows[i][0] as number) <= (rows[i - 1][0] as number)) return slowly();
    }
    const out: T[] = new Array(rows.length);
    for (let i = 0; i < rows.length; i++) {
      const row: Record<string, unknown> = {};
      for (let c = 0; c < columns.length; c++) row[columns[c]] = rows[i][c + 1];
      try {
        out[i] = sortedPlain(reader(row));
      } catch {
        const [stored] = await this.db.all(`SELECT * FROM ${table} WHERE rowid = ?`, [rows[i][0]]);
        out[i] = sortedPlain(reader(stored));
      }
    }
    return out;
  }

  /**
   * Every attempt in id order, in canonical form. SQLite hands over three texts: the plain
   * columns as one JSON array of rows, and the parts and the submissions as they are stored,
   * each list joined into one JSON array; so a long history costs no row object per attempt and
   * no parse per column, and SQLite parses no JSON. When those texts do not read back as one
   * value per attempt (a stored text that is not JSON), or a row is not plainly well formed,
   * the attempts are read through the column readers, which name what is wrong.
   */
  private async allAttempts(): Promise<AttemptRecord[]> {
    const slowly = async () =>
      (await this.list(readRow.attempts, 'SELECT * FROM attempts ORDER BY id')).map(sortedPlain);
    let rows: unknown[][];
    let parts: unknown[];
    let submissions: unknown[];
    try {
      const [found] = await this.db.all(
        `SELECT json_group_array(json_array(${WHOLE_ATTEMPT_COLUMNS.join(', ')})) AS rows, ` +
          // Joined as stored: a value that is not text is marked in its row and read again, and
          // one that does not read back as one JSON value leaves the lists of another length.
          `'[' || ifnull(group_concat(parts, ','), '') || ']' AS parts, ` +
          `'[' || ifnull(group_concat(ifnull(submission, 'null'), ','), '') || ']' AS submissions ` +
          'FROM (SELECT * FROM attempts ORDER BY id)',
      );
      rows = JSON.parse(String(found?.rows ?? '[]')) as unknown[][];
      parts = JSON.parse(String(found?.parts ?? '[]')) as unknown[];
      submissions = JSON.parse(String(found?.submissions ?? '[]')) as unknown[];
    } catch {
      // A value JSON cannot hold (SQLite refuses it) or a stored text that is not JSON.
      return slowly();
    }
    if (parts.length !== rows.length || submissions.length !== rows.length) return slowly();
    // An aggregate keeps its input's order in practice, not by promise.
    for (let i = 1; i < rows.length; i++) {
      if ((rows[i][0] as number) <= (rows[i - 1][0] as number)) return slowly();
    }
    const records = readRow.wholeAttempts(rows, parts, submissions);
    for (let i = 0; i < records.length; i++) {
      if (records[i]) continue;
      const [row] = await this.db.all('SELECT * FROM attempts WHERE rowid = ?', [rows[i][0]]);
      records[i] = sortedPlain(readRow.attempts(row));
    }
    return records as AttemptRecord[];
  }

  async isEmpty() {
    const probe = RECORD_TABLES.map((t) => `EXISTS (SELECT 1 FROM ${t})`).join(' OR ');
    const rows = await this.db.all(`SELECT (${probe}) AS any_rows`, []);
    return Number(rows[0]?.any_rows ?? 0) === 0;
  }

  async countProgress() {
    const sum = PROGRESS_LISTS.map((t) => `(SELECT count(*) FROM ${t})`).join(' + ');
    const rows = await this.db.all(`SELECT ${sum} AS n`, []);
    return Number(rows[0]?.n ?? 0);
  }

  async clear() {
    await this.db.exec(
      [
        ...[
          'books',
          'attempts',
          'shown',
          'hints',
          'predictions',
          'concepts',
          'gates',
          'working',
          'scratch',
          'marks',
        ].map((t) => `DELETE FROM ${t};`),
        // Counted, so that saved progress made from the rows before is not taken for the rows after.
        `INSERT INTO meta (key, value) VALUES ('${CLEARED_KEY}', '1') ` +
          `ON CONFLICT (key) DO UPDATE SET value = CAST(value AS INTEGER) + 1;`,
      ].join(' '),
    );
  }

  async begin(depth: number) {
    await this.db.exec(`SAVEPOINT fenn_tx${depth}`);
  }
  async commit(depth: number) {
    await this.db.exec(`RELEASE fenn_tx${depth}`);
  }
  async rollback(depth: number) {
    await this.db.exec(`ROLLBACK TO fenn_tx${depth}; RELEASE fenn_tx${depth}`);
  }
}
