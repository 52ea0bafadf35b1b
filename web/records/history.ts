import { compareCodePoints } from './canonical';
import type { AttemptRecord, ShownRecord } from './types';

/** What the replay needs of one exercise of the progress index. */
export interface ChoicePart {
  id: string;
  options: string[];
  multiple: boolean;
}

/** What replaying an exercise's history needs to know of it: its variants and its choice parts. */
export interface ExerciseShape {
  id: string;
  variants: number;
  allChoice: boolean;
  choiceParts: ChoicePart[];
}

/** How replaying a history treats spent variants. */
export interface HistoryOptions {
  /** Time after which a spent variant counts again once all are spent; Infinity turns this off. */
  recoveryMs?: number;
}

/** How long after all variants are spent one of them counts again: a day. */
export const DEFAULT_RECOVERY_MS = 86_400_000;

/** Why a pass does not count: the answer was revealed, a choice was submitted before, the variant was eliminated or the exercise locked. */
export type PassReason = 'revealed' | 'not-first-choice-submission' | 'eliminated' | 'locked';

/** One passing attempt, whether it counts towards checkpoints and, if not, why. */
export interface Pass {
  ts: number;
  variant: number;
  review: boolean;
  counts: boolean;
  reason?: PassReason;
}

type TimelineShown = Pick<ShownRecord, 'variant' | 'ts'>;
type TimelineAttempt = Pick<
  AttemptRecord,
  'variant' | 'ts' | 'status' | 'parts' | 'hintsUsed' | 'revealed' | 'review'
> & { submission?: unknown };

/** One row of an exercise's history in time order: shown to the learner, or an attempt. */
export type TimelineEntry<S = TimelineShown, A = TimelineAttempt> =
  { kind: 'shown'; row: S } | { kind: 'attempt'; row: A };

/** What an exercise's history adds up to: the variant on offer, misses, spent and eliminated variants, and the passes. */
export interface ExerciseHistory<A = TimelineAttempt> {
  exerciseId: string;
  currentVariant: number;
  failsOnCurrent: number;
  submissionsOnCurrent: number;
  lastSeen: Map<number, number>;
  lastRevealed: Map<number, number>;
  choiceSubmitted: Set<number>;
  spent: Set<number>;
  spentAt: Map<number, number>;
  eliminated: Set<number>;
  passedVariants: Set<number>;
  passes: Pass[];
  firstReviewSubmissions: A[];
  attempts: number;
  countedPass?: Pass;
  lastReviewAt?: number;
  eliminatedAt?: number;
}

/** Rows in stamp order, equal stamps keeping their order; rows read back from the store are usually in order already. */
function stableByTs<T extends { ts: number }>(rows: readonly T[]): readonly T[] {
  let sorted = true;
  for (let i = 1; i < rows.length && sorted; i++) sorted = rows[i - 1].ts <= rows[i].ts;
  if (sorted) return rows;
  return rows
    .map((row, i) => ({ row, i }))
    .sort((a, b) => a.row.ts - b.row.ts || a.i - b.i)
    .map((x) => x.row);
}

/**
 * One exercise's rows in replay order. At equal stamps a showing of the
 * variant being answered comes just before the answer; other showings come after.
 */
export function mergeTimeline<S extends { variant: number; ts: number }, A extends { variant: number; ts: number }>(
  shownRows: readonly S[],
  attempts: readonly A[],
): TimelineEntry<S, A>[] {
  const shown = stableByTs(shownRows);
  const tries = stableByTs(attempts);
  const out: TimelineEntry<S, A>[] = [];
  let i = 0;
  let j = 0;
  while (i < shown.length || j < tries.length) {
    const ts = Math.min(i < shown.length ? shown[i].ts : Infinity, j < tries.length ? tries[j].ts : Infinity);
    const collected: (S | undefined)[] = [];
    while (i < shown.length && shown[i].ts === ts) collected.push(shown[i++]);
    while (j < tries.length && tries[j].ts === ts) {
      const attempt = tries[j++];
      collected.forEach((row, k) => {
        if (row && row.variant === attempt.variant) {
          out.push({ kind: 'shown', row });
          collected[k] = undefined;
        }
      });
      out.push({ kind: 'attempt', row: attempt });
    }
    for (const row of collected) if (row) out.push({ kind: 'shown', row });
  }
  return out;
}

/** Which variants are in a set, given as the set or as a test. */
export type VariantTest = ReadonlySet<number> | ((variant: number) => boolean);

function has(test: VariantTest | undefined, variant: number): boolean {
  if (!test) return false;
  return typeof test === 'function' ? test(variant) : test.has(variant);
}

/**
 * The next variant to show: a never-seen one first; otherwise the least
 * recently seen among the unspent (or else the not eliminated, or else all),
 * lower variants winning ties.
 */
export function chooseVariant(
  variants: number,
  lastSeen: ReadonlyMap<number, number>,
  spent: VariantTest,
  current?: number,
  eliminated?: VariantTest,
): number {
  let candidates: number[] = [];
  for (let v = 0; v < variants; v++) {
    if (variants >= 2 && current !== undefined && v === current) continue;
    candidates.push(v);
  }
  const unseen = candidates.find((v) => !lastSeen.has(v));
  if (unseen !== undefined) return unseen;
  const unspent = candidates.filter((v) => !has(spent, v));
  if (unspent.length > 0) candidates = unspent;
  else {
    const kept = candidates.filter((v) => !has(eliminated, v));
    if (kept.length > 0) candidates = kept;
  }
  let best = candidates[0];
  for (const v of candidates) {
    if ((lastSeen.get(v) as number) < (lastSeen.get(best) as number)) best = v;
  }
  return best;
}

// ---- Choice elimination ------------------------------------------------------------

function readChoiceAnswer(value: unknown): string[] | undefined {
  if (typeof value === 'string') return [value.trim()];
  if (Array.isArray(value)) return value.every((x) => typeof x === 'string') ? (value as string[]) : undefined;
  if (value && typeof value === 'object') {
    const choices = (value as { choices?: unknown }).choices;
    if (Array.isArray(choices) && choices.every((x) => typeof x === 'string')) return choices as string[];
  }
  return undefined;
}

/** The answers already tried on each choice part, pooled over all variants. */
export class TriedAnswers {
  constructor(
    private readonly parts: readonly ChoicePart[],
    readonly wrong = new Map<string, Set<string>>(parts.map((p) => [p.id, new Set<string>()])),
    readonly unidentified = new Map<string, number>(parts.map((p) => [p.id, 0])),
  ) {}

  /** An independent copy, for a replay that goes on from here. */
  clone(): TriedAnswers {
    return new TriedAnswers(
      this.parts,
      new Map([...this.wrong].map(([id, set]) => [id, new Set(set)])),
      new Map(this.unidentified),
    );
  }

  record(attempt: TimelineAttempt): void {
    const submission = attempt.submission;
    const fromSubmission =
      submission && typeof submission === 'object' && !Array.isArray(submission)
        ? (submission as Record<string, unknown>)
        : undefined;
    for (const part of this.parts) {
      const verdict = (attempt.parts ?? []).find((p) => p && p.part === part.id) as Record<string, unknown> | undefined;
      if (verdict && (verdict.status === 'pass' || verdict.status === 'grader-error')) continue;
      let answer = verdict && verdict.observed !== undefined ? readChoiceAnswer(verdict.observed) : undefined;
      if (answer === undefined && fromSubmission && part.id in fromSubmission)
        answer = readChoiceAnswer(fromSubmission[part.id]);
      if (answer === undefined) {
        if (verdict && verdict.observed === undefined && verdict.code === 'syntax') continue;
        this.unidentified.set(part.id, (this.unidentified.get(part.id) as number) + 1);
        continue;
      }
      const ids = [...new Set(answer)].sort(compareCodePoints);
      if (ids.length === 0 || ids.some((id) => id === '' || !part.options.includes(id))) continue;
      if (!part.multiple && ids.length > 1) continue;
      (this.wrong.get(part.id) as Set<string>).add(JSON.stringify(ids));
    }
  }

  /** The fewest untried answers on any part with at least two options, or nothing without such a part. */
  tightest(): number | undefined {
    let least: number | undefined;
    for (const part of this.parts) {
      const n = part.options.length;
      if (n < 2) continue;
      const possible = part.multiple ? 2 ** n - 1 : n;
      const untried =
        possible - ((this.wrong.get(part.id) as Set<string>).size + (this.unidentified.get(part.id) as number));
      if (least === undefined || untried < least) least = untried;
    }
    return least;
  }
}

// ---- Replay ------------------------------------------------------------------------

/** Where a replay stands between two rows: the history so far and what the next rows need of the earlier ones. */
export interface ReplayState<A = TimelineAttempt> {
  readonly h: ExerciseHistory<A>;
  readonly counters: Map<number, { fails: number; submissions: number }>;
  readonly tried: TriedAnswers;
  fresh: boolean;
}

function emptyHistory<A>(exerciseId: string): ExerciseHistory<A> {
  return {
    exerciseId,
    currentVariant: 0,
    failsOnCurrent: 0,
    submissionsOnCurrent: 0,
    lastSeen: new Map(),
    lastRevealed: new Map(),
    choiceSubmitted: new Set(),
    spent: new Set(),
    spentAt: new Map(),
    eliminated: new Set(),
    passedVariants: new Set(),
    passes: [],
    firstReviewSubmissions: [],
    attempts: 0,
  };
}

/** A history whose containers belong to it alone (the rows and passes in them are shared, being never changed). */
function copyHistory<A>(h: ExerciseHistory<A>): ExerciseHistory<A> {
  return {
    ...h,
    lastSeen: new Map(h.lastSeen),
    lastRevealed: new Map(h.lastRevealed),
    choiceSubmitted: new Set(h.choiceSubmitted),
    spent: new Set(h.spent),
    spentAt: new Map(h.spentAt),
    eliminated: new Set(h.eliminated),
    passedVariants: new Set(h.passedVariants),
    passes: [...h.passes],
    firstReviewSubmissions: [...h.firstReviewSubmissions],
  };
}

/** The state of a replay before its first row. */
export function startReplay<A>(exercise: ExerciseShape): ReplayState<A> {
  return {
    h: emptyHistory<A>(exercise.id),
    counters: new Map(),
    tried: new TriedAnswers(exercise.allChoice ? exercise.choiceParts : []),
    fresh: true,
  };
}

/** An independent copy of a replay's state. */
export function copyReplay<A>(state: ReplayState<A>): ReplayState<A> {
  return {
    h: copyHistory(state.h),
    counters: new Map([...state.counters].map(([v, c]) => [v, { ...c }])),
    tried: state.tried.clone(),
    fresh: state.fresh,
  };
}

/** Replays rows already in replay order (see `mergeTimeline`) into a state, changing it. */
export function replayRows<A extends TimelineAttempt>(
  exercise: ExerciseShape,
  state: ReplayState<A>,
  entries: Iterable<TimelineEntry<TimelineShown, A>>,
  recoveryMs: number,
): void {
  const { h, counters, tried } = state;
  const variants = Math.max(1, exercise.variants);
  const counter = (v: number) => {
    let c = counters.get(v);
    if (!c) counters.set(v, (c = { fails: 0, submissions: 0 }));
    return c;
  };
  const isEliminated = (v: number): boolean =>
    h.eliminatedAt !== undefined && !((h.lastRevealed.get(v) ?? -Infinity) >= h.eliminatedAt);
  const makeCurrent = (v: number, reset: boolean) => {
    h.currentVariant = v;
    if (reset) counters.set(v, { fails: 0, submissions: 0 });
  };
  const moveOn = () => {
    const v = chooseVariant(variants, h.lastSeen, h.spent, h.currentVariant, isEliminated);
    if (v !== h.currentVariant) makeCurrent(v, true);
  };
  const spend = (v: number, ts: number) => {
    h.spent.add(v);
    h.spentAt.set(v, ts);
  };

  for (const entry of entries) {
    const { row } = entry;
    const v = row.variant;
    if (!Number.isInteger(v) || v < 0 || v >= variants) continue;
    h.lastSeen.set(v, Math.max(h.lastSeen.get(v) ?? -Infinity, row.ts));

    if (entry.kind === 'shown') {
      if (v === h.currentVariant) {
        if (variants === 1) state.fresh = true;
      } else {
        makeCurrent(v, true);
        state.fresh = true;
      }
      continue;
    }

    const attempt = entry.row as A;
    if (v !== h.currentVariant) makeCurrent(v, false);
    h.attempts++;
    if (attempt.review) h.lastReviewAt = attempt.ts;
    if (attempt.review && attempt.status !== 'grader-error' && state.fresh) {
      h.firstReviewSubmissions.push(attempt);
      state.fresh = false;
    }

    if (attempt.revealed) {
      const targets = exercise.allChoice ? [...Array(variants).keys()] : [v];
      for (const x of targets) {
        h.lastRevealed.set(x, attempt.ts);
        spend(x, attempt.ts);
      }
      moveOn();
      continue;
    }
    if (attempt.status === 'grader-error') continue;

    counter(v).submissions++;
    const wasSpent = h.spent.has(v);
    const recovers = wasSpent && h.spent.size >= variants && attempt.ts - (h.spentAt.get(v) ?? Infinity) >= recoveryMs;
    const firstChoice = !h.choiceSubmitted.has(v);
    if (exercise.allChoice) {
      h.choiceSubmitted.add(v);
      h.spent.add(v);
    }
    if ((exercise.allChoice && (!wasSpent || attempt.status !== 'pass')) || recovers) h.spentAt.set(v, attempt.ts);

    if (attempt.status === 'pass') {
      h.passedVariants.add(v);
      let reason: PassReason | undefined;
      if (!recovers && h.lastRevealed.has(v)) reason = 'revealed';
      else if (!recovers && exercise.allChoice && !firstChoice) reason = 'not-first-choice-submission';
      else if (exercise.allChoice && isEliminated(v)) reason = 'eliminated';
      h.passes.push(
        reason
          ? { ts: attempt.ts, variant: v, review: attempt.review, counts: false, reason }
          : { ts: attempt.ts, variant: v, review: attempt.review, counts: true },
      );
      continue;
    }

    counter(v).fails++;
    if (exercise.allChoice) {
      tried.record(attempt);
      const least = tried.tightest();
      if (h.eliminatedAt === undefined && least !== undefined && least < 2) {
        h.eliminatedAt = attempt.ts;
        for (let x = 0; x < variants; x++) if (!h.spent.has(x)) spend(x, attempt.ts);
      }
      moveOn();
    }
  }
}

/**
 * The history a replay's state adds up to; the state is left as it was unless `consume`
 * says it will not be used again, which saves a copy.
 */
export function finishReplay<A>(exercise: ExerciseShape, state: ReplayState<A>, consume = false): ExerciseHistory<A> {
  const h = consume ? state.h : copyHistory(state.h);
  const variants = Math.max(1, exercise.variants);
  const current = state.counters.get(h.currentVariant) ?? { fails: 0, submissions: 0 };
  h.failsOnCurrent = current.fails;
  h.submissionsOnCurrent = current.submissions;
  h.countedPass = h.passes.find((p) => p.counts);
  for (let x = 0; x < variants; x++) {
    if (h.eliminatedAt !== undefined && !((h.lastRevealed.get(x) ?? -Infinity) >= h.eliminatedAt)) h.eliminated.add(x);
  }
  return h;
}

/** Replays one exercise's shown rows and attempts into its history. */
export function exerciseHistory<A extends TimelineAttempt>(
  exercise: ExerciseShape,
  shownRows: readonly TimelineShown[],
  attempts: readonly A[],
  options: HistoryOptions = {},
): ExerciseHistory<A> {
  const state = startReplay<A>(exercise);
  replayRows(exercise, state, mergeTimeline(shownRows, attempts), options.recoveryMs ?? DEFAULT_RECOVERY_MS);
  return finishReplay(exercise, state, true);
}

/**
 * A replay that can take later rows without the earlier ones: the state after every
 * row stamped before the last stamp, the rows at that stamp (a later row with the
 * same stamp can still come before them) and the history as it stands.
 */
export interface ResumableHistory<A = TimelineAttempt> {
  readonly base: ReplayState<A>;
  readonly tailTs: number;
  readonly tailShown: readonly TimelineShown[];
  readonly tailAttempts: readonly A[];
  readonly history: ExerciseHistory<A>;
}

/** Replays rows from a state (left as it was), keeping what the next rows will need. */
function resumeFrom<A extends TimelineAttempt>(
  exercise: ExerciseShape,
  from: ReplayState<A>,
  shownRows: readonly TimelineShown[],
  attempts: readonly A[],
  recoveryMs: number,
): ResumableHistory<A> {
  const merged = mergeTimeline(shownRows, attempts);
  const tailTs = merged.length > 0 ? merged[merged.length - 1].row.ts : -Infinity;
  let split = merged.length;
  while (split > 0 && merged[split - 1].row.ts === tailTs) split--;
  const base = copyReplay(from);
  replayRows(exercise, base, merged.slice(0, split), recoveryMs);
  const top = copyReplay(base);
  replayRows(exercise, top, merged.slice(split), recoveryMs);
  return {
    base,
    tailTs,
    tailShown: shownRows.filter((r) => r.ts === tailTs),
    tailAttempts: attempts.filter((r) => r.ts === tailTs),
    history: finishReplay(exercise, top, true),
  };
}

/** Replays one exercise's rows as `exerciseHistory` does, keeping the replay open for later rows. */
export function resumableHistory<A extends TimelineAttempt>(
  exercise: ExerciseShape,
  shownRows: readonly TimelineShown[],
  attempts: readonly A[],
  options: HistoryOptions = {},
): ResumableHistory<A> {
  return resumeFrom(exercise, startReplay<A>(exercise), shownRows, attempts, options.recoveryMs ?? DEFAULT_RECOVERY_MS);
}

/**
 * The replay with later rows added, equal to replaying every row from the start; nothing
 * when a new row is stamped before the replay's last stamp, which only the whole rows can place.
 */
export function extendHistory<A extends TimelineAttempt>(
  exercise: ExerciseShape,
  from: ResumableHistory<A>,
  shownRows: readonly TimelineShown[],
  attempts: readonly A[],
  options: HistoryOptions = {},
): ResumableHistory<A> | undefined {
  if (shownRows.length + attempts.length === 0) return from;
  if (shownRows.some((r) => !(r.ts >= from.tailTs)) || attempts.some((r) => !(r.ts >= from.tailTs))) return undefined;
  return resumeFrom(
    exercise,
    from.base,
    [...from.tailShown, ...shownRows],
    [...from.tailAttempts, ...attempts],
    options.recoveryMs ?? DEFAULT_RECOVERY_MS,
  );
}

/** The tried-answers record of a choice exercise's replay, rebuilt from saved sets and counts. */
export function restoredTried(
  exercise: ExerciseShape,
  wrong: ReadonlyMap<string, Set<string>>,
  unidentified: ReadonlyMap<string, number>,
): TriedAnswers {
  return new TriedAnswers(exercise.allChoice ? exercise.choiceParts : [], new Map(wrong), new Map(unidentified));
}
