import { cardDue, firstCard, parseCard, rateCard, type RatingName, type StoredCard } from './cards';
import {
  chooseVariant,
  DEFAULT_RECOVERY_MS,
  exerciseHistory,
  extendHistory,
  type ExerciseHistory,
  type ResumableHistory,
  type Pass,
  type PassReason,
} from './history';
import {
  type BookContent,
  buildProgressIndex,
  type ConceptEntry,
  type ExerciseEntry,
  type GateEntry,
  type ProgressIndex,
} from './progress-index';
import type { AttemptRecord, ConceptRecord, ConceptState, GateRecord, PredictionRecord, ShownRecord } from './types';

/** A request the progress model cannot answer, such as an id the book does not have. */
export class ProgressError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ProgressError';
  }
}

/** How many misses on a variant before a fresh one is offered, and how long spent variants take to count again. */
export interface ProgressOptions {
  freshOfferAfter?: number;
  recoveryMs?: number;
}

/** The learner records of one book that the progress model is built from. */
export interface ProgressRecords {
  attempts?: readonly AttemptRecord[];
  shown?: readonly ShownRecord[];
  gates?: readonly GateRecord[];
  concepts?: readonly ConceptRecord[];
}

/** What reconciling did to a concept whose stored card was unusable. */
export type Repair = 'card-rebuilt' | 'due-at-repaired';

/** A learned concept's state and review card, and whether the card had to be repaired. */
export interface LearnedEntry {
  state: 'learned' | 'shaky';
  stored: boolean;
  card?: StoredCard;
  repair?: Repair;
  at: number;
}

/** How a review rated a concept, and its new state and due time. */
export interface RatingRecord {
  conceptId: string;
  rating: RatingName;
  state: ConceptState;
  dueAt: number;
}

/** What an attempt or reconciling changed: checkpoints passed, concepts to store, ratings given, and the new model. */
export interface ProgressChange {
  gates: GateRecord[];
  concepts: ConceptRecord[];
  ratings: RatingRecord[];
  progress: Progress;
}

/** One exercise variant due for review, with the concepts it reviews and its chapter. */
export interface ReviewItem {
  exerciseId: string;
  variant: number;
  concepts: string[];
  chapter: string;
}

/** The reviews due at a time, and the due concepts no exercise can review. */
export interface ReviewQueue {
  now: number;
  items: ReviewItem[];
  unavailable: string[];
}

type OfferReason = 'counts-sooner' | 'unspent' | 'repeated-misses';

/** Everything the reader shows about an exercise: locked or open, the variant on offer, spent variants and whether its pass counts. */
export interface ExerciseStatus {
  exerciseId: string;
  locked: boolean;
  missing: string[];
  openedBy: string[];
  currentVariant: number;
  failsOnVariant: number;
  freshVariantOffered: boolean;
  allChoice: boolean;
  eliminated: boolean;
  revealToRecover: boolean;
  exhausted: boolean;
  passed: boolean;
  passedForGate: boolean;
  currentVariantPassed: boolean;
  spent: boolean;
  unspentVariants: number;
  revealSpendsLast: boolean;
  attempts: number;
  spentReason?: 'revealed' | 'not-first-choice-submission' | 'eliminated';
  countsAgainAt?: number;
  offeredVariant?: number;
  offerReason?: OfferReason;
  offeredCountsAgainAt?: number;
  notCountedReason?: PassReason;
  lastReviewAt?: number;
}

/** Everything the reader shows about a checkpoint: passed, what it still needs and which exercises do not count yet. */
export interface GateStatus {
  gateId: string;
  certifies: string[];
  passed: boolean;
  recorded: boolean;
  awaiting: string[];
  passedAt?: number;
  met: boolean;
  required: number;
  counted: string[];
  uncovered: string[];
  covering: string[];
  notCounted: { exerciseId: string; reason: PassReason }[];
  exhausted: string[];
  needsReveal: string[];
  recovering: { exerciseId: string; countsAgainAt: number }[];
  remaining?: number;
  countsAgainAt?: number;
}

/** Where a concept stands, what it still needs and which checkpoints certify it. */
export interface ConceptStatus {
  conceptId: string;
  state: ConceptState;
  missing: string[];
  certifiedBy: string[];
  learnedState?: 'learned' | 'shaky';
  dueAt?: number;
}

const q = (id: string): string => `"${id}"`;
const SAYS_LEARNED = new Set<string>(['learned', 'shaky', 'due']);

/** Every combination of `size` items of `n`, in index order. */
function* combinations(n: number, size: number): Generator<number[]> {
  const pick: number[] = [];
  function* step(from: number): Generator<number[]> {
    if (pick.length === size) {
      yield [...pick];
      return;
    }
    for (let i = from; i <= n - (size - pick.length); i++) {
      pick.push(i);
      yield* step(i + 1);
      pick.pop();
    }
  }
  yield* step(0);
}

/** How many more exercises must count to cover every uncovered concept, or nothing when they cannot. */
export function minimumCover(
  candidates: readonly Pick<ExerciseEntry, 'concepts'>[],
  uncovered: readonly string[],
  atLeast: number,
): number | undefined {
  const covers = (chosen: number[]) => uncovered.every((c) => chosen.some((i) => candidates[i].concepts.includes(c)));
  if (candidates.length <= 16) {
    for (let size = atLeast; size <= candidates.length; size++) {
      for (const combo of combinations(candidates.length, size)) if (covers(combo)) return size;
    }
    return undefined;
  }
  const left = new Set(uncovered);
  const used = new Set<number>();
  while (left.size > 0) {
    let best = -1;
    let bestCount = 0;
    candidates.forEach((cand, i) => {
      if (used.has(i)) return;
      const n = cand.concepts.filter((c) => left.has(c)).length;
      if (n > bestCount) {
        best = i;
        bestCount = n;
      }
    });
    if (best < 0) return undefined;
    used.add(best);
    for (const c of candidates[best].concepts) left.delete(c);
  }
  const answer = Math.max(atLeast, used.size);
  return answer > candidates.length ? undefined : answer;
}

interface LearningEvent {
  ts: number;
  seq: number;
  gate?: GateEntry;
  exercise?: ExerciseEntry;
  pass?: Pass;
  passIndex?: number;
}

function before(a: LearningEvent, b: LearningEvent): boolean {
  if (a.ts !== b.ts) return a.ts < b.ts;
  const ga = a.gate ? 0 : 1;
  const gb = b.gate ? 0 : 1;
  if (ga !== gb) return ga < gb;
  if (a.seq !== b.seq) return a.seq < b.seq;
  return (a.passIndex ?? 0) < (b.passIndex ?? 0);
}

/** A binary heap of learning events, earliest first. */
class EventQueue {
  private readonly heap: LearningEvent[] = [];

  push(event: LearningEvent): void {
    const h = this.heap;
    h.push(event);
    let i = h.length - 1;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (!before(h[i], h[parent])) break;
      [h[i], h[parent]] = [h[parent], h[i]];
      i = parent;
    }
  }

  pop(): LearningEvent | undefined {
    const h = this.heap;
    if (h.length === 0) return undefined;
    const top = h[0];
    const last = h.pop() as LearningEvent;
    if (h.length > 0) {
      h[0] = last;
      let i = 0;
      for (;;) {
        const l = 2 * i + 1;
        const r = l + 1;
        let m = i;
        if (l < h.length && before(h[l], h[m])) m = l;
        if (r < h.length && before(h[r], h[m])) m = r;
        if (m === i) break;
        [h[i], h[m]] = [h[m], h[i]];
        i = m;
      }
    }
    return top;
  }
}

const usableCards = new WeakMap<ConceptRecord, StoredCard | null>();

/**
 * The stored card of a concept row when the scheduler can rate it. A card that
 * parses but holds a memory state, scheduler state or review time the scheduler
 * refuses would make every review answer on the concept fail, so it counts as
 * missing and is rebuilt like a card that does not parse. Rating happens only
 * at or after the due time, so one probe at the due time settles it.
 */
function usableCard(row: ConceptRecord | undefined): StoredCard | undefined {
  if (!row) return undefined;
  let known = usableCards.get(row);
  if (known === undefined) {
    const card = parseCard(row.card);
    known = null;
    if (card) {
      try {
        rateCard(card, cardDue(card), 'good');
        known = card;
      } catch {
        // Refused by the scheduler: treated as no card.
      }
    }
    usableCards.set(row, known);
  }
  return known ?? undefined;
}

const requiringCache = new WeakMap<ProgressIndex, Map<string, GateEntry[]>>();

/** For each exercise, the gates that require it, in gate order (worked out once per index). */
function gatesRequiring(index: ProgressIndex): Map<string, GateEntry[]> {
  let map = requiringCache.get(index);
  if (!map) {
    map = new Map();
    for (const gate of index.gates.values()) {
      for (const id of new Set(gate.requires.exercises)) {
        const list = map.get(id);
        if (list) list.push(gate);
        else map.set(id, [gate]);
      }
    }
    requiringCache.set(index, map);
  }
  return map;
}

interface ExerciseRows {
  readonly attempts: readonly AttemptRecord[];
  readonly shown: readonly ShownRecord[];
}

/** What a model hands on to the next one it makes with `with`. */
interface Carry {
  replays: ReadonlyMap<string, ExerciseHistory<AttemptRecord>>;
  groups: Map<string, ExerciseRows>;
  latestTs: number;
  /** Replays kept open for later rows, for exercises whose rows the model does not hold. */
  resumable?: ReadonlyMap<string, ResumableHistory<AttemptRecord>>;
}

interface Derivation {
  learnedAt: Map<string, number>;
  gatePassedAt: Map<string, number>;
  counted: Map<string, Pass>;
  locked: Set<Pass>;
}

/**
 * A book's progress, derived from its stored rows alone. It never changes:
 * every new row gives a new model, so what is stored stays the only truth.
 */
export class Progress {
  readonly index: ProgressIndex;
  readonly options: Required<ProgressOptions>;
  readonly latestTs: number;
  private readonly rows: Required<{ [K in keyof ProgressRecords]: readonly NonNullable<ProgressRecords[K]>[number][] }>;
  private readonly histories = new Map<string, ExerciseHistory<AttemptRecord>>();
  /** Each exercise's replay as it came out, before learning marks passes locked; never changed. */
  private readonly replays = new Map<string, ExerciseHistory<AttemptRecord>>();
  /** Each exercise's rows, in stored order. */
  private readonly groups: Map<string, ExerciseRows>;
  private readonly resumable: ReadonlyMap<string, ResumableHistory<AttemptRecord>>;
  private readonly recordedGates = new Map<string, number>();
  private readonly storedConcepts = new Map<string, ConceptRecord>();
  private readonly derivation: Derivation;
  private readonly learned = new Map<string, LearnedEntry>();
  private readonly rewrites: ConceptRecord[] = [];
  private readonly notLearnedIssues = new Set<string>();

  /**
   * `carry` is what an earlier model already worked out for the rows it shares
   * with this one (only `with` passes it): the replays of the exercises whose
   * rows did not change, every exercise's rows and the latest stamp. A new row
   * then costs a replay of its own exercise, not a pass over every stored row.
   */
  constructor(index: ProgressIndex, records: ProgressRecords = {}, options: ProgressOptions = {}, carry?: Carry) {
    this.index = index;
    this.options = {
      freshOfferAfter: options.freshOfferAfter ?? 3,
      recoveryMs: options.recoveryMs ?? DEFAULT_RECOVERY_MS,
    };
    const mine = <T extends { bookId: string }>(list: readonly T[] | undefined): readonly T[] =>
      !list
        ? []
        : carry || list.every((r) => r.bookId === index.bookId)
          ? list
          : list.filter((r) => r.bookId === index.bookId);
    this.rows = {
      attempts: mine(records.attempts),
      shown: mine(records.shown),
      gates: mine(records.gates),
      concepts: mine(records.concepts),
    };
    this.resumable = carry?.resumable ?? new Map();
    if (carry) {
      this.latestTs = carry.latestTs;
      this.groups = carry.groups;
    } else {
      let latest = -Infinity;
      for (const r of this.rows.attempts) if (r.ts > latest) latest = r.ts;
      for (const r of this.rows.shown) if (r.ts > latest) latest = r.ts;
      this.latestTs = latest;
      this.groups = new Map();
      for (const entry of index.exercises.values()) this.groups.set(entry.id, { attempts: [], shown: [] });
      for (const a of this.rows.attempts)
        (this.groups.get(a.exerciseId)?.attempts as AttemptRecord[] | undefined)?.push(a);
      for (const r of this.rows.shown) (this.groups.get(r.exerciseId)?.shown as ShownRecord[] | undefined)?.push(r);
    }
    for (const entry of index.exercises.values()) {
      const group = this.groups.get(entry.id) as ExerciseRows;
      const replay =
        carry?.replays.get(entry.id) ??
        exerciseHistory(entry, group.shown, group.attempts, { recoveryMs: this.options.recoveryMs });
      this.replays.set(entry.id, replay);
      // The passes stay the replay's own until learning locks one of them (below).
      this.histories.set(entry.id, { ...replay });
    }
    for (const g of this.rows.gates) {
      if (!index.gates.has(g.gateId)) continue;
      const before = this.recordedGates.get(g.gateId);
      if (before === undefined || g.passedAt < before) this.recordedGates.set(g.gateId, g.passedAt);
    }
    for (const c of this.rows.concepts) this.storedConcepts.set(c.conceptId, c);

    const storedAsLearned = (id: string): boolean => {
      const row = this.storedConcepts.get(id);
      if (!row || !SAYS_LEARNED.has(row.state)) return false;
      if (usableCard(row)) return true;
      return (index.concepts.get(id)?.certifiedBy ?? []).some((g) => this.recordedGates.has(g));
    };
    this.derivation = this.derive(storedAsLearned);

    const { locked } = this.derivation;
    if (locked.size > 0) {
      for (const h of this.histories.values()) {
        if (h.passes.some((p) => locked.has(p))) {
          h.passes = h.passes.map((p) => (locked.has(p) ? { ...p, counts: false, reason: 'locked' } : p));
        }
      }
    }
    for (const h of this.histories.values()) h.countedPass = this.derivation.counted.get(h.exerciseId);

    for (const concept of index.concepts.values()) {
      const at = this.derivation.learnedAt.get(concept.id);
      const row = this.storedConcepts.get(concept.id);
      if (at === undefined) {
        if (row?.dueAt !== undefined) {
          const { dueAt: _drop, ...rest } = row;
          this.rewrites.push(rest);
          this.notLearnedIssues.add(concept.id);
        } else if (row && SAYS_LEARNED.has(row.state)) this.notLearnedIssues.add(concept.id);
        continue;
      }
      const stored = storedAsLearned(concept.id);
      const storedCard = stored ? usableCard(row) : undefined;
      const entry: LearnedEntry = { state: stored && row?.state === 'shaky' ? 'shaky' : 'learned', stored, at };
      if (storedCard) {
        entry.card = storedCard;
        if (cardDue(storedCard) !== row?.dueAt) entry.repair = 'due-at-repaired';
      } else if (at !== -Infinity) {
        entry.card = firstCard(at);
        if (row && SAYS_LEARNED.has(row.state)) entry.repair = 'card-rebuilt';
      }
      this.learned.set(concept.id, entry);
    }
  }

  /**
   * The model of a book whose exercises' replays were made elsewhere (kept open, so
   * later rows go on from them), with its gate and concept rows and the latest stamp
   * of all its attempts and shown rows.
   */
  static fromReplays(
    index: ProgressIndex,
    replays: ReadonlyMap<string, ResumableHistory<AttemptRecord>>,
    records: Pick<ProgressRecords, 'gates' | 'concepts'>,
    latestTs: number,
    options: ProgressOptions = {},
  ): Progress {
    const histories = new Map<string, ExerciseHistory<AttemptRecord>>();
    for (const id of index.exercises.keys()) {
      const replay = replays.get(id);
      if (!replay) throw new ProgressError(`no replay given for exercise ${q(id)}`);
      histories.set(id, replay.history);
    }
    return new Progress(index, records, options, {
      replays: histories,
      groups: new Map(),
      latestTs,
      resumable: replays,
    });
  }

  // ---- Learning ----------------------------------------------------------------------

  private exempt(exercise: ExerciseEntry, concept: string, prerequisite: string): boolean {
    for (const gate of this.index.gates.values()) {
      if (!gate.certifies.includes(prerequisite)) continue;
      if (gate.certifies.includes(concept) || gate.requires.exercises.includes(exercise.id)) return true;
    }
    return false;
  }

  /** The prerequisites an exercise lacks when only what `learned` says counts. */
  private missingFor(exercise: ExerciseEntry, learned: (concept: string) => boolean): string[] {
    const missing: string[] = [];
    for (const c of exercise.concepts) {
      for (const p of this.index.concepts.get(c)?.requires ?? []) {
        if (learned(p) || missing.includes(p) || this.exempt(exercise, c, p)) continue;
        missing.push(p);
      }
    }
    return missing;
  }

  private derive(storedAsLearned: (id: string) => boolean): Derivation {
    const { index } = this;
    const learnedAt = new Map<string, number>();
    const gatePassedAt = new Map<string, number>();
    const counted = new Map<string, Pass>();
    const locked = new Set<Pass>();

    for (const concept of index.concepts.values()) {
      if (storedAsLearned(concept.id) && !concept.certifiedBy.some((g) => this.recordedGates.has(g))) {
        learnedAt.set(concept.id, -Infinity);
      }
    }

    // Events in time order, gate passes before exercise passes at equal stamps, then in
    // listing order. An exercise's later passes matter only while its earlier ones
    // were locked, so each exercise has one pending pass in the queue at a time.
    const events = new EventQueue();
    let seq = 0;
    for (const gate of index.gates.values()) {
      const ts = this.recordedGates.get(gate.id);
      if (ts !== undefined) events.push({ ts, gate, seq: seq++ });
    }
    const countingPasses = new Map<string, Pass[]>();
    for (const exercise of index.exercises.values()) {
      const passes = (this.histories.get(exercise.id) as ExerciseHistory).passes.filter((p) => p.counts);
      countingPasses.set(exercise.id, passes);
      if (passes.length > 0) events.push({ ts: passes[0].ts, exercise, pass: passes[0], passIndex: 0, seq: seq++ });
    }

    const practisedByCounted = (gate: GateEntry, concept: string) =>
      gate.requires.exercises.some(
        (id) => counted.has(id) && (index.exercises.get(id)?.concepts.includes(concept) ?? false),
      );
    const teach = (gate: GateEntry, ts: number, force: boolean) => {
      for (const c of gate.certifies) {
        if (!index.concepts.has(c) || learnedAt.has(c)) continue;
        if (force || storedAsLearned(c) || practisedByCounted(gate, c)) learnedAt.set(c, ts);
      }
    };
    const met = (gate: GateEntry) => {
      const done = gate.requires.exercises.filter((id) => counted.has(id));
      return (
        done.length >= gate.requires.k &&
        gate.certifies.every((c) => done.some((id) => index.exercises.get(id)?.concepts.includes(c)))
      );
    };

    for (let event = events.pop(); event; event = events.pop()) {
      if (event.gate) {
        if (!gatePassedAt.has(event.gate.id)) gatePassedAt.set(event.gate.id, event.ts);
        teach(event.gate, event.ts, false);
        continue;
      }
      const exercise = event.exercise as ExerciseEntry;
      const missing = this.missingFor(exercise, (p) => (learnedAt.get(p) ?? Infinity) <= event.ts);
      if (missing.length > 0) {
        locked.add(event.pass as Pass);
        const passes = countingPasses.get(exercise.id) as Pass[];
        const next = (event.passIndex as number) + 1;
        if (next < passes.length)
          events.push({ ts: passes[next].ts, exercise, pass: passes[next], passIndex: next, seq: event.seq });
        continue;
      }
      counted.set(exercise.id, event.pass as Pass);
      for (const gate of gatesRequiring(index).get(exercise.id) ?? []) {
        if (gatePassedAt.has(gate.id)) teach(gate, event.ts, false);
        else if (met(gate)) {
          gatePassedAt.set(gate.id, event.ts);
          teach(gate, event.ts, true);
        }
      }
    }
    return { learnedAt, gatePassedAt, counted, locked };
  }

  // ---- Queries -----------------------------------------------------------------------

  exercise(id: string): ExerciseEntry {
    const entry = this.index.exercises.get(id);
    if (!entry) throw new ProgressError(`unknown exercise ${q(id)}`);
    return entry;
  }

  private gate(id: string): GateEntry {
    const entry = this.index.gates.get(id);
    if (!entry) throw new ProgressError(`unknown gate ${q(id)}`);
    return entry;
  }

  private concept(id: string): ConceptEntry {
    const entry = this.index.concepts.get(id);
    if (!entry) throw new ProgressError(`unknown concept ${q(id)}`);
    return entry;
  }

  history(id: string): ExerciseHistory<AttemptRecord> {
    this.exercise(id);
    return this.histories.get(id) as ExerciseHistory<AttemptRecord>;
  }

  isLearned(conceptId: string): boolean {
    this.concept(conceptId);
    return this.learned.has(conceptId);
  }

  card(conceptId: string): StoredCard | undefined {
    this.concept(conceptId);
    return this.learned.get(conceptId)?.card;
  }

  learnedEntry(conceptId: string): LearnedEntry | undefined {
    return this.learned.get(conceptId);
  }

  lock(exercise: ExerciseEntry): { missing: string[]; openedBy: string[] } {
    const missing = this.missingFor(exercise, (p) => this.learned.has(p));
    const openedBy = [...this.index.gates.values()]
      .filter((g) => g.certifies.some((c) => missing.includes(c)))
      .map((g) => g.id);
    return { missing, openedBy };
  }

  conceptStatus(conceptId: string, now: number): ConceptStatus {
    const concept = this.concept(conceptId);
    const missing = concept.requires.filter((p) => !this.learned.has(p));
    const base = { conceptId, missing, certifiedBy: [...concept.certifiedBy] };
    const entry = this.learned.get(conceptId);
    if (!entry) return { ...base, state: missing.length > 0 ? 'locked' : 'open' };
    const dueAt = entry.card ? cardDue(entry.card) : undefined;
    return {
      ...base,
      state: dueAt !== undefined && dueAt <= now ? 'due' : entry.state,
      learnedState: entry.state,
      ...(dueAt !== undefined ? { dueAt } : {}),
    };
  }

  conceptState(conceptId: string, now: number): ConceptState {
    return this.conceptStatus(conceptId, now).state;
  }

  private allSpent(id: string): boolean {
    return this.history(id).spent.size >= this.exercise(id).variants;
  }

  exhausted(id: string): boolean {
    return this.allSpent(id) && !Number.isFinite(this.options.recoveryMs);
  }

  revealToRecover(id: string): boolean {
    const h = this.history(id);
    return Number.isFinite(this.options.recoveryMs) && h.eliminated.size >= this.exercise(id).variants;
  }

  /** When each variant counts again, once every variant is spent and recovery is on. */
  recovery(id: string): { current?: number; sooner?: { variant: number; countsAgainAt: number } } {
    const entry = this.exercise(id);
    const h = this.history(id);
    if (!this.allSpent(id) || !Number.isFinite(this.options.recoveryMs)) return {};
    const timeOf = (v: number): number | undefined => {
      const at = h.spentAt.get(v);
      return at === undefined || h.eliminated.has(v) ? undefined : at + this.options.recoveryMs;
    };
    const current = timeOf(h.currentVariant);
    let sooner: { variant: number; countsAgainAt: number } | undefined;
    for (let v = 0; v < entry.variants; v++) {
      if (v === h.currentVariant) continue;
      const t = timeOf(v);
      if (t === undefined || (current !== undefined && t >= current)) continue;
      if (!sooner || t < sooner.countsAgainAt) sooner = { variant: v, countsAgainAt: t };
      else if (t === sooner.countsAgainAt) {
        const seen = (x: number) => h.lastSeen.get(x) ?? -Infinity;
        if (seen(v) < seen(sooner.variant)) sooner = { variant: v, countsAgainAt: t };
      }
    }
    return { ...(current !== undefined ? { current } : {}), ...(sooner ? { sooner } : {}) };
  }

  countsAgainAt(id: string): number | undefined {
    const r = this.recovery(id);
    return r.sooner?.countsAgainAt ?? r.current;
  }

  exerciseStatus(id: string): ExerciseStatus {
    const entry = this.exercise(id);
    const h = this.history(id);
    const { missing, openedBy } = this.lock(entry);
    const current = h.currentVariant;
    const countedPass = h.countedPass;
    const unspent = entry.variants - h.spent.size;
    const recoveryOn = Number.isFinite(this.options.recoveryMs);
    const status: ExerciseStatus = {
      exerciseId: id,
      locked: missing.length > 0,
      missing,
      openedBy,
      currentVariant: current,
      failsOnVariant: h.failsOnCurrent,
      freshVariantOffered: entry.variants > 1 && h.failsOnCurrent >= this.options.freshOfferAfter,
      allChoice: entry.allChoice,
      eliminated: h.eliminated.has(current),
      revealToRecover: !countedPass && recoveryOn && h.eliminated.size >= entry.variants,
      exhausted: !countedPass && !recoveryOn && h.spent.size >= entry.variants,
      passed: h.passes.length > 0,
      passedForGate: countedPass !== undefined,
      currentVariantPassed: h.passedVariants.has(current),
      spent: h.spent.has(current),
      unspentVariants: unspent,
      revealSpendsLast: entry.allChoice ? unspent > 0 : !h.spent.has(current) && unspent === 1,
      attempts: h.attempts,
    };
    if (status.spent) {
      status.spentReason = h.lastRevealed.has(current)
        ? 'revealed'
        : h.choiceSubmitted.has(current)
          ? 'not-first-choice-submission'
          : 'eliminated';
    }
    const recovery = this.recovery(id);
    if (recovery.current !== undefined) status.countsAgainAt = recovery.current;
    const choose = () => chooseVariant(entry.variants, h.lastSeen, h.spent, current, h.eliminated);
    if (recovery.sooner) {
      status.offeredVariant = recovery.sooner.variant;
      status.offerReason = 'counts-sooner';
      status.offeredCountsAgainAt = recovery.sooner.countsAgainAt;
    } else if (status.spent && unspent > 0 && !countedPass) {
      status.offeredVariant = choose();
      status.offerReason = 'unspent';
    } else if (status.freshVariantOffered) {
      const v = choose();
      status.offeredVariant = v;
      status.offerReason = 'repeated-misses';
      if (recoveryOn && h.spent.size >= entry.variants && h.spentAt.has(v) && !h.eliminated.has(v)) {
        status.offeredCountsAgainAt = (h.spentAt.get(v) as number) + this.options.recoveryMs;
      }
    }
    if (status.offeredVariant !== undefined && status.offeredVariant !== current) status.freshVariantOffered = true;
    const last = h.passes[h.passes.length - 1];
    if (last && !last.counts && last.reason) status.notCountedReason = last.reason;
    if (h.lastReviewAt !== undefined) status.lastReviewAt = h.lastReviewAt;
    return status;
  }

  gateStatus(id: string): GateStatus {
    const gate = this.gate(id);
    const { exercises, k } = gate.requires;
    const counted = exercises.filter((e) => this.histories.get(e)?.countedPass);
    const others = exercises.filter((e) => !counted.includes(e) && this.index.exercises.has(e));
    const notCounted: GateStatus['notCounted'] = [];
    for (const e of others) {
      const passes = (this.histories.get(e) as ExerciseHistory).passes;
      const reason = passes[passes.length - 1]?.reason;
      if (reason) notCounted.push({ exerciseId: e, reason });
    }
    const practises = (e: string, c: string) => this.index.exercises.get(e)?.concepts.includes(c) ?? false;
    const uncovered = gate.certifies.filter((c) => !counted.some((e) => practises(e, c)));
    const met = counted.length >= k && uncovered.length === 0;
    const exhausted = others.filter((e) => this.exhausted(e));
    const candidates = others.filter((e) => !exhausted.includes(e));
    const covering = candidates.filter((e) => uncovered.some((c) => practises(e, c)));
    const needsReveal = candidates.filter((e) => this.revealToRecover(e));
    const recovering: GateStatus['recovering'] = [];
    for (const e of candidates) {
      const at = this.countsAgainAt(e);
      if (at !== undefined) recovering.push({ exerciseId: e, countsAgainAt: at });
    }
    const passedAt = this.recordedGates.get(id) ?? this.derivation.gatePassedAt.get(id);
    const status: GateStatus = {
      gateId: id,
      certifies: [...gate.certifies],
      passed: passedAt !== undefined,
      recorded: this.recordedGates.has(id),
      awaiting: passedAt !== undefined ? gate.certifies.filter((c) => !this.learned.has(c)) : [],
      met,
      required: k,
      counted,
      uncovered,
      covering,
      notCounted,
      exhausted,
      needsReveal,
      recovering,
    };
    if (passedAt !== undefined) status.passedAt = passedAt;
    const remaining = met
      ? 0
      : minimumCover(
          candidates.map((e) => this.exercise(e)),
          uncovered,
          Math.max(0, k - counted.length),
        );
    if (remaining !== undefined) status.remaining = remaining;
    if (!met && passedAt === undefined) {
      const relevant = uncovered.length > 0 ? covering : candidates;
      const times = relevant.map((e) => this.countsAgainAt(e));
      if (times.length > 0 && times.every((t) => t !== undefined))
        status.countsAgainAt = Math.min(...(times as number[]));
    }
    return status;
  }

  // ---- Spaced reviews ----------------------------------------------------------------

  reviewSession(now: number): ReviewQueue {
    const due = [...this.index.concepts.values()]
      .filter((c) => this.conceptState(c.id, now) === 'due')
      .map((c) => ({ id: c.id, order: c.order, dueAt: cardDue(this.learned.get(c.id)?.card as StoredCard) }))
      .sort((a, b) => a.dueAt - b.dueAt || a.order - b.order);
    const covered = new Set<string>();
    const picked = new Map<string, Map<number, number>>();
    const items: ReviewItem[] = [];
    const unavailable: string[] = [];
    for (const concept of due) {
      if (covered.has(concept.id)) continue;
      const all = (this.index.concepts.get(concept.id) as ConceptEntry).exercises
        .map((id) => this.index.exercises.get(id) as ExerciseEntry)
        .filter((e) => this.lock(e).missing.length === 0);
      const fresh = all.filter((e) => !picked.has(e.id));
      const candidates = fresh.length > 0 ? fresh : all;
      if (candidates.length === 0) {
        unavailable.push(concept.id);
        continue;
      }
      const reviewedAt = (e: ExerciseEntry) => this.histories.get(e.id)?.lastReviewAt ?? -Infinity;
      let best = candidates[0];
      for (const e of candidates) {
        if (reviewedAt(e) < reviewedAt(best) || (reviewedAt(e) === reviewedAt(best) && e.order < best.order)) best = e;
      }
      const h = this.histories.get(best.id) as ExerciseHistory;
      const seen = picked.get(best.id) ?? new Map(h.lastSeen);
      picked.set(best.id, seen);
      const variant = chooseVariant(best.variants, seen, h.spent, h.currentVariant, h.eliminated);
      seen.set(variant, Infinity);
      const concepts = due.filter((c) => !covered.has(c.id) && best.concepts.includes(c.id)).map((c) => c.id);
      for (const c of concepts) covered.add(c);
      items.push({ exerciseId: best.id, variant, concepts, chapter: best.chapter });
    }
    const ordered: ReviewItem[] = [];
    const left = [...items];
    while (left.length > 0) {
      const lastChapter = ordered[ordered.length - 1]?.chapter;
      let i = ordered.length === 0 ? 0 : left.findIndex((it) => it.chapter !== lastChapter);
      if (i < 0) i = 0;
      ordered.push(left.splice(i, 1)[0]);
    }
    return { now, items: ordered, unavailable };
  }

  // ---- Changes -----------------------------------------------------------------------

  with(records: ProgressRecords): Progress {
    const book = this.index.bookId;
    const mine = <T extends { bookId: string }>(list: readonly T[] | undefined): T[] =>
      (list ?? []).filter((r) => r.bookId === book);
    const attempts = mine(records.attempts);
    const shown = mine(records.shown);
    const concepts = new Map<string, ConceptRecord>();
    for (const c of [...this.rows.concepts, ...mine(records.concepts)]) concepts.set(c.conceptId, c);

    const replays = new Map(this.replays);
    const groups = new Map(this.groups);
    const resumable = new Map(this.resumable);
    let latestTs = this.latestTs;
    // Only the exercises that get rows are regrouped and replayed again; an open replay
    // goes on from where it stands instead.
    const changed = new Map<string, { attempts: AttemptRecord[]; shown: ShownRecord[] }>();
    const added = new Map<string, { attempts: AttemptRecord[]; shown: ShownRecord[] }>();
    const groupOf = (exerciseId: string) => {
      if (this.resumable.has(exerciseId)) {
        let more = added.get(exerciseId);
        if (!more) added.set(exerciseId, (more = { attempts: [], shown: [] }));
        return more;
      }
      let group = changed.get(exerciseId);
      if (!group) {
        const old = groups.get(exerciseId);
        if (!old) return undefined;
        group = { attempts: [...old.attempts], shown: [...old.shown] };
        changed.set(exerciseId, group);
        groups.set(exerciseId, group);
        replays.delete(exerciseId);
      }
      return group;
    };
    for (const a of attempts) {
      if (a.ts > latestTs) latestTs = a.ts;
      groupOf(a.exerciseId)?.attempts.push(a);
    }
    for (const r of shown) {
      if (r.ts > latestTs) latestTs = r.ts;
      groupOf(r.exerciseId)?.shown.push(r);
    }
    for (const [id, more] of added) {
      const next = extendHistory(
        this.exercise(id),
        this.resumable.get(id) as ResumableHistory<AttemptRecord>,
        more.shown,
        more.attempts,
        {
          recoveryMs: this.options.recoveryMs,
        },
      );
      if (!next) {
        throw new ProgressError(
          `a row for exercise ${q(id)} is stamped before the latest row of its history, which this model holds ` +
            'only as a replay; load the progress again to place it',
        );
      }
      resumable.set(id, next);
      replays.set(id, next.history);
    }
    return new Progress(
      this.index,
      {
        attempts: attempts.length > 0 ? this.rows.attempts.concat(attempts) : this.rows.attempts,
        shown: shown.length > 0 ? this.rows.shown.concat(shown) : this.rows.shown,
        gates: this.rows.gates.concat(mine(records.gates)),
        concepts: [...concepts.values()],
      },
      this.options,
      { replays, groups, latestTs, resumable },
    );
  }

  private check(
    row: { bookId: string; exerciseId: string; variant: number; ts: number },
    label: string,
  ): ExerciseEntry {
    if (row.bookId !== this.index.bookId) {
      throw new ProgressError(`record for book ${q(row.bookId)} given to progress of ${q(this.index.bookId)}`);
    }
    const entry = this.exercise(row.exerciseId);
    if (!Number.isInteger(row.variant) || row.variant < 0 || row.variant >= entry.variants) {
      throw new ProgressError(
        `variant ${row.variant} of exercise ${q(entry.id)} does not exist; it has variants 0 to ${entry.variants - 1}`,
      );
    }
    if (!Number.isFinite(row.ts) || row.ts < this.latestTs) {
      throw new ProgressError(
        `${label} for exercise ${q(entry.id)} (variant ${row.variant}) is stamped ${row.ts}, ` +
          `before the latest stored row (${this.latestTs}); stamp every row with MonotonicClock so stamps strictly ` +
          'increase (SPEC 13), and do not persist this one',
      );
    }
    return entry;
  }

  applyShown(row: ShownRecord): Progress {
    this.check(row, 'shown row');
    return this.with({ shown: [row] });
  }

  applyAttempt(attempt: AttemptRecord): ProgressChange {
    const entry = this.check(attempt, attempt.revealed ? 'reveal' : 'attempt');
    const { missing, openedBy } = this.lock(entry);
    if (missing.length > 0) {
      throw new ProgressError(
        `exercise ${q(entry.id)} is locked until ${missing.map(q).join(', ')} ` +
          `${missing.length > 1 ? 'are' : 'is'} learned (gate ${openedBy.length > 0 ? openedBy.map(q).join(' or ') : 'none'}); ` +
          'the reader must not submit it',
      );
    }
    let next = this.with({ attempts: [attempt] });
    const ratings: RatingRecord[] = [];
    const rated: ConceptRecord[] = [];
    if (next.history(entry.id).firstReviewSubmissions.includes(attempt)) {
      const rating: RatingName =
        attempt.revealed || attempt.status !== 'pass' ? 'again' : attempt.hintsUsed > 0 ? 'hard' : 'good';
      for (const c of entry.concepts) {
        const learned = this.learned.get(c);
        if (!learned?.card || cardDue(learned.card) > attempt.ts) continue;
        const card = rateCard(learned.card, attempt.ts, rating);
        const state = rating === 'again' ? 'shaky' : rating === 'good' ? 'learned' : learned.state;
        const dueAt = cardDue(card);
        ratings.push({ conceptId: c, rating, state, dueAt });
        rated.push({ bookId: this.index.bookId, conceptId: c, state, card, dueAt });
      }
      if (rated.length > 0) next = next.with({ concepts: rated });
    }
    const pending = next.pending();
    return {
      gates: pending.gates,
      concepts: [...rated, ...pending.concepts],
      ratings,
      progress: pending.gates.length + pending.concepts.length > 0 ? next.with(pending) : next,
    };
  }

  /** The rows to write so that the store agrees with what the rows imply. */
  pending(): { gates: GateRecord[]; concepts: ConceptRecord[] } {
    const gates: GateRecord[] = [];
    for (const gate of this.index.gates.values()) {
      const at = this.derivation.gatePassedAt.get(gate.id);
      if (at !== undefined && !this.recordedGates.has(gate.id))
        gates.push({ bookId: this.index.bookId, gateId: gate.id, passedAt: at });
    }
    const concepts: ConceptRecord[] = this.rewrites.map((r) => ({ ...r }));
    for (const [conceptId, entry] of this.learned) {
      if (!entry.card || (entry.stored && !entry.repair)) continue;
      concepts.push({
        bookId: this.index.bookId,
        conceptId,
        state: entry.state,
        card: entry.card,
        dueAt: cardDue(entry.card),
      });
    }
    return { gates, concepts };
  }

  issues(): { conceptId: string; kind: Repair | 'not-learned' }[] {
    const out: { conceptId: string; kind: Repair | 'not-learned' }[] = [];
    for (const concept of this.index.concepts.values()) {
      const repair = this.learned.get(concept.id)?.repair;
      if (repair) out.push({ conceptId: concept.id, kind: repair });
      else if (this.notLearnedIssues.has(concept.id)) out.push({ conceptId: concept.id, kind: 'not-learned' });
    }
    return out;
  }

  reconcile(): ProgressChange & { issues: { conceptId: string; kind: Repair | 'not-learned' }[] } {
    const pending = this.pending();
    return {
      ...pending,
      ratings: [],
      issues: this.issues(),
      progress: pending.gates.length + pending.concepts.length > 0 ? this.with(pending) : this,
    };
  }
}

// ---- Shelf summary -----------------------------------------------------------------

/** The records a book's progress summary reads, predictions included. */
export interface SummaryRecords extends ProgressRecords {
  predictions?: readonly PredictionRecord[];
}

/** A book's progress at a glance: checkpoints passed, concepts shown, reviews due and whether it was started. */
export interface ProgressSummary {
  gates: { id: string; chapter: string; passed: boolean }[];
  concepts: { shown: number; total: number };
  dueItems: number;
  started: boolean;
}

/** Adds up a book's progress from its records at a time. */
export function progressSummary(book: BookContent, records: SummaryRecords, now: number): ProgressSummary {
  const index = buildProgressIndex(book);
  const { progress } = new Progress(index, records).reconcile();
  const mine = (list: readonly { bookId: string }[] | undefined) => (list ?? []).some((r) => r.bookId === book.bookId);
  const started = mine(records.attempts) || mine(records.shown) || mine(records.predictions) || mine(records.gates);
  return summaryOfProgress(index, progress, started, now);
}

/** The summary of a reconciled progress model at a time; `started` says whether the book has any row of the learner's. */
export function summaryOfProgress(
  index: ProgressIndex,
  progress: Progress,
  started: boolean,
  now: number,
): ProgressSummary {
  return {
    gates: [...index.gates.values()].map((g) => ({
      id: g.id,
      chapter: g.chapter,
      passed: progress.gateStatus(g.id).passed,
    })),
    concepts: {
      shown: [...index.concepts.keys()].filter((c) => progress.isLearned(c)).length,
      total: index.concepts.size,
    },
    dueItems: progress.reviewSession(now).items.length,
    started,
  };
}

interface SummaryStore {
  listAttemptTimeline(bookId: string, whole: readonly string[]): Promise<AttemptRecord[]>;
  listShown(bookId: string): Promise<ShownRecord[]>;
  listPredictions(bookId: string): Promise<PredictionRecord[]>;
  listConcepts(bookId: string): Promise<ConceptRecord[]>;
  listGates(bookId: string): Promise<GateRecord[]>;
}

/** Reads a book's records from the store and adds up its progress, reading only what the summary needs. */
export async function loadProgressSummary(
  store: SummaryStore,
  book: BookContent,
  now: number,
): Promise<ProgressSummary> {
  // Lean reads, as for the reader's own model: only all-choice exercises need their attempts whole.
  const whole = [...buildProgressIndex(book).exercises.values()].filter((e) => e.allChoice).map((e) => e.id);
  const [attempts, shown, predictions, concepts, gates] = await Promise.all([
    store.listAttemptTimeline(book.bookId, whole),
    store.listShown(book.bookId),
    store.listPredictions(book.bookId),
    store.listConcepts(book.bookId),
    store.listGates(book.bookId),
  ]);
  return progressSummary(book, { attempts, shown, predictions, concepts, gates }, now);
}

/** The progress summary of one book, read from the store. */
export const loadRecords = loadProgressSummary;
