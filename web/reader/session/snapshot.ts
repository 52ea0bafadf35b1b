// The snapshot: everything the pages show about the learner's progress in one
// book, built from the session's state in one pass and deep-frozen.
import type { Words } from '../../i18n/words';
import type { Progress } from '../../records/progress';
import type { AttemptRecord } from '../../records/types';
import type { PreparedVariant } from '../answers/exercise';
import { hintsOf, proseOf, solutionOf } from '../answers/exercise';
import type { Checker } from '../answers/checker';
import type { ContentNode } from '../package/content';
import type { BookBlocks } from './blocks';
import type { VariantValues } from './computed-values';
import { gateExplanation } from './gate-explanation';
import { learnerVerdict } from './learner-verdict';
import { partSnapshot } from './part-snapshot';
import type { SessionRecords } from './session-records';
import type {
  CheckSnapshot,
  CodeSnapshot,
  ComputedValues,
  ConceptSnapshot,
  ExerciseSnapshot,
  ExploreSnapshot,
  GateSnapshot,
  LearnerVerdict,
  NamedConcept,
  OpeningIssue,
  ShownHint,
  Snapshot,
} from './types';
import type { PartVerdict } from '../answers/verdict';

/** A self-check's state in memory. */
export interface CheckState {
  verdict?: PartVerdict;
  input?: unknown;
  passed: boolean;
  revealed: boolean;
  hints: number;
}

/** What building a snapshot reads of the session. */
export interface SnapshotSource {
  readonly bookId: string;
  readonly now: number;
  readonly clockAheadMs: number;
  readonly words: Words;
  readonly showBookErrors: boolean;
  readonly progress: Progress;
  readonly blocks: BookBlocks;
  readonly records: SessionRecords;
  readonly issues: readonly OpeningIssue[];
  /** The exercise's kind: answered by parts or by code. */
  kindOf(exerciseId: string): 'declarative' | 'code';
  prepared(exerciseId: string, variant: number): PreparedVariant;
  values(exerciseId: string, variant: number): VariantValues;
  hintFloor(exerciseId: string): number | undefined;
  checkPart(checkId: string): Checker;
  checkState(checkId: string): CheckState | undefined;
  /** The text of a self-check's expected answer. */
  checkExpected(checkId: string): string | undefined;
  code(exerciseId: string, status: ExerciseFacts): CodeSnapshot | undefined;
  explore(exploreId: string): ExploreSnapshot;
}

/** What the code snapshot reads of an exercise's state. */
export interface ExerciseFacts {
  readonly variant: number;
  readonly solutionVisible: boolean;
  readonly pendingReveal?: Pick<AttemptRecord, 'variant'>;
  readonly latest?: AttemptRecord;
  readonly verdictOf: (verdict: PartVerdict | undefined, answerType?: string) => LearnerVerdict | undefined;
}

/** A clock this far behind the latest stored progress is worth a warning. */
export const CLOCK_AHEAD_WARNING_MS = 300_000;

/** Freezes a value and everything it holds. */
export function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const v of Object.values(value)) deepFreeze(v);
  }
  return value;
}

const stringList = (x: unknown): string[] =>
  Array.isArray(x)
    ? x.filter((s): s is string => typeof s === 'string')
    : typeof x === 'string'
      ? x.split(/[\s,]+/u).filter(Boolean)
      : [];

/** The mistake codes the hints of a block answer. */
export function hintCodes(node: ContentNode): Set<string> {
  return new Set(hintsOf(node).flatMap((h) => (typeof h.mistake === 'string' ? [h.mistake] : [])));
}

/** The hints of a block that can be asked for, with their positions among all its hints. */
export function requestableHints(node: ContentNode): number[] {
  return hintsOf(node).flatMap((h, i) => (typeof h.mistake === 'string' ? [] : [i]));
}

function title(progress: Progress, id: string): string {
  return progress.index.concepts.get(id)?.title ?? id;
}

function named(progress: Progress, ids: readonly string[]): NamedConcept[] {
  return ids.map((id) => ({ id, title: title(progress, id) }));
}

/** A verdict loaded from the store that said the book was broken is not shown again. */
function shownAttempt(records: SessionRecords, attempt: AttemptRecord | undefined): AttemptRecord | undefined {
  if (!attempt) return undefined;
  return attempt.status === 'grader-error' && !records.recordedHere(attempt) ? undefined : attempt;
}

function exerciseSnapshot(source: SnapshotSource, id: string, gated: ReadonlySet<string>): ExerciseSnapshot {
  const { progress, records, words } = source;
  const node = source.blocks.exercises.get(id) as ContentNode;
  const entry = progress.index.exercises.get(id);
  const status = progress.exerciseStatus(id);
  const variant = status.currentVariant;
  const prepared = source.prepared(id, variant);
  const codes = hintCodes(node);
  const floor = source.hintFloor(id);
  const latest = records.answered(id, variant);
  const shown = shownAttempt(records, latest);

  const verdictOf = (verdict: PartVerdict | undefined, answerType?: string, multiple?: boolean) =>
    verdict === undefined || shown === undefined
      ? undefined
      : learnerVerdict(verdict, {
          words,
          answerType,
          multiple,
          hintCodes: codes,
          showBookErrors: source.showBookErrors,
        });

  // Hints on screen: those asked for on this variant, and those a diagnosed mistake of the latest attempt brought.
  const requestable = requestableHints(node);
  const asked = Math.min(records.requestedSince(id, variant, floor), requestable.length);
  const onScreen = new Map<number, ShownHint>();
  for (const index of requestable.slice(0, asked)) onScreen.set(index, { index, reason: 'request' });
  if (latest) {
    for (const h of records.mistakesSince(id, variant, latest.ts)) {
      if (!onScreen.has(h.hint)) onScreen.set(h.hint, { index: h.hint, mistake: h.mistake ?? '', reason: 'mistake' });
    }
  }
  const hints = [...onScreen.values()].sort((a, b) => a.index - b.index);

  const solutionVisible = status.currentVariantPassed;
  const hintNodes = hintsOf(node);
  const solution = solutionOf(node);
  const visible = [...proseOf(node), ...hints.map((h) => hintNodes[h.index]).filter(Boolean)];
  if (solutionVisible && solution) visible.push(solution);
  const values: ComputedValues = source.values(id, variant).of(visible);

  const submitted = shown?.submission;
  const byPart = (partId: string): unknown =>
    typeof submitted === 'object' && submitted !== null ? (submitted as Record<string, unknown>)[partId] : undefined;
  const parts =
    source.kindOf(id) === 'declarative'
      ? prepared.parts.map((checker) => {
          const verdict = shown?.parts.find((p) => p.part === checker.id);
          const multiple = checker.spec.options.multiple?.trim() === 'true';
          return partSnapshot(
            checker,
            verdictOf(verdict as PartVerdict | undefined, checker.answerType, multiple),
            byPart(checker.id),
          );
        })
      : [];

  const pendingReveal = records.pendingReveal(id);
  const out: { -readonly [K in keyof ExerciseSnapshot]: ExerciseSnapshot[K] } = {
    id,
    chapter: source.blocks.chapterOf.get(id) ?? '',
    kind: source.kindOf(id),
    concepts: [...(entry?.concepts ?? stringList(node.concepts))],
    variants: entry?.variants ?? 1,
    variant,
    locked: status.locked,
    gated: gated.has(id),
    presented: records.lastShownVariant(id) === variant,
    values,
    parts,
    hints,
    hintsAvailable: requestable.length - asked,
    hintsUsed: records.hintsUsed(id, variant, undefined),
    solutionVisible,
    canRetry: solutionVisible && !status.passedForGate && !status.locked,
    passed: status.passed,
    passedForGate: status.passedForGate,
    spent: status.spent,
    unspentVariants: status.unspentVariants,
    revealSpendsLast: status.revealSpendsLast,
    failsOnVariant: status.failsOnVariant,
  };
  if (status.locked && status.openedBy.length > 0) {
    out.lock = { gateId: status.openedBy[0], missing: named(progress, status.missing) };
  }
  if (shown) {
    out.lastStatus = shown.status;
    if (shown.durationMs !== undefined) out.lastResponseMs = shown.durationMs;
  }
  if (typeof node.enumerator === 'string' || typeof node.enumerator === 'number') out.number = String(node.enumerator);
  if (status.notCountedReason !== undefined) out.notCountedReason = status.notCountedReason;
  if (status.spentReason !== undefined) out.spentReason = status.spentReason;
  if (status.countsAgainAt !== undefined) out.countsAgainAt = status.countsAgainAt;
  if (status.freshVariantOffered && status.offeredVariant !== undefined && status.offerReason !== undefined) {
    out.offer = {
      variant: status.offeredVariant,
      reason: status.offerReason,
      ...(status.offeredCountsAgainAt !== undefined ? { countsAgainAt: status.offeredCountsAgainAt } : {}),
    };
  }
  if (pendingReveal) {
    const shownValues = source.values(id, pendingReveal.variant);
    out.revealed = {
      variant: pendingReveal.variant,
      values: shownValues.of(solution ? [...proseOf(node), solution] : proseOf(node)),
    };
  }
  const code = source.code(id, {
    variant,
    solutionVisible,
    pendingReveal,
    latest: shown,
    verdictOf: (v, t) => verdictOf(v, t),
  });
  if (code) out.code = code;
  return out;
}

function gateSnapshots(source: SnapshotSource): Record<string, GateSnapshot> {
  const { progress, records, words, now } = source;
  const out: Record<string, GateSnapshot> = {};
  for (const gate of progress.index.gates.values()) {
    const status = progress.gateStatus(gate.id);
    const missed = status.passed
      ? []
      : status.uncovered.filter((c) =>
          gate.requires.exercises.some(
            (e) => (progress.index.exercises.get(e)?.concepts.includes(c) ?? false) && records.missed(e),
          ),
        );
    const snapshot: { -readonly [K in keyof GateSnapshot]: GateSnapshot[K] } = {
      id: gate.id,
      chapter: gate.chapter,
      passed: status.passed,
      certifies: status.certifies.map((c) => ({
        id: c,
        title: title(progress, c),
        state: progress.index.concepts.has(c) ? progress.conceptState(c, now) : 'locked',
      })),
      required: status.required,
      counted: [...status.counted],
      uncovered: named(progress, status.uncovered),
      missed: named(progress, missed),
      covering: [...status.covering],
      notCounted: status.notCounted.map((n) => ({ exerciseId: n.exerciseId, reason: n.reason })),
      needsReveal: [...status.needsReveal],
      explanation: gateExplanation(status, {
        words,
        now,
        title: (c) => title(progress, c),
        learned: (c) => progress.index.concepts.has(c) && progress.isLearned(c),
        hasUnspent: (e) => progress.index.exercises.has(e) && progress.exerciseStatus(e).unspentVariants > 0,
      }),
    };
    if (status.passedAt !== undefined) snapshot.passedAt = status.passedAt;
    if (status.remaining !== undefined) snapshot.remaining = status.remaining;
    if (status.countsAgainAt !== undefined) snapshot.countsAgainAt = status.countsAgainAt;
    out[gate.id] = snapshot;
  }
  return out;
}

function conceptSnapshots(source: SnapshotSource): Record<string, ConceptSnapshot> {
  const { progress, now } = source;
  const out: Record<string, ConceptSnapshot> = {};
  for (const concept of progress.index.concepts.values()) {
    const status = progress.conceptStatus(concept.id, now);
    out[concept.id] = {
      id: concept.id,
      title: concept.title,
      state: status.state,
      missing: [...status.missing],
      ...(status.dueAt !== undefined ? { dueAt: status.dueAt } : {}),
    };
  }
  return out;
}

function checkSnapshot(source: SnapshotSource, id: string, node: ContentNode): CheckSnapshot {
  const checker = source.checkPart(id);
  const state = source.checkState(id) ?? { passed: false, revealed: false, hints: 0 };
  const codes = hintCodes(node);
  const verdict = state.verdict
    ? learnerVerdict(state.verdict, {
        words: source.words,
        answerType: checker.answerType,
        multiple: checker.spec.options.multiple?.trim() === 'true',
        hintCodes: codes,
        showBookErrors: source.showBookErrors,
      })
    : undefined;
  const requestable = requestableHints(node);
  const asked = Math.min(state.hints, requestable.length);
  const hints: ShownHint[] = requestable.slice(0, asked).map((index) => ({ index, reason: 'request' as const }));
  const failed = state.verdict && state.verdict.status !== 'pass' ? state.verdict.code : undefined;
  if (failed !== undefined) {
    const index = hintsOf(node).findIndex((h) => h.mistake === failed);
    if (index >= 0) hints.push({ index, mistake: failed, reason: 'mistake' });
  }
  hints.sort((a, b) => a.index - b.index);
  const expected = state.passed || state.revealed ? source.checkExpected(id) : undefined;
  return {
    id,
    part: partSnapshot(checker, verdict, state.input),
    passed: state.passed,
    revealed: state.revealed,
    ...(expected !== undefined ? { expected } : {}),
    hints,
    hintsAvailable: requestable.length - asked,
  };
}

/** For each exercise whether some gate requires it. */
export function gatedExercises(progress: Progress): Set<string> {
  const out = new Set<string>();
  for (const gate of progress.index.gates.values()) for (const e of gate.requires.exercises) out.add(e);
  return out;
}

/** Builds the whole snapshot, deep-frozen. */
export function buildSnapshot(source: SnapshotSource, version: number, gated: ReadonlySet<string>): Snapshot {
  const exercises: Record<string, ExerciseSnapshot> = {};
  for (const id of source.blocks.exercises.keys()) {
    if (source.progress.index.exercises.has(id)) exercises[id] = exerciseSnapshot(source, id, gated);
  }
  const explores: Record<string, ExploreSnapshot> = {};
  for (const id of source.blocks.explores.keys()) explores[id] = source.explore(id);
  const checks: Record<string, CheckSnapshot> = {};
  for (const [id, node] of source.blocks.checks) checks[id] = checkSnapshot(source, id, node);
  return deepFreeze({
    version,
    bookId: source.bookId,
    now: source.now,
    clockAheadMs: source.clockAheadMs,
    clockAheadWarning: source.clockAheadMs > CLOCK_AHEAD_WARNING_MS,
    exercises,
    explores,
    checks,
    gates: gateSnapshots(source),
    concepts: conceptSnapshots(source),
    issues: source.issues.map((i) => ({ ...i })),
  });
}
