// The reader session: the one object through which the reading screen acts on a
// learner's progress in one book. It draws variants, grades what is submitted,
// decides what is recorded, writes records in order through one queue, adopts a
// new progress model only once the store has committed, and publishes a frozen
// snapshot of everything the pages show.
import { DEFAULT_WORDS, isDecimalComma, type Words, wordsKey } from '../../i18n';
import { callQueue } from '../../records/call-queue';
import { MonotonicClock } from '../../records/clock';
import { plainData } from '../../records/canonical';
import { holdsCode, type ExerciseRecords } from '../../records/latest-records';
import { Progress, ProgressError, type ProgressOptions, type ReviewQueue } from '../../records/progress';
import { ProgressCache, type CacheOutcome } from '../../records/progress-cache';
import { memoryCacheShelf } from '../../records/progress-cache-shelf';
import { buildProgressIndex, type BookGraph, type ProgressIndex } from '../../records/progress-index';
import { ReviewSession, type ReviewHost } from '../../records/review';
import type { LearnerStore } from '../../records/store';
import type { AttemptRecord, GateRecord, PartVerdict as StoredVerdict, PredictionRecord } from '../../records/types';
import { validateAttempt, validateHint, validatePrediction, validateShown } from '../../records/validate';
import { isInputProblem } from '../answers/codes';
import { checkSubmission, hintsOf, solutionOf, type PreparedVariant, type Submission } from '../answers/exercise';
import { runLearnerCode, type RunResult } from '../answers/code-run';
import { fillPlaceholders, varsToJson } from '../answers/placeholders';
import { graderSeed } from '../expr/rng';
import { isBlank, type AnswerInput } from '../answers/input';
import { expectedDisplay, makeChecker, prepareVariant } from '../answers/index';
import type { Checker, Preview, Problem } from '../answers/checker';
import type { PartVerdict } from '../answers/verdict';
import { childNodes, isNode, type ContentNode } from '../package/content';
import { carriesUnit, preparePrediction, type PredictionPreview, type PreparedPrediction } from '../predict/prediction';
import type { GradeRequest, GradeResult } from '../../runtime/outcomes';
import {
  codeOutput,
  codeVerdict,
  DEFAULT_RUNTIME,
  engineErrorText,
  missingGraderVerdict,
  resolveGrader,
} from './code-grading';
import { bookBlocks, type BookBlocks, type SessionChapter } from './blocks';
import { VariantValues } from './computed-values';
import { learnerVerdict } from './learner-verdict';
import { knowledgeOverview, type KnowledgeOverviewData } from './overview';
import { reviewHost } from './review-host';
import type { ReviewedSession } from './reviewed-session';
import {
  alreadyPassed,
  confirmRequired,
  lockedError,
  noOffer,
  noPredict,
  unknownId,
  unsupported,
} from './session-error';
import { SessionRecords } from './session-records';
import {
  buildSnapshot,
  gatedExercises,
  hintCodes,
  requestableHints,
  type CheckState,
  type ExerciseFacts,
  type SnapshotSource,
} from './snapshot';
import type {
  AnswerOptions,
  CheckResult,
  CodeOutput,
  CodeResult,
  CodeSnapshot,
  ConceptRating,
  ExploreSnapshot,
  GraderRef,
  LearnerVerdict,
  NotRecorded,
  OpeningIssue,
  PredictResult,
  PredictSnapshot,
  Progressed,
  RevealOptions,
  RevealPreview,
  Snapshot,
  SubmitResult,
} from './types';

/** The learner store as the session uses it. */
export type SessionStore = Pick<
  LearnerStore,
  | 'getBook'
  | 'installBook'
  | 'listAttemptTimeline'
  | 'listAttemptsById'
  | 'listShown'
  | 'listShownAfter'
  | 'listHints'
  | 'listHintsAfter'
  | 'progressMark'
  | 'listPredictions'
  | 'listConcepts'
  | 'listGates'
  | 'lastTimestamp'
  | 'addShown'
  | 'addHint'
  | 'addPrediction'
  | 'transaction'
>;

/** A grading runtime of the page: grades learner code with a book's grader. */
export interface CodeGrader {
  grade(request: GradeRequest): Promise<GradeResult>;
}

/** What opening a session needs: the opened book, the learner store, the clock and the page's runtimes. */
export interface OpenArgs {
  readonly bookId: string;
  readonly version: string;
  readonly graph: BookGraph;
  readonly chapters: readonly SessionChapter[];
  readonly store: SessionStore;
  /** Milliseconds since the epoch. */
  readonly clock: () => number;
  /** Grader path to source, from the opened book. */
  readonly graders?: Readonly<Record<string, string>>;
  /** The grading runtimes the page has, by runtime name. */
  readonly codeGraders?: Readonly<Record<string, CodeGrader>>;
  readonly logBase?: 'e' | 10;
  /** The book's language (the manifest's). */
  readonly language?: string;
  /** The learner's words; English by default. */
  readonly words?: Words;
  readonly runtimeProfile?: string;
  readonly progress?: ProgressOptions;
  /**
   * Loads the book's progress through saved replays (the page's, per profile); without one
   * every opening replays the book's rows.
   */
  readonly progressCache?: ProgressCache;
  /** Pass the author's messages along as `bookError`. */
  readonly showBookErrors?: boolean;
}

/** A listener called with each new snapshot. */
export type SnapshotListener = (snapshot: Snapshot) => void;

const deepCopy = <T>(value: T): T => plainData(value) as T;

/** The code of an attempt's submission, when it has one. */
function codeOf(attempt: AttemptRecord): string | undefined {
  return holdsCode(attempt) ? (attempt.submission as { code: string }).code : undefined;
}

/**
 * Reads whole the loaded attempts the snapshot shows of these exercises at their current
 * variants (their latest answer and latest code); every other question is answered by the digest.
 */
async function readShownAttempts(
  store: SessionStore,
  bookId: string,
  records: SessionRecords,
  model: Progress,
  exerciseIds: Iterable<string>,
): Promise<void> {
  const current = [...exerciseIds].map((id) => [id, model.history(id).currentVariant] as const);
  const missing = records.missingWhole(current);
  if (missing.length > 0) records.addWhole(await store.listAttemptsById(bookId, missing));
}

/** Whether an exercise is answered by code (it names a grader or a runtime) rather than by answer parts. */
export function exerciseKind(node: ContentNode): 'declarative' | 'code' {
  return node.grader !== undefined || node.runtime !== undefined ? 'code' : 'declarative';
}

/** The reader session of one opened book. */
export class ReaderSession implements ReviewedSession {
  readonly bookId: string;
  readonly index: ProgressIndex;
  readonly blocks: BookBlocks;
  readonly chapterFiles: readonly string[];
  readonly words: Words;
  readonly decimalComma: boolean;
  readonly showBookErrors: boolean;
  readonly issues: readonly OpeningIssue[];
  readonly openedAt: number;
  /** How the book's progress was loaded: from the saved replays, extended by newer rows, or rebuilt from every row. */
  readonly cacheOutcome: CacheOutcome;

  private progressModel: Progress;
  private readonly records: SessionRecords;
  private readonly predictions = new Map<string, PredictionRecord>();
  private readonly reviewFloors = new Map<string, number[]>();
  private readonly checkStates = new Map<string, CheckState>();
  private readonly preparedCache = new Map<string, PreparedVariant>();
  private readonly valuesCache = new Map<string, VariantValues>();
  private readonly checkParts = new Map<string, Checker>();
  private readonly checkTexts = new Map<string, string | undefined>();
  private readonly predictionCache = new Map<string, PreparedPrediction>();
  private readonly listeners = new Set<SnapshotListener>();
  /** Exercise id to the chain of its pending code gradings. */
  private readonly gradings = new Map<string, Promise<void>>();
  private readonly gated: ReadonlySet<string>;
  private readonly mono: MonotonicClock;
  /** Runs recording work after everything queued before it; a failure does not block the next. */
  private readonly queue = callQueue();
  private changes = 0;
  private current: Snapshot | undefined;

  private constructor(
    args: OpenArgs,
    index: ProgressIndex,
    progress: Progress,
    loaded: {
      records: SessionRecords;
      outcome: CacheOutcome;
      predictions: readonly PredictionRecord[];
      latest: number | undefined;
      issues: readonly OpeningIssue[];
    },
    private readonly store: SessionStore,
    private readonly clock: () => number,
    private readonly logBase: 'e' | 10 | undefined,
    readonly graderFiles: Readonly<Record<string, string>>,
    readonly codeGraders: Readonly<Record<string, CodeGrader>>,
  ) {
    this.bookId = args.bookId;
    this.index = index;
    this.blocks = bookBlocks(args.chapters);
    this.chapterFiles = this.blocks.chapterFiles;
    this.words = args.words ?? DEFAULT_WORDS;
    this.decimalComma = isDecimalComma(args.language);
    this.showBookErrors = args.showBookErrors === true;
    this.progressModel = progress;
    this.records = loaded.records;
    this.cacheOutcome = loaded.outcome;
    for (const p of [...loaded.predictions].sort((a, b) => a.ts - b.ts)) {
      if (!this.predictions.has(p.exploreId)) this.predictions.set(p.exploreId, p);
    }
    this.issues = loaded.issues;
    this.mono = new MonotonicClock(loaded.latest);
    this.openedAt = clock();
    this.gated = gatedExercises(progress);
  }

  /** Opens the session of a book: installs or updates the book record, loads and reconciles its progress. */
  static async open(args: OpenArgs): Promise<ReaderSession> {
    const { store, clock, bookId } = args;
    // The store answers in call order: the latest stamp (a scan of every table) goes first, and
    // these reads are under way while the page reads the saved replays.
    const reads = Promise.all([store.lastTimestamp(), store.getBook(bookId), store.listPredictions(bookId)]);
    const index = buildProgressIndex({ bookId, graph: args.graph, chapters: args.chapters });
    const cache = args.progressCache ?? new ProgressCache(memoryCacheShelf());
    const [[latest, book, predictions], loaded] = await Promise.all([reads, cache.load(store, index, args.progress)]);
    if (!book || book.version !== args.version || book.runtimeProfile !== args.runtimeProfile) {
      await store.installBook({
        bookId,
        version: args.version,
        installedAt: book?.installedAt ?? Math.floor(clock()),
        ...(args.runtimeProfile !== undefined ? { runtimeProfile: args.runtimeProfile } : {}),
      });
    }
    const records = new SessionRecords(bookId, loaded.latest);
    const reconciled = loaded.progress.reconcile();
    await readShownAttempts(store, bookId, records, reconciled.progress, index.exercises.keys());
    if (reconciled.gates.length + reconciled.concepts.length > 0) {
      await store.transaction(async (tx) => {
        for (const g of reconciled.gates) await tx.recordGatePass(g);
        for (const c of reconciled.concepts) await tx.upsertConcept(c);
      });
    }
    return new ReaderSession(
      args,
      index,
      reconciled.progress,
      { records, outcome: loaded.outcome, predictions, latest, issues: reconciled.issues.map((i) => ({ ...i })) },
      store,
      clock,
      args.logBase,
      { ...(args.graders ?? {}) },
      { ...(args.codeGraders ?? {}) },
    );
  }

  // ---- Observing -------------------------------------------------------------------

  /** The current progress model (replaced, never changed in place). */
  get progress(): Progress {
    return this.progressModel;
  }

  /** The change counter. */
  get version(): number {
    return this.changes;
  }

  /** How far the latest stored timestamp lies ahead of the clock. */
  get clockAhead(): number {
    return this.mono.aheadBy(this.clock());
  }

  /** The current snapshot, built on the first request after a change. */
  snapshot(): Snapshot {
    this.current ??= buildSnapshot(this.snapshotSource(), this.changes, this.gated);
    return this.current;
  }

  /** Adds a listener for each new snapshot; returns its removal. */
  subscribe(listener: SnapshotListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Counts as a change (time has passed) and returns the new snapshot. */
  refresh(): Snapshot {
    this.changed();
    return this.snapshot();
  }

  private changed(): void {
    this.changes++;
    this.current = undefined;
    if (this.listeners.size === 0) return;
    const snapshot = this.snapshot();
    for (const listener of [...this.listeners]) listener(snapshot);
  }

  // ---- Look-ups ----------------------------------------------------------------------

  private exercise(id: string): ContentNode {
    const node = this.blocks.exercises.get(id);
    if (!node || !this.index.exercises.has(id)) throw unknownId('exercise', id, this.bookId);
    return node;
  }

  private check(id: string): ContentNode {
    const node = this.blocks.checks.get(id);
    if (!node) throw unknownId('check', id, this.bookId);
    return node;
  }

  private unlocked(id: string) {
    const status = this.progressModel.exerciseStatus(id);
    if (status.locked) throw lockedError(id, status.missing, status.openedBy[0]);
    return status;
  }

  private get wordsKey(): string {
    return wordsKey(this.words.language, this.words.level, this.decimalComma);
  }

  /** One exercise variant prepared for checking, cached. */
  private prepared(id: string, variant: number): PreparedVariant {
    const key = `${id}\u0000${variant}\u0000${this.wordsKey}`;
    let found = this.preparedCache.get(key);
    if (!found) {
      found = prepareVariant(this.exercise(id), {
        bookId: this.bookId,
        variant,
        ...(this.logBase !== undefined ? { logBase: this.logBase } : {}),
        decimalComma: this.decimalComma,
        words: this.words,
      });
      this.preparedCache.set(key, found);
    }
    return found;
  }

  private values(id: string, variant: number): VariantValues {
    const key = `${id}\u0000${variant}`;
    let found = this.valuesCache.get(key);
    if (!found) {
      found = new VariantValues(this.prepared(id, variant).drawn, this.logBase);
      this.valuesCache.set(key, found);
    }
    return found;
  }

  /** A self-check's answer part, prepared as variant 0 with the check's id as exercise id. */
  private checkPart(id: string): Checker {
    const key = `${id}\u0000${this.wordsKey}`;
    let found = this.checkParts.get(key);
    if (!found) {
      found = makeChecker(this.check(id), {
        bookId: this.bookId,
        exerciseId: id,
        variant: 0,
        ...(this.logBase !== undefined ? { logBase: this.logBase } : {}),
        decimalComma: this.decimalComma,
        words: this.words,
      });
      this.checkParts.set(key, found);
    }
    return found;
  }

  /** The latest time the review runner presented the exercise and has not released it. */
  private hintFloor(id: string, presentedAt?: number): number | undefined {
    if (presentedAt !== undefined) return presentedAt;
    const floors = this.reviewFloors.get(id);
    return floors && floors.length > 0 ? Math.max(...floors) : undefined;
  }

  private verdictWords(node: ContentNode, checker?: Checker) {
    return {
      words: this.words,
      hintCodes: hintCodes(node),
      showBookErrors: this.showBookErrors,
      ...(checker
        ? { answerType: checker.answerType, multiple: checker.spec.options.multiple?.trim() === 'true' }
        : {}),
    };
  }

  private snapshotSource(): SnapshotSource {
    const now = this.clock();
    return {
      bookId: this.bookId,
      now,
      clockAheadMs: this.mono.aheadBy(now),
      words: this.words,
      showBookErrors: this.showBookErrors,
      progress: this.progressModel,
      blocks: this.blocks,
      records: this.records,
      issues: this.issues,
      kindOf: (id) => exerciseKind(this.exercise(id)),
      prepared: (id, variant) => this.prepared(id, variant),
      values: (id, variant) => this.values(id, variant),
      hintFloor: (id) => this.hintFloor(id),
      checkPart: (id) => this.checkPart(id),
      checkState: (id) => this.checkStates.get(id),
      checkExpected: (id) => this.checkExpected(id),
      code: (id, facts) => this.codeSnapshot(id, facts),
      explore: (id) => this.exploreSnapshot(id),
    };
  }

  /** What a code exercise shows: its starter and solution with the variant's values, the grader and the code last submitted. */
  private codeSnapshot(id: string, facts: ExerciseFacts): CodeSnapshot | undefined {
    const node = this.exercise(id);
    if (exerciseKind(node) !== 'code') return undefined;
    const starterOf = (variant: number) => {
      const starter = childNodes(node).find((c) => c.type === 'fenn:starter');
      return typeof starter?.code === 'string' ? fillPlaceholders(starter.code, this.prepared(id, variant).drawn) : '';
    };
    const grader = resolveGrader(node.grader, this.graderFiles);
    const starter = starterOf(facts.variant);
    const out: { -readonly [K in keyof CodeSnapshot]: CodeSnapshot[K] } = {
      runtime: typeof node.runtime === 'string' && node.runtime !== '' ? node.runtime : DEFAULT_RUNTIME,
      starter,
      gradable: grader !== undefined && this.runtimeOf(node) !== undefined,
    };
    const written = this.records.coded(id, holdsCode);
    const source = written && codeOf(written);
    if (written && source !== undefined) {
      const same = written.variant === facts.variant || starterOf(written.variant) === starter;
      out[same ? 'lastSource' : 'earlierSource'] = source;
    }
    const verdict = facts.verdictOf(facts.latest?.parts.find((p) => p.part === 'code') as PartVerdict | undefined);
    if (verdict) out.verdict = verdict;
    if (grader) out.grader = grader;
    if (typeof node.timeoutMs === 'number') out.timeoutMs = node.timeoutMs;
    const shownVariant = facts.pendingReveal?.variant ?? (facts.solutionVisible ? facts.variant : undefined);
    const solution = solutionOf(node);
    if (shownVariant !== undefined && typeof solution?.code === 'string') {
      out.solution = fillPlaceholders(solution.code, this.prepared(id, shownVariant).drawn);
    }
    return out;
  }

  /** An explore's prediction prepared for checking, cached. */
  private prediction(id: string): PreparedPrediction {
    const key = `${id}\u0000${this.wordsKey}`;
    let found = this.predictionCache.get(key);
    if (!found) {
      found = preparePrediction(this.explore(id), {
        bookId: this.bookId,
        ...(this.logBase !== undefined ? { logBase: this.logBase } : {}),
        decimalComma: this.decimalComma,
        words: this.words,
      });
      this.predictionCache.set(key, found);
    }
    return found;
  }

  private explore(id: string): ContentNode {
    const node = this.blocks.explores.get(id);
    if (!node) throw unknownId('explore', id, this.bookId);
    return node;
  }

  /** An explore: its controls wait until its prediction is committed. */
  private exploreSnapshot(id: string): ExploreSnapshot {
    const node = this.explore(id);
    if (!isNode(node.predict)) return { id, controlsLocked: false };
    const prepared = this.prediction(id);
    const committed = this.predictions.get(id);
    const predict: { -readonly [K in keyof PredictSnapshot]: PredictSnapshot[K] } = {
      answerType: prepared.answerType,
      committed: committed !== undefined,
    };
    if (prepared.start) predict.start = { ...prepared.start };
    if (prepared.view !== undefined) predict.view = structuredClone(prepared.view);
    if (prepared.choices.length > 0) predict.choices = prepared.choices.map((c) => ({ ...c }));
    if (prepared.answerType === 'number') predict.units = carriesUnit(prepared, node.predict, this.logBase);
    if (committed) {
      predict.answer = deepCopy(committed.answer);
      if (committed.correct !== undefined) predict.correct = committed.correct;
      if (prepared.expected) predict.expected = { ...prepared.expected };
    }
    return {
      id,
      controlsLocked: committed === undefined,
      predict,
      ...(this.showBookErrors && prepared.authorError ? { bookError: prepared.authorError.message } : {}),
    };
  }

  /** The blank message of a prediction's answer type. */
  private blankPrediction(answerType: string): Problem {
    const key =
      answerType === 'position'
        ? 'answer.blankPosition'
        : answerType === 'choice'
          ? 'answer.blankChoice'
          : 'answer.blank';
    return { code: 'syntax', message: this.words.t(key) };
  }

  /** Commits a prediction once: checked against the explore at its starting values and stored. */
  predict(exploreId: string, answer: AnswerInput | undefined): Promise<PredictResult> {
    return this.queue(async () => {
      const node = this.explore(exploreId);
      if (!isNode(node.predict)) throw noPredict(exploreId);
      const prepared = this.prediction(exploreId);
      const committedOutcome = (record: PredictionRecord): PredictResult => ({
        committed: true,
        ...(record.correct !== undefined ? { correct: record.correct } : {}),
        ...(prepared.expected ? { expected: prepared.expected } : {}),
        snapshot: this.snapshot(),
      });
      const earlier = this.predictions.get(exploreId);
      if (earlier) return committedOutcome(earlier);
      if (isBlank(answer)) {
        return { committed: false, problem: this.blankPrediction(prepared.answerType), snapshot: this.snapshot() };
      }
      const verdict = prepared.check(answer);
      if (verdict.status === 'fail' && isInputProblem(verdict.code)) {
        const problem = verdict.message
          ? { code: verdict.code as string, message: verdict.message }
          : { ...this.blankPrediction(prepared.answerType), code: verdict.code as string };
        return { committed: false, problem, snapshot: this.snapshot() };
      }
      const record = validatePrediction(
        plainData({
          bookId: this.bookId,
          exploreId,
          ts: this.stamp(),
          answer,
          ...(verdict.status === 'pass' || verdict.status === 'fail' ? { correct: verdict.status === 'pass' } : {}),
        }),
        'new',
      );
      const id = await this.store.addPrediction(record);
      this.predictions.set(exploreId, { ...record, id });
      this.changed();
      return committedOutcome(record);
    });
  }

  /** The live preview of what the learner is typing as a prediction. */
  previewPredict(exploreId: string, input: string): PredictionPreview | undefined {
    if (!isNode(this.explore(exploreId).predict)) throw noPredict(exploreId);
    return this.prediction(exploreId).preview(input);
  }

  // ---- The queue and writing -------------------------------------------------------

  private stamp(): number {
    return this.mono.next(this.clock());
  }

  /** Writes a shown record: the model applies it, the store adds it, then the session adopts it. */
  private async writeShown(exerciseId: string, variant: number): Promise<number> {
    const row = validateShown({ bookId: this.bookId, exerciseId, variant, ts: this.stamp() });
    const next = this.progressModel.applyShown(row);
    await readShownAttempts(this.store, this.bookId, this.records, next, [exerciseId]);
    await this.store.addShown(row);
    this.progressModel = next;
    this.records.addShown(row);
    this.changed();
    return row.ts;
  }

  private async showIfNeeded(exerciseId: string, variant: number): Promise<void> {
    if (this.records.lastShownVariant(exerciseId) !== variant) await this.writeShown(exerciseId, variant);
  }

  /** Records an attempt with its hints in one transaction; the new model is adopted only after the commit. */
  private async commitAttempt(
    raw: Omit<AttemptRecord, 'bookId' | 'ts'>,
    mistakes: readonly { hint: number; mistake: string }[],
  ): Promise<Progressed> {
    const attempt = validateAttempt(plainData({ ...raw, bookId: this.bookId, ts: this.stamp() }), 'new');
    const hints = mistakes.map((m) =>
      validateHint({
        bookId: this.bookId,
        exerciseId: attempt.exerciseId,
        variant: attempt.variant,
        ts: this.stamp(),
        hint: m.hint,
        requested: false,
        mistake: m.mistake,
      }),
    );
    const before = this.progressModel;
    const learnedBefore = new Set([...this.index.concepts.keys()].filter((c) => before.isLearned(c)));
    const change = before.applyAttempt(attempt);
    await readShownAttempts(this.store, this.bookId, this.records, change.progress, [attempt.exerciseId]);
    const id = await this.store.transaction(async (tx) => {
      const stored = await tx.addAttempt(attempt);
      for (const h of hints) await tx.addHint(h);
      for (const g of change.gates) await tx.recordGatePass(g);
      for (const c of change.concepts) await tx.upsertConcept(c);
      return stored;
    });
    const kept: AttemptRecord = { ...attempt, id };
    this.progressModel = change.progress;
    this.records.addAttempt(kept);
    for (const h of hints) this.records.addHint(h);
    this.changed();
    const after = this.progressModel;
    const ratings: ConceptRating[] = change.ratings.map((r) => ({
      conceptId: r.conceptId,
      title: this.index.concepts.get(r.conceptId)?.title ?? r.conceptId,
      rating: r.rating,
      state: r.state,
      dueAt: r.dueAt,
    }));
    return {
      gatesPassed: change.gates.map((g: GateRecord) => g.gateId),
      conceptsLearned: [...this.index.concepts.keys()].filter((c) => !learnedBefore.has(c) && after.isLearned(c)),
      ratings,
    };
  }

  private mistakeHints(
    node: ContentNode,
    parts: readonly { status: string; code?: string }[],
  ): { hint: number; mistake: string }[] {
    const failed = new Set(parts.filter((p) => p.status !== 'pass' && p.code !== undefined).map((p) => p.code));
    return hintsOf(node).flatMap((h, hint) =>
      typeof h.mistake === 'string' && failed.has(h.mistake) ? [{ hint, mistake: h.mistake }] : [],
    );
  }

  private hintsUsedNow(id: string, variant: number, presentedAt?: number): number {
    return this.records.hintsUsed(id, variant, this.hintFloor(id, presentedAt));
  }

  private responseMs(id: string, variant: number, now: number, presentedAt?: number): number {
    const start = this.records.responseStart(id, variant, this.openedAt, this.hintFloor(id, presentedAt));
    return Math.max(0, Math.round(now - start));
  }

  // ---- Acting on exercises -----------------------------------------------------------

  /** Records that the current variant is on screen, unless locked, a reveal is pending or it already is. */
  present(exerciseId: string): Promise<Snapshot> {
    return this.queue(async () => {
      this.exercise(exerciseId);
      const status = this.progressModel.exerciseStatus(exerciseId);
      if (
        !status.locked &&
        !this.records.pendingReveal(exerciseId) &&
        this.records.lastShownVariant(exerciseId) !== status.currentVariant
      ) {
        await this.writeShown(exerciseId, status.currentVariant);
      }
      return this.snapshot();
    });
  }

  /** Reveals the next requestable hint of an exercise or a self-check. */
  requestHint(id: string): Promise<Snapshot> {
    return this.queue(async () => {
      if (this.blocks.checks.has(id)) {
        const requestable = requestableHints(this.check(id)).length;
        const state = this.checkStateOf(id);
        if (state.hints < requestable) {
          state.hints++;
          this.changed();
        }
        return this.snapshot();
      }
      const node = this.exercise(id);
      const status = this.unlocked(id);
      const variant = status.currentVariant;
      const requestable = requestableHints(node);
      const asked = this.records.requestedSince(id, variant, this.hintFloor(id));
      const next = requestable[Math.min(asked, requestable.length)];
      if (next !== undefined) {
        const hint = validateHint({
          bookId: this.bookId,
          exerciseId: id,
          variant,
          ts: this.stamp(),
          hint: next,
          requested: true,
        });
        await this.store.addHint(hint);
        this.records.addHint(hint);
        this.changed();
      }
      return this.snapshot();
    });
  }

  private notRecorded(variant: number, verdicts: LearnerVerdict[]): SubmitResult {
    return {
      recorded: false,
      status: 'fail',
      variant,
      verdicts,
      gatesPassed: [],
      conceptsLearned: [],
      ratings: [],
      snapshot: this.snapshot(),
    };
  }

  /** Grades and records the answer parts of a declarative exercise. */
  submit(
    exerciseId: string,
    answers: Readonly<Record<string, AnswerInput | undefined>>,
    options: AnswerOptions = {},
  ): Promise<SubmitResult> {
    return this.queue(async () => {
      const node = this.exercise(exerciseId);
      const status = this.unlocked(exerciseId);
      if (exerciseKind(node) === 'code') throw unsupported(exerciseId, 'is-code');
      const now = this.clock();
      const variant = status.currentVariant;
      const responseMs = this.responseMs(exerciseId, variant, now, options.presentedAt);
      const prepared = this.prepared(exerciseId, variant);
      const given = (id: string) => (Object.hasOwn(answers, id) ? answers[id] : undefined);
      const learner = (checker: Checker, verdict: PartVerdict) =>
        learnerVerdict(verdict, this.verdictWords(node, checker));

      const blank = prepared.parts.filter((c) => isBlank(given(c.id)));
      if (blank.length > 0)
        return this.notRecorded(
          variant,
          blank.map((c) => learner(c, c.check(undefined))),
        );

      const verdict = checkSubmission(prepared, answers as Submission);
      const problems = prepared.parts.flatMap((checker, i) => {
        const v = verdict.parts[i];
        return v.status === 'fail' && isInputProblem(v.code) ? [learner(checker, v)] : [];
      });
      if (problems.length > 0) return this.notRecorded(variant, problems);

      await this.showIfNeeded(exerciseId, variant);
      const submission: Record<string, unknown> = {};
      for (const c of prepared.parts) if (Object.hasOwn(answers, c.id)) submission[c.id] = deepCopy(answers[c.id]);
      const progressed = await this.commitAttempt(
        {
          exerciseId,
          variant,
          status: verdict.status,
          parts: verdict.parts.map((p) => deepCopy(p) as AttemptRecord['parts'][number]),
          hintsUsed: this.hintsUsedNow(exerciseId, variant, options.presentedAt),
          revealed: false,
          review: options.review === true,
          durationMs: responseMs,
          submission,
        },
        this.mistakeHints(node, verdict.parts),
      );
      return {
        recorded: true,
        status: verdict.status,
        variant,
        responseMs,
        verdicts: prepared.parts.map((c, i) => learner(c, verdict.parts[i])),
        ...progressed,
        snapshot: this.snapshot(),
      };
    });
  }

  // ---- Code exercises ---------------------------------------------------------------

  /** Grades and records a code exercise; gradings of one exercise run one after another. */
  submitCode(exerciseId: string, source: string, options: AnswerOptions = {}): Promise<CodeResult> {
    const before = this.gradings.get(exerciseId) ?? Promise.resolve();
    const result = before.then(() => this.gradeCode(exerciseId, source, options));
    const tail = result.then(
      () => undefined,
      () => undefined,
    );
    this.gradings.set(exerciseId, tail);
    void tail.then(() => {
      if (this.gradings.get(exerciseId) === tail) this.gradings.delete(exerciseId);
    });
    return result;
  }

  private codeNotRecorded(
    variant: number,
    notRecorded: NotRecorded,
    message: string,
    extra: { output?: CodeOutput; engineError?: string } = {},
  ): CodeResult {
    const status = notRecorded === 'blank' ? 'fail' : 'grader-error';
    return {
      recorded: false,
      notRecorded,
      status,
      variant,
      verdict: { part: 'code', status, message },
      ...(extra.output ? { output: extra.output } : {}),
      ...(extra.engineError !== undefined ? { engineError: extra.engineError } : {}),
      gatesPassed: [],
      conceptsLearned: [],
      ratings: [],
      snapshot: this.snapshot(),
    };
  }

  /** One grading of a code exercise: graded outside the queue, recorded in it unless the exercise moved on meanwhile. */
  async gradeCode(exerciseId: string, source: string, options: AnswerOptions = {}): Promise<CodeResult> {
    const node = this.exercise(exerciseId);
    const status = this.unlocked(exerciseId);
    if (exerciseKind(node) !== 'code' || node.grader === undefined) throw unsupported(exerciseId, 'no-grader');
    const now = this.clock();
    const variant = status.currentVariant;
    const attemptsBefore = this.records.writtenCount(exerciseId);
    const responseMs = this.responseMs(exerciseId, variant, now, options.presentedAt);
    if (typeof source !== 'string' || source.trim() === '') {
      return this.codeNotRecorded(variant, 'blank', this.words.t('verdict.blankCode'));
    }
    const grader = resolveGrader(node.grader, this.graderFiles);
    let verdict: StoredVerdict;
    let output: CodeOutput | undefined;
    if (!grader) {
      verdict = missingGraderVerdict(this.blocks.chapterOf.get(exerciseId), exerciseId, node.grader);
    } else {
      const runtime = this.runtimeOf(node);
      if (!runtime) return this.codeNotRecorded(variant, 'runtime', this.words.t('verdict.noRuntime'));
      let graded: GradeResult;
      try {
        graded = await runtime.grade(this.gradeRequest(node, exerciseId, variant, source, grader));
      } catch (e) {
        return this.codeNotRecorded(variant, 'runtime', this.words.t('verdict.runtimeFailed'), {
          engineError: engineErrorText(e),
        });
      }
      verdict = codeVerdict(graded);
      output = codeOutput(graded);
    }
    return this.queue(async () => {
      const now = this.progressModel.exerciseStatus(exerciseId);
      if (now.locked || now.currentVariant !== variant || this.records.writtenCount(exerciseId) !== attemptsBefore) {
        return this.codeNotRecorded(
          variant,
          'superseded',
          this.words.t('verdict.superseded'),
          output ? { output } : {},
        );
      }
      await this.showIfNeeded(exerciseId, variant);
      const progressed = await this.commitAttempt(
        {
          exerciseId,
          variant,
          status: verdict.status,
          parts: [deepCopy(verdict)],
          hintsUsed: this.hintsUsedNow(exerciseId, variant, options.presentedAt),
          revealed: false,
          review: options.review === true,
          durationMs: responseMs,
          submission: { code: source },
        },
        this.mistakeHints(node, [verdict]),
      );
      return {
        recorded: true,
        status: verdict.status,
        variant,
        responseMs,
        verdict: learnerVerdict(verdict, this.verdictWords(node)),
        ...(output ? { output } : {}),
        ...progressed,
        snapshot: this.snapshot(),
      };
    });
  }

  /** Runs the learner's code without grading or recording it. */
  runCode(exerciseId: string, source: string): Promise<RunResult> {
    const node = this.exercise(exerciseId);
    if (exerciseKind(node) !== 'code') return Promise.reject(unsupported(exerciseId, 'no-code'));
    const variant = this.progressModel.exerciseStatus(exerciseId).currentVariant;
    return runLearnerCode(
      this.runtimeOf(node),
      source,
      graderSeed(this.bookId, exerciseId, variant),
      typeof node.timeoutMs === 'number' ? node.timeoutMs : undefined,
      this.words,
    );
  }

  /** The grading runtime of an exercise's language, when the page has one. */
  private runtimeOf(node: ContentNode): CodeGrader | undefined {
    const name = typeof node.runtime === 'string' && node.runtime !== '' ? node.runtime : DEFAULT_RUNTIME;
    return Object.hasOwn(this.codeGraders, name) ? this.codeGraders[name] : undefined;
  }

  private gradeRequest(
    node: ContentNode,
    exerciseId: string,
    variant: number,
    source: string,
    grader: GraderRef,
  ): GradeRequest {
    const vars = this.codeVars(exerciseId, variant);
    return {
      source,
      grader,
      seed: graderSeed(this.bookId, exerciseId, variant),
      ...(typeof node.timeoutMs === 'number' ? { timeoutMs: node.timeoutMs } : {}),
      ...(vars ? { vars } : {}),
    };
  }

  /** The variant's drawn values as JSON for a grader, when it drew any. */
  private codeVars(exerciseId: string, variant: number): Record<string, unknown> | undefined {
    const drawn = this.prepared(exerciseId, variant).drawn;
    return drawn && drawn.size > 0 ? varsToJson(drawn) : undefined;
  }

  /** What a reveal would change, without recording; nothing when locked or the variant is passed. */
  revealPreview(exerciseId: string): RevealPreview | undefined {
    this.exercise(exerciseId);
    const model = this.progressModel;
    const status = model.exerciseStatus(exerciseId);
    if (status.locked || status.currentVariantPassed) return undefined;
    const last = this.mono.last;
    const ts = Math.max(Math.floor(this.clock()), last === undefined ? -Infinity : last + 1);
    const trial: AttemptRecord = {
      bookId: this.bookId,
      exerciseId,
      variant: status.currentVariant,
      ts,
      status: 'fail',
      parts: [],
      hintsUsed: 0,
      revealed: true,
      review: false,
    };
    let next;
    try {
      next = model.applyAttempt(trial).progress.exerciseStatus(exerciseId);
    } catch (e) {
      if (!(e instanceof ProgressError)) throw e;
      return {
        variantChanges: false,
        nextCounts: false,
        passedForGate: status.passedForGate,
        needsConfirm: !status.passedForGate,
      };
    }
    const nextCounts = !next.spent;
    const out: { -readonly [K in keyof RevealPreview]: RevealPreview[K] } = {
      variantChanges: next.currentVariant !== status.currentVariant,
      nextCounts,
      passedForGate: status.passedForGate,
      needsConfirm: !status.passedForGate && !nextCounts,
    };
    if (!nextCounts) {
      const times = [next.countsAgainAt, next.offeredCountsAgainAt].filter((t): t is number => t !== undefined);
      if (times.length > 0) out.countsAgainAt = Math.min(...times);
    }
    return out;
  }

  /** Shows the solution and records the reveal; from the review runner a passed variant may be revealed. */
  revealRated(
    exerciseId: string,
    options: RevealOptions = {},
    fromReviewRunner = false,
  ): Promise<{ snapshot: Snapshot; ratings: readonly ConceptRating[] }> {
    return this.queue(async () => {
      this.exercise(exerciseId);
      const status = this.unlocked(exerciseId);
      if (status.currentVariantPassed && !fromReviewRunner) throw alreadyPassed(exerciseId);
      if (options.confirmSpendLast !== true && this.revealPreview(exerciseId)?.needsConfirm) {
        throw confirmRequired(exerciseId);
      }
      const variant = status.currentVariant;
      await this.showIfNeeded(exerciseId, variant);
      const progressed = await this.commitAttempt(
        {
          exerciseId,
          variant,
          status: 'fail',
          parts: [],
          hintsUsed: this.hintsUsedNow(exerciseId, variant, options.presentedAt),
          revealed: true,
          review: options.review === true,
        },
        [],
      );
      return { snapshot: this.snapshot(), ratings: progressed.ratings };
    });
  }

  /** Shows the solution and records the reveal; returns the snapshot. */
  async reveal(exerciseId: string, options: RevealOptions = {}): Promise<Snapshot> {
    return (await this.revealRated(exerciseId, options, false)).snapshot;
  }

  /** After a reveal, moves on to the current variant. */
  continueAfterReveal(exerciseId: string): Promise<Snapshot> {
    return this.queue(async () => {
      this.exercise(exerciseId);
      if (this.records.pendingReveal(exerciseId)) {
        await this.writeShown(exerciseId, this.progressModel.exerciseStatus(exerciseId).currentVariant);
      }
      return this.snapshot();
    });
  }

  /** Takes the fresh variant on offer. */
  acceptFreshVariant(exerciseId: string): Promise<Snapshot> {
    return this.queue(async () => {
      this.exercise(exerciseId);
      const status = this.progressModel.exerciseStatus(exerciseId);
      if (!status.freshVariantOffered || status.offeredVariant === undefined) throw noOffer(exerciseId);
      await this.writeShown(exerciseId, status.offeredVariant);
      return this.snapshot();
    });
  }

  /** The live preview of what the learner is typing into an answer part. */
  preview(exerciseId: string, partId: string, input: string): Preview | undefined {
    this.exercise(exerciseId);
    const variant = this.progressModel.exerciseStatus(exerciseId).currentVariant;
    return this.prepared(exerciseId, variant)
      .parts.find((p) => p.id === partId)
      ?.preview(input);
  }

  /** The lock shown over a section: when every listed exercise is locked, the lock of the first that has one. */
  sectionLock(exerciseIds: readonly string[]) {
    const snapshot = this.snapshot();
    if (exerciseIds.length === 0) return undefined;
    const listed = exerciseIds.map((id) => snapshot.exercises[id]);
    if (listed.some((e) => e === undefined || !e.locked)) return undefined;
    return listed.find((e) => e.lock !== undefined)?.lock;
  }

  // ---- Self-checks -------------------------------------------------------------------

  private checkStateOf(id: string): CheckState {
    let state = this.checkStates.get(id);
    if (!state) {
      state = { passed: false, revealed: false, hints: 0 };
      this.checkStates.set(id, state);
    }
    return state;
  }

  /** Checks a self-check's input; kept in memory only, never stored. */
  checkInline(checkId: string, input: AnswerInput | undefined): CheckResult {
    const node = this.check(checkId);
    const checker = this.checkPart(checkId);
    const verdict = checker.check(input);
    const state = this.checkStateOf(checkId);
    state.verdict = verdict;
    state.input = deepCopy(input);
    state.passed ||= verdict.status === 'pass';
    this.changed();
    const expected = state.passed ? this.checkExpected(checkId) : undefined;
    return {
      verdict: learnerVerdict(verdict, this.verdictWords(node, checker)),
      passed: state.passed,
      ...(expected !== undefined ? { expected } : {}),
      snapshot: this.snapshot(),
    };
  }

  /** The text of a self-check's expected answer, as every answer shows it. */
  private checkExpected(checkId: string): string | undefined {
    const key = `${checkId}\u0000${this.wordsKey}`;
    if (!this.checkTexts.has(key))
      this.checkTexts.set(key, expectedDisplay(this.check(checkId), undefined, this.words)?.text);
    return this.checkTexts.get(key);
  }

  /** Marks a self-check revealed. */
  revealCheck(checkId: string): Snapshot {
    this.check(checkId);
    this.checkStateOf(checkId).revealed = true;
    this.changed();
    return this.snapshot();
  }

  /** The live preview of what the learner is typing into a self-check. */
  previewCheck(checkId: string, input: string): Preview | undefined {
    return this.checkPart(checkId).preview(input);
  }

  // ---- Reviews and the overview -----------------------------------------------------

  /** The progress model's review session: due items and unavailable concepts. */
  reviewSession(now = this.clock()): ReviewQueue {
    return this.progressModel.reviewSession(now);
  }

  /** How many review items are due, and when the next concept falls due. */
  dueReviews(now = this.clock()): { items: number; nextDueAt?: number } {
    const items = this.reviewSession(now).items.length;
    const next = this.nextDueAt(now);
    return next === undefined ? { items } : { items, nextDueAt: next };
  }

  /** The earliest time after now at which a concept falls due. */
  nextDueAt(now: number): number | undefined {
    let next: number | undefined;
    for (const id of this.index.concepts.keys()) {
      const dueAt = this.progressModel.conceptStatus(id, now).dueAt;
      if (dueAt !== undefined && dueAt > now && (next === undefined || dueAt < next)) next = dueAt;
    }
    return next;
  }

  /** The knowledge overview, deep-copied and frozen. */
  overview(now = this.clock()): KnowledgeOverviewData {
    return knowledgeOverview(this.progressModel, this.chapterFiles, now);
  }

  /** Builds the review runner over this session, started on the items due now. */
  startReview(): ReviewSession {
    const now = this.clock();
    const queue = this.reviewSession(now);
    const runner = new ReviewSession(this.reviewHost(), now, queue.items, queue.unavailable);
    void runner.begin();
    return runner;
  }

  /** The review runner's host over this session. */
  reviewHost(): ReviewHost {
    return reviewHost({
      session: this,
      clock: this.clock,
      kindOf: (id) => exerciseKind(this.exercise(id)),
      presentReview: (id, variant) => this.presentReview(id, variant),
      hintsUsed: (id, since) => {
        const variant = this.progressModel.exerciseStatus(id).currentVariant;
        return this.records.hintsUsed(id, variant, since);
      },
      release: (id, ts) => {
        const floors = this.reviewFloors.get(id);
        const at = floors?.indexOf(ts) ?? -1;
        if (floors && at >= 0) floors.splice(at, 1);
        this.changed();
      },
      since: (id, ts) => this.since(id, ts),
    });
  }

  /** Presents a review item: the named variant, never the one just worked when there are others. */
  private presentReview(exerciseId: string, asked: number) {
    return this.queue(async () => {
      const entry = this.index.exercises.get(exerciseId);
      if (!entry || !this.blocks.exercises.has(exerciseId)) throw unknownId('exercise', exerciseId, this.bookId);
      const model = this.progressModel;
      const status = model.exerciseStatus(exerciseId);
      if (status.locked) return { presented: false as const, reason: 'locked' };
      const now = this.clock();
      const concepts = entry.concepts.filter(
        (c) => model.index.concepts.has(c) && model.conceptState(c, now) === 'due',
      );
      if (concepts.length === 0) return { presented: false as const, reason: 'not-due' };
      const named = model.reviewSession(now).items.find((i) => i.exerciseId === exerciseId)?.variant;
      let variant = named ?? asked;
      if (variant === status.currentVariant && entry.variants > 1) variant = (variant + 1) % entry.variants;
      const repeat = this.records.wasShown(exerciseId, variant);
      const ts = await this.writeShown(exerciseId, variant);
      const floors = this.reviewFloors.get(exerciseId);
      if (floors) floors.push(ts);
      else this.reviewFloors.set(exerciseId, [ts]);
      this.changed();
      return { presented: true as const, variant, concepts, ts, repeat };
    });
  }

  /** The non-reveal attempts after a review item's presentation (a stamp of this session), and the hints it shows. */
  private since(exerciseId: string, ts: number) {
    const node = this.exercise(exerciseId);
    const variant = this.progressModel.exerciseStatus(exerciseId).currentVariant;
    const attempts = this.records.writtenSince(exerciseId, ts).filter((a) => !a.revealed);
    const failedCodes = new Set(
      attempts
        .filter((a) => a.variant === variant)
        .flatMap((a) => a.parts.filter((p) => p.status !== 'pass' && typeof p.code === 'string').map((p) => p.code)),
    );
    const hints = hintsOf(node);
    const mistakes = hints.flatMap((h, index) =>
      typeof h.mistake === 'string' && failedCodes.has(h.mistake)
        ? [{ index, mistake: h.mistake, reason: 'mistake' as const }]
        : [],
    );
    const requested = requestableHints(node)
      .slice(0, this.records.requestedSince(exerciseId, variant, ts))
      .map((index) => ({ index, reason: 'request' as const }));
    return {
      submissions: attempts.length,
      passed: attempts.some((a) => a.status === 'pass'),
      fresh: !attempts.some((a) => a.variant === variant),
      hints: [...requested, ...mistakes].sort((a, b) => a.index - b.index),
    };
  }
}
