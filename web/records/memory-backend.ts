import type { Backend, ProfileDump, ProgressMark, RowMark } from './backend';
import { compareCodePoints, sortedPlain } from './canonical';
import { PROGRESS_LISTS } from './profile';
import { NO_PARTS } from './schema';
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

interface Tables {
  books: Map<string, BookRecord>;
  concepts: Map<string, ConceptRecord>;
  gates: Map<string, GateRecord>;
  working: Map<string, WorkingRecord>;
  scratch: Map<string, ScratchRecord>;
  attempts: AttemptRecord[];
  predictions: PredictionRecord[];
  marks: MarkRecord[];
  shown: ShownRecord[];
  hints: HintRecord[];
  /** How often the rows were cleared. */
  cleared: number;
}

function emptyTables(): Tables {
  return {
    books: new Map(),
    concepts: new Map(),
    gates: new Map(),
    working: new Map(),
    scratch: new Map(),
    attempts: [],
    predictions: [],
    marks: [],
    shown: [],
    hints: [],
    cleared: 0,
  };
}

const copy = <T>(value: T): T => structuredClone(value);

/**
 * A savepoint's copy of the tables. Records are never changed in place (every
 * write stores a fresh copy), so copying the containers is enough, and a
 * transaction costs a pass over the rows instead of a deep copy of them.
 */
function copyTables(t: Tables): Tables {
  return {
    books: new Map(t.books),
    concepts: new Map(t.concepts),
    gates: new Map(t.gates),
    working: new Map(t.working),
    scratch: new Map(t.scratch),
    attempts: [...t.attempts],
    predictions: [...t.predictions],
    marks: [...t.marks],
    shown: [...t.shown],
    hints: [...t.hints],
    cleared: t.cleared,
  };
}

const key = (...parts: (string | number)[]): string => JSON.stringify(parts);

function byKeys<T>(...getters: ((r: T) => string | number)[]): (a: T, b: T) => number {
  return (a, b) => {
    for (const get of getters) {
      const x = get(a);
      const y = get(b);
      const c = typeof x === 'number' && typeof y === 'number' ? x - y : compareCodePoints(String(x), String(y));
      if (c !== 0) return c;
    }
    return 0;
  };
}

/** Inserts a record into a list kept sorted by id (found by bisection: imports insert many). */
function insertWithId<T extends { id?: number }>(list: T[], record: T): number {
  const id = record.id ?? (list.length > 0 ? (list[list.length - 1].id as number) + 1 : 1);
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if ((list[mid].id as number) < id) lo = mid + 1;
    else hi = mid;
  }
  if (lo < list.length && list[lo].id === id) throw new Error(`UNIQUE constraint failed: id ${id}`);
  list.splice(lo, 0, { ...copy(record), id });
  return id;
}

/** Keeps a profile in process memory, with the same orders as the SQL backend. */
export class MemoryBackend implements Backend {
  private t: Tables = emptyTables();
  private snapshots: Tables[] = [];

  async putBook(book: BookRecord) {
    this.t.books.set(book.bookId, copy(book));
  }
  async getBook(bookId: string) {
    const b = this.t.books.get(bookId);
    return b && copy(b);
  }
  async listBooks() {
    return copy([...this.t.books.values()].sort(byKeys((b) => b.bookId)));
  }

  async insertAttempt(a: AttemptRecord) {
    return insertWithId(this.t.attempts, a);
  }
  async listAttempts(bookId: string, exerciseId?: string) {
    return copy(
      this.t.attempts.filter((a) => a.bookId === bookId && (exerciseId === undefined || a.exerciseId === exerciseId)),
    );
  }

  async listAttemptTimeline(bookId: string, whole: readonly string[], afterId = 0) {
    const read = new Set(whole);
    return this.t.attempts
      .filter((a) => a.bookId === bookId && (a.id as number) > afterId)
      .map((a): AttemptRecord =>
        read.has(a.exerciseId)
          ? copy(a)
          : {
              id: a.id,
              bookId,
              exerciseId: a.exerciseId,
              variant: a.variant,
              ts: a.ts,
              status: a.status,
              parts: NO_PARTS,
              hintsUsed: a.hintsUsed,
              revealed: a.revealed,
              review: a.review,
            },
      );
  }

  async listAttemptsById(bookId: string, ids: readonly number[]) {
    const wanted = new Set(ids);
    return copy(this.t.attempts.filter((a) => a.bookId === bookId && wanted.has(a.id as number)));
  }

  async insertShown(s: ShownRecord) {
    this.t.shown.push(copy(s));
  }
  async listShown(bookId: string, exerciseId?: string) {
    return copy(
      this.t.shown.filter((s) => s.bookId === bookId && (exerciseId === undefined || s.exerciseId === exerciseId)),
    );
  }

  /** Shown rows are numbered by their place in the table, as SQLite numbers rows that are never deleted one by one. */
  async listShownAfter(bookId: string, afterRow: number) {
    return copy(this.t.shown.filter((s, i) => s.bookId === bookId && i + 1 > afterRow));
  }

  async progressMark(bookId: string): Promise<ProgressMark> {
    const mark = <T extends { bookId: string; ts: number }>(rows: readonly T[], id: (row: T, i: number) => number) => {
      const m: RowMark = { count: 0, lastId: 0, lastTs: 0 };
      rows.forEach((row, i) => {
        if (row.bookId !== bookId) return;
        m.count++;
        if (id(row, i) > m.lastId) {
          m.lastId = id(row, i);
          m.lastTs = row.ts;
        }
      });
      return m;
    };
    return {
      attempts: mark(this.t.attempts, (a) => a.id as number),
      shown: mark(this.t.shown, (_, i) => i + 1),
      hints: mark(this.t.hints, (_, i) => i + 1),
      cleared: this.t.cleared,
    };
  }

  async insertHint(h: HintRecord) {
    this.t.hints.push(copy(h));
  }
  async listHints(bookId: string, exerciseId?: string) {
    return copy(
      this.t.hints.filter((h) => h.bookId === bookId && (exerciseId === undefined || h.exerciseId === exerciseId)),
    );
  }
  /** Hints are numbered by their place in the table, as shown rows are. */
  async listHintsAfter(bookId: string, afterRow: number) {
    return copy(this.t.hints.filter((h, i) => h.bookId === bookId && i + 1 > afterRow));
  }

  async insertPrediction(p: PredictionRecord) {
    return insertWithId(this.t.predictions, p);
  }
  async listPredictions(bookId: string, exploreId?: string) {
    return copy(
      this.t.predictions.filter((p) => p.bookId === bookId && (exploreId === undefined || p.exploreId === exploreId)),
    );
  }

  async putConcept(c: ConceptRecord) {
    this.t.concepts.set(key(c.bookId, c.conceptId), copy(c));
  }
  async getConcept(bookId: string, conceptId: string) {
    const c = this.t.concepts.get(key(bookId, conceptId));
    return c && copy(c);
  }
  async listConcepts(bookId: string) {
    return copy([...this.t.concepts.values()].filter((c) => c.bookId === bookId).sort(byKeys((c) => c.conceptId)));
  }
  async listDueConcepts(now: number, bookId?: string) {
    return copy(
      [...this.t.concepts.values()]
        .filter((c) => c.dueAt !== undefined && c.dueAt <= now && (bookId === undefined || c.bookId === bookId))
        .sort(
          byKeys(
            (c) => c.dueAt as number,
            (c) => c.bookId,
            (c) => c.conceptId,
          ),
        ),
    );
  }

  async insertGateIfAbsent(g: GateRecord) {
    const k = key(g.bookId, g.gateId);
    if (this.t.gates.has(k)) return false;
    this.t.gates.set(k, copy(g));
    return true;
  }
  async listGates(bookId: string) {
    return copy(
      [...this.t.gates.values()]
        .filter((g) => g.bookId === bookId)
        .sort(
          byKeys(
            (g) => g.passedAt,
            (g) => g.gateId,
          ),
        ),
    );
  }

  async getWorking(bookId: string, exerciseId: string, variant: number) {
    const w = this.t.working.get(key(bookId, exerciseId, variant));
    return w && copy(w);
  }
  async putWorking(w: WorkingRecord) {
    this.t.working.set(key(w.bookId, w.exerciseId, w.variant), copy(w));
  }
  async deleteWorking(bookId: string, exerciseId: string, variant: number) {
    this.t.working.delete(key(bookId, exerciseId, variant));
  }

  async getScratch(bookId: string, exerciseId: string, variant: number) {
    const s = this.t.scratch.get(key(bookId, exerciseId, variant));
    return s && copy(s);
  }
  async putScratch(s: ScratchRecord) {
    this.t.scratch.set(key(s.bookId, s.exerciseId, s.variant), copy(s));
  }
  async deleteScratch(bookId: string, exerciseId: string, variant: number) {
    this.t.scratch.delete(key(bookId, exerciseId, variant));
  }

  async insertMark(m: MarkRecord) {
    return insertWithId(this.t.marks, m);
  }
  async listMarks(bookId: string) {
    return copy(this.t.marks.filter((m) => m.bookId === bookId));
  }
  async replaceMark(m: MarkRecord) {
    const i = this.t.marks.findIndex((x) => x.id === m.id && x.bookId === m.bookId);
    if (i < 0) return false;
    this.t.marks[i] = copy(m);
    return true;
  }
  async deleteMark(bookId: string, id: number) {
    const i = this.t.marks.findIndex((x) => x.id === id && x.bookId === bookId);
    if (i < 0) return false;
    this.t.marks.splice(i, 1);
    return true;
  }

  async maxTimestamp() {
    let max: number | undefined;
    for (const list of [this.t.attempts, this.t.shown, this.t.hints, this.t.predictions] as { ts: number }[][]) {
      for (const r of list) if (max === undefined || r.ts > max) max = r.ts;
    }
    return max;
  }

  async dump(): Promise<ProfileDump> {
    const t = this.t;
    const all = <T>(m: Map<string, T>) => [...m.values()];
    const dump: ProfileDump = copy({
      books: all(t.books).sort(byKeys((b) => b.bookId)),
      attempts: t.attempts,
      shown: t.shown,
      hints: t.hints,
      predictions: t.predictions,
      concepts: all(t.concepts).sort(
        byKeys(
          (c) => c.bookId,
          (c) => c.conceptId,
        ),
      ),
      gates: all(t.gates).sort(
        byKeys(
          (g) => g.bookId,
          (g) => g.passedAt,
          (g) => g.gateId,
        ),
      ),
      working: all(t.working).sort(
        byKeys(
          (w) => w.bookId,
          (w) => w.exerciseId,
          (w) => w.variant,
        ),
      ),
      scratch: all(t.scratch).sort(
        byKeys(
          (s) => s.bookId,
          (s) => s.exerciseId,
          (s) => s.variant,
        ),
      ),
      marks: t.marks,
    });
    for (const name of Object.keys(dump) as (keyof ProfileDump)[])
      (dump as unknown as Record<string, unknown[]>)[name] = dump[name].map(sortedPlain);
    return dump;
  }

  async isEmpty() {
    const t = this.t;
    return (
      t.books.size +
        t.concepts.size +
        t.gates.size +
        t.working.size +
        t.scratch.size +
        t.attempts.length +
        t.predictions.length +
        t.marks.length +
        t.shown.length +
        t.hints.length ===
      0
    );
  }

  async countProgress() {
    const t = this.t;
    return PROGRESS_LISTS.reduce((sum, list) => {
      const table = t[list];
      return sum + (Array.isArray(table) ? table.length : table.size);
    }, 0);
  }

  async clear() {
    this.t = { ...emptyTables(), cleared: this.t.cleared + 1 };
  }

  async begin(depth: number) {
    if (this.snapshots.length > depth - 1) this.snapshots.length = Math.max(0, depth - 1);
    this.snapshots.push(copyTables(this.t));
  }
  async commit(depth: number) {
    this.snapshots.length = Math.max(0, Math.min(this.snapshots.length, depth - 1));
  }
  async rollback(depth: number) {
    const snap = this.snapshots[depth - 1];
    if (snap) this.t = snap;
    this.snapshots.length = Math.max(0, Math.min(this.snapshots.length, depth - 1));
  }
}
