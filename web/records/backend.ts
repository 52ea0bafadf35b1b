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

/** How many rows of a table a book has, and the id and stamp of its last row (0 without rows): enough to tell a table that only grew. */
export interface RowMark {
  count: number;
  lastId: number;
  lastTs: number;
}

/** The row marks of a book's attempts, shown rows and hints, which saved progress is checked against. */
export interface ProgressMark {
  attempts: RowMark;
  shown: RowMark;
  hints: RowMark;
  /** How often the profile's rows were cleared (an import that replaces them): rows put back
   * after a clear can repeat the counts, ids and stamps of those they replace. */
  cleared: number;
}

/** Every record of a profile, each table in its listing order, each record in canonical form (members in code-point order). */
export interface ProfileDump {
  books: BookRecord[];
  attempts: AttemptRecord[];
  shown: ShownRecord[];
  hints: HintRecord[];
  predictions: PredictionRecord[];
  concepts: ConceptRecord[];
  gates: GateRecord[];
  working: WorkingRecord[];
  scratch: ScratchRecord[];
  marks: MarkRecord[];
}

/** The operations both backends offer; the store calls one per operation. */
export interface Backend {
  putBook(book: BookRecord): Promise<void>;
  getBook(bookId: string): Promise<BookRecord | undefined>;
  listBooks(): Promise<BookRecord[]>;
  insertAttempt(attempt: AttemptRecord): Promise<number>;
  listAttempts(bookId: string, exerciseId?: string): Promise<AttemptRecord[]>;
  /**
   * A book's attempts in id order as the progress replay needs them: without parts,
   * duration and submission, except the attempts on the exercises in `whole`; only those
   * after the attempt `afterId` when it is given.
   */
  listAttemptTimeline(bookId: string, whole: readonly string[], afterId?: number): Promise<AttemptRecord[]>;
  /** A book's attempts with these ids, whole, in id order. */
  listAttemptsById(bookId: string, ids: readonly number[]): Promise<AttemptRecord[]>;
  insertShown(shown: ShownRecord): Promise<void>;
  listShown(bookId: string, exerciseId?: string): Promise<ShownRecord[]>;
  /** A book's shown rows stored after the row `afterRow` (its row id), in stored order. */
  listShownAfter(bookId: string, afterRow: number): Promise<ShownRecord[]>;
  /** The row marks of a book's attempts, shown rows and hints. */
  progressMark(bookId: string): Promise<ProgressMark>;
  insertHint(hint: HintRecord): Promise<void>;
  listHints(bookId: string, exerciseId?: string): Promise<HintRecord[]>;
  /** A book's hints stored after the row `afterRow` (its row id), in stored order. */
  listHintsAfter(bookId: string, afterRow: number): Promise<HintRecord[]>;
  insertPrediction(prediction: PredictionRecord): Promise<number>;
  listPredictions(bookId: string, exploreId?: string): Promise<PredictionRecord[]>;
  putConcept(concept: ConceptRecord): Promise<void>;
  getConcept(bookId: string, conceptId: string): Promise<ConceptRecord | undefined>;
  listConcepts(bookId: string): Promise<ConceptRecord[]>;
  listDueConcepts(now: number, bookId?: string): Promise<ConceptRecord[]>;
  insertGateIfAbsent(gate: GateRecord): Promise<boolean>;
  listGates(bookId: string): Promise<GateRecord[]>;
  getWorking(bookId: string, exerciseId: string, variant: number): Promise<WorkingRecord | undefined>;
  putWorking(working: WorkingRecord): Promise<void>;
  deleteWorking(bookId: string, exerciseId: string, variant: number): Promise<void>;
  getScratch(bookId: string, exerciseId: string, variant: number): Promise<ScratchRecord | undefined>;
  putScratch(scratch: ScratchRecord): Promise<void>;
  deleteScratch(bookId: string, exerciseId: string, variant: number): Promise<void>;
  insertMark(mark: MarkRecord): Promise<number>;
  listMarks(bookId: string): Promise<MarkRecord[]>;
  replaceMark(mark: MarkRecord): Promise<boolean>;
  deleteMark(bookId: string, id: number): Promise<boolean>;
  maxTimestamp(): Promise<number | undefined>;
  dump(): Promise<ProfileDump>;
  isEmpty(): Promise<boolean>;
  /** How many progress records the profile holds: the rows of every table but the books. */
  countProgress(): Promise<number>;
  clear(): Promise<void>;
  begin(depth: number): Promise<void>;
  commit(depth: number): Promise<void>;
  rollback(depth: number): Promise<void>;
}
