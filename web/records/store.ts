import { callQueue, type CallQueue } from './call-queue';
import type { Backend, ProfileDump, ProgressMark } from './backend';
import type { SqlDriver } from './driver';
import { StoreError } from './errors';
import { MemoryBackend } from './memory-backend';
import { dumpDocument, parseProfile, type ProfileDocument } from './profile';
import { migrate } from './schema';
import { SqlBackend } from './sql-backend';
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
import {
  validateAttempt,
  validateBook,
  validateConcept,
  validateGate,
  validateHint,
  validateMark,
  validatePrediction,
  validateScratch,
  validateShown,
  validateWorking,
} from './validate';

function badArgument(message: string): StoreError {
  return new StoreError('invalid-record', message, [message]);
}

function needText(name: string, value: unknown): void {
  if (typeof value !== 'string' || value === '') throw badArgument(`${name} must be a non-empty string`);
}

function optText(name: string, value: unknown): void {
  if (value !== undefined) needText(name, value);
}

function needVariant(value: unknown): void {
  if (!Number.isSafeInteger(value) || (value as number) < 0) throw badArgument('variant must be an integer >= 0');
}

function needRowId(name: string, value: unknown): void {
  if (!Number.isSafeInteger(value) || (value as number) < 0) throw badArgument(`${name} must be an integer >= 0`);
}

function isBlank(line: string): boolean {
  return line.trim() === '';
}

/**
 * The single way to read and write a profile's records. Records are validated
 * before anything is queued; every call then runs strictly after the one
 * before it, and transactions nest as savepoints.
 */
export class LearnerStore {
  protected constructor(
    readonly backend: Backend,
    private readonly enter: CallQueue,
    readonly depth: number,
  ) {}

  /** A store over a new, empty memory backend. */
  static memory(): LearnerStore {
    return new LearnerStore(new MemoryBackend(), callQueue(), 0);
  }

  /** Brings the database's schema up to date, then gives a store over it. */
  static async open(driver: SqlDriver): Promise<LearnerStore> {
    await migrate(driver);
    return new LearnerStore(new SqlBackend(driver), callQueue(), 0);
  }

  /** Checks run first, synchronously, so a bad call rejects without being queued. */
  private call<T>(check: () => void, work: (b: Backend) => Promise<T>): Promise<T> {
    try {
      check();
    } catch (error) {
      return Promise.reject(error);
    }
    return this.enter(() => work(this.backend));
  }

  private validated<R, T>(validate: () => R, work: (b: Backend, record: R) => Promise<T>): Promise<T> {
    let record: R;
    try {
      record = validate();
    } catch (error) {
      return Promise.reject(error);
    }
    return this.enter(() => work(this.backend, record));
  }

  installBook(book: BookRecord): Promise<void> {
    return this.validated(
      () => validateBook(book),
      (b, r) => b.putBook(r),
    );
  }
  getBook(bookId: string): Promise<BookRecord | undefined> {
    return this.call(
      () => needText('bookId', bookId),
      (b) => b.getBook(bookId),
    );
  }
  listBooks(): Promise<BookRecord[]> {
    return this.call(
      () => undefined,
      (b) => b.listBooks(),
    );
  }

  addAttempt(attempt: AttemptRecord): Promise<number> {
    return this.validated(
      () => validateAttempt(attempt, 'new'),
      (b, r) => b.insertAttempt(r),
    );
  }
  listAttempts(bookId: string, exerciseId?: string): Promise<AttemptRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        optText('exerciseId', exerciseId);
      },
      (b) => b.listAttempts(bookId, exerciseId),
    );
  }
  /** A book's attempts as the progress replay reads them: see `Backend.listAttemptTimeline`. */
  listAttemptTimeline(bookId: string, whole: readonly string[] = [], afterId = 0): Promise<AttemptRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        whole.forEach((id, i) => needText(`whole[${i}]`, id));
        needRowId('afterId', afterId);
      },
      (b) => b.listAttemptTimeline(bookId, whole, afterId),
    );
  }

  /** A book's attempts with these ids, whole: see `Backend.listAttemptsById`. */
  listAttemptsById(bookId: string, ids: readonly number[]): Promise<AttemptRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        ids.forEach((id, i) => needRowId(`ids[${i}]`, id));
      },
      (b) => b.listAttemptsById(bookId, ids),
    );
  }

  addShown(shown: ShownRecord): Promise<void> {
    return this.validated(
      () => validateShown(shown),
      (b, r) => b.insertShown(r),
    );
  }
  listShown(bookId: string, exerciseId?: string): Promise<ShownRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        optText('exerciseId', exerciseId);
      },
      (b) => b.listShown(bookId, exerciseId),
    );
  }

  /** A book's shown rows stored after the row `afterRow`: see `Backend.listShownAfter`. */
  listShownAfter(bookId: string, afterRow: number): Promise<ShownRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        needRowId('afterRow', afterRow);
      },
      (b) => b.listShownAfter(bookId, afterRow),
    );
  }

  /** The row marks of a book's attempts, shown rows and hints: see `Backend.progressMark`. */
  progressMark(bookId: string): Promise<ProgressMark> {
    return this.call(
      () => needText('bookId', bookId),
      (b) => b.progressMark(bookId),
    );
  }

  addHint(hint: HintRecord): Promise<void> {
    return this.validated(
      () => validateHint(hint),
      (b, r) => b.insertHint(r),
    );
  }
  /** A book's hints stored after the row `afterRow`: see `Backend.listHintsAfter`. */
  listHintsAfter(bookId: string, afterRow: number): Promise<HintRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        needRowId('afterRow', afterRow);
      },
      (b) => b.listHintsAfter(bookId, afterRow),
    );
  }
  listHints(bookId: string, exerciseId?: string): Promise<HintRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        optText('exerciseId', exerciseId);
      },
      (b) => b.listHints(bookId, exerciseId),
    );
  }

  addPrediction(prediction: PredictionRecord): Promise<number> {
    return this.validated(
      () => validatePrediction(prediction, 'new'),
      (b, r) => b.insertPrediction(r),
    );
  }
  listPredictions(bookId: string, exploreId?: string): Promise<PredictionRecord[]> {
    return this.call(
      () => {
        needText('bookId', bookId);
        optText('exploreId', exploreId);
      },
      (b) => b.listPredictions(bookId, exploreId),
    );
  }

  upsertConcept(concept: ConceptRecord): Promise<void> {
    return this.validated(
      () => validateConcept(concept),
      (b, r) => b.putConcept(r),
    );
  }
  getConcept(bookId: string, conceptId: string): Promise<ConceptRecord | undefined> {
    return this.call(
      () => {
        needText('bookId', bookId);
        needText('conceptId', conceptId);
      },
      (b) => b.getConcept(bookId, conceptId),
    );
  }
  listConcepts(bookId: string): Promise<ConceptRecord[]> {
    return this.call(
      () => needText('bookId', bookId),
      (b) => b.listConcepts(bookId),
    );
  }
  listDueConcepts(now: number, bookId?: string): Promise<ConceptRecord[]> {
    return this.call(
      () => {
        if (!Number.isSafeInteger(now)) throw badArgument('now must be an integer timestamp in milliseconds');
        optText('bookId', bookId);
      },
      (b) => b.listDueConcepts(now, bookId),
    );
  }

  recordGatePass(gate: GateRecord): Promise<boolean> {
    return this.validated(
      () => validateGate(gate),
      (b, r) => b.insertGateIfAbsent(r),
    );
  }
  listGates(bookId: string): Promise<GateRecord[]> {
    return this.call(
      () => needText('bookId', bookId),
      (b) => b.listGates(bookId),
    );
  }

  loadWorking(bookId: string, exerciseId: string, variant: number): Promise<WorkingRecord | undefined> {
    return this.call(
      () => {
        needText('bookId', bookId);
        needText('exerciseId', exerciseId);
        needVariant(variant);
      },
      (b) => b.getWorking(bookId, exerciseId, variant),
    );
  }
  saveWorking(working: WorkingRecord): Promise<void> {
    return this.validated(
      () => validateWorking(working),
      (b, r) => (r.lines.every(isBlank) ? b.deleteWorking(r.bookId, r.exerciseId, r.variant) : b.putWorking(r)),
    );
  }

  loadScratch(bookId: string, exerciseId: string, variant: number): Promise<ScratchRecord | undefined> {
    return this.call(
      () => {
        needText('bookId', bookId);
        needText('exerciseId', exerciseId);
        needVariant(variant);
      },
      (b) => b.getScratch(bookId, exerciseId, variant),
    );
  }
  saveScratch(scratch: ScratchRecord): Promise<void> {
    return this.validated(
      () => validateScratch(scratch),
      (b, r) => (r.strokes.length === 0 ? b.deleteScratch(r.bookId, r.exerciseId, r.variant) : b.putScratch(r)),
    );
  }

  addMark(mark: MarkRecord): Promise<number> {
    return this.validated(
      () => validateMark(mark, 'new'),
      (b, r) => b.insertMark(r),
    );
  }
  listMarks(bookId: string): Promise<MarkRecord[]> {
    return this.call(
      () => needText('bookId', bookId),
      (b) => b.listMarks(bookId),
    );
  }
  updateMark(mark: MarkRecord): Promise<boolean> {
    return this.validated(
      () => validateMark(mark, 'stored'),
      (b, r) => b.replaceMark(r),
    );
  }
  removeMark(bookId: string, id: number): Promise<boolean> {
    return this.call(
      () => {
        needText('bookId', bookId);
        if (!Number.isSafeInteger(id) || id < 1) {
          throw badArgument('id must be an integer >= 1 (a mark id from addMark or listMarks)');
        }
      },
      (b) => b.deleteMark(bookId, id),
    );
  }

  lastTimestamp(): Promise<number | undefined> {
    return this.call(
      () => undefined,
      (b) => b.maxTimestamp(),
    );
  }

  /** Every record of the profile, in export order. */
  dump(): Promise<ProfileDump> {
    return this.call(
      () => undefined,
      (b) => b.dump(),
    );
  }
  isEmpty(): Promise<boolean> {
    return this.call(
      () => undefined,
      (b) => b.isEmpty(),
    );
  }

  /** How many progress records the profile holds (books aside), without reading them. */
  countProgress(): Promise<number> {
    return this.call(
      () => undefined,
      (b) => b.countProgress(),
    );
  }

  /** The progress export of every record of the profile, with an empty reader part. */
  async exportProfile(): Promise<ProfileDocument> {
    return dumpDocument(await this.dump());
  }

  /**
   * Imports a progress export in one transaction: nothing is written unless
   * every record is valid, and a profile that holds records is replaced only
   * when asked to.
   */
  importProfile(input: unknown, { replace = false }: { replace?: boolean } = {}): Promise<void> {
    let doc: ProfileDocument;
    try {
      doc = parseProfile(input);
    } catch (error) {
      return Promise.reject(error);
    }
    return this.atomically(async () => {
      const b = this.backend;
      if (!(await b.isEmpty())) {
        if (!replace) {
          throw new StoreError(
            'profile-not-empty',
            'This profile already has progress. Import into a new profile, or pass { replace: true } to replace it',
          );
        }
        await b.clear();
      }
      for (const r of doc.books) await b.putBook(r);
      for (const r of doc.attempts) await b.insertAttempt(r);
      for (const r of doc.shown) await b.insertShown(r);
      for (const r of doc.hints) await b.insertHint(r);
      for (const r of doc.predictions) await b.insertPrediction(r);
      for (const r of doc.concepts) await b.putConcept(r);
      for (const r of doc.gates) await b.insertGateIfAbsent(r);
      for (const r of doc.working) await b.putWorking(r);
      for (const r of doc.scratch) await b.putScratch(r);
      for (const r of doc.marks) await b.insertMark(r);
    });
  }

  /**
   * Runs `work` inside one savepoint one level deeper than this store; a
   * failure of the work or of the commit rolls everything back.
   */
  protected atomically<T>(work: (depth: number) => Promise<T>): Promise<T> {
    const depth = this.depth + 1;
    return this.enter(async () => {
      await this.backend.begin(depth);
      try {
        const result = await work(depth);
        await this.backend.commit(depth);
        return result;
      } catch (error) {
        try {
          await this.backend.rollback(depth);
        } catch {
          // The original failure is the one worth reporting.
        }
        throw error;
      }
    });
  }

  /** Runs `body` with a store whose calls all land in one transaction. */
  transaction<T>(body: (tx: LearnerStore) => Promise<T> | T): Promise<T> {
    return this.atomically(async (depth) => {
      let open = true;
      const inner = callQueue(() => {
        if (!open) {
          throw new StoreError(
            'transaction-closed',
            'This transaction has finished; use the store, or start a new transaction',
          );
        }
      });
      let settled: Promise<unknown> = Promise.resolve();
      const tracked: CallQueue = (work) => {
        const result = inner(work);
        settled = settled.then(() =>
          result.then(
            () => undefined,
            () => undefined,
          ),
        );
        return result;
      };
      const tx = new LearnerStore(this.backend, tracked, depth);
      let outcome: { ok: true; value: T } | { ok: false; error: unknown };
      try {
        outcome = { ok: true, value: await body(tx) };
      } catch (error) {
        outcome = { ok: false, error };
      }
      open = false;
      await settled;
      if (!outcome.ok) throw outcome.error;
      return outcome.value;
    });
  }
}

/** A new, empty learner store held in memory: the reader's fallback when no database opens. */
export class MemoryStore extends LearnerStore {
  constructor() {
    super(new MemoryBackend(), callQueue(), 0);
  }
}

/** Opens the learner store over a SQL driver, bringing the schema up to date first. */
export function openSqlStore(driver: SqlDriver): Promise<LearnerStore> {
  return LearnerStore.open(driver);
}
