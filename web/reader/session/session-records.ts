// The book's records as the session keeps them in memory: every attempt, shown
// record and hint by exercise, in time order, with the questions the session asks
// of them (the latest attempt, a pending reveal, response times, hints used).
import type { AttemptRecord, HintRecord, ShownRecord } from '../../records/types';

const EMPTY: readonly never[] = Object.freeze([]);

function push<T>(table: Map<string, T[]>, id: string, row: T): void {
  const list = table.get(id);
  if (list) list.push(row);
  else table.set(id, [row]);
}

function byTs<T extends { ts: number }>(rows: readonly T[]): T[] {
  return rows
    .map((row, i) => ({ row, i }))
    .sort((a, b) => a.row.ts - b.row.ts || a.i - b.i)
    .map((x) => x.row);
}

/** The distinct key of a hint for counting hints used: a requested hint by its index, a mistake hint by its code. */
function hintKey(hint: HintRecord): string {
  return hint.requested ? `#${hint.hint}` : `!${hint.mistake ?? ''}`;
}

/** Attempts, shown records and hints of one book by exercise, added to as the session records. */
export class SessionRecords {
  private readonly attempts = new Map<string, AttemptRecord[]>();
  private readonly shown = new Map<string, ShownRecord[]>();
  private readonly hints = new Map<string, HintRecord[]>();
  /** The attempts this session wrote, as opposed to those loaded. */
  private readonly mine = new Set<AttemptRecord>();

  constructor(loaded: {
    readonly attempts: readonly AttemptRecord[];
    readonly shown: readonly ShownRecord[];
    readonly hints: readonly HintRecord[];
  }) {
    for (const a of byTs(loaded.attempts)) push(this.attempts, a.exerciseId, a);
    for (const s of byTs(loaded.shown)) push(this.shown, s.exerciseId, s);
    for (const h of byTs(loaded.hints)) push(this.hints, h.exerciseId, h);
  }

  addAttempt(attempt: AttemptRecord): void {
    push(this.attempts, attempt.exerciseId, attempt);
    this.mine.add(attempt);
  }

  addShown(row: ShownRecord): void {
    push(this.shown, row.exerciseId, row);
  }

  addHint(hint: HintRecord): void {
    push(this.hints, hint.exerciseId, hint);
  }

  attemptsOf(exerciseId: string): readonly AttemptRecord[] {
    return this.attempts.get(exerciseId) ?? EMPTY;
  }

  shownOf(exerciseId: string): readonly ShownRecord[] {
    return this.shown.get(exerciseId) ?? EMPTY;
  }

  hintsOf(exerciseId: string): readonly HintRecord[] {
    return this.hints.get(exerciseId) ?? EMPTY;
  }

  /** Whether this session wrote the attempt. */
  recordedHere(attempt: AttemptRecord): boolean {
    return this.mine.has(attempt);
  }

  /** The variant of the exercise's latest shown record. */
  lastShownVariant(exerciseId: string): number | undefined {
    const list = this.shown.get(exerciseId);
    return list && list.length > 0 ? list[list.length - 1].variant : undefined;
  }

  /** The latest attempt on an exercise, or on one of its variants, that matches. */
  latestAttempt(
    exerciseId: string,
    match: (attempt: AttemptRecord) => boolean = () => true,
  ): AttemptRecord | undefined {
    const list = this.attempts.get(exerciseId) ?? EMPTY;
    for (let i = list.length - 1; i >= 0; i--) if (match(list[i])) return list[i];
    return undefined;
  }

  /** The reveal attempt waiting for the learner to move on: the latest attempt, a reveal, with nothing shown after it. */
  pendingReveal(exerciseId: string): AttemptRecord | undefined {
    const last = this.latestAttempt(exerciseId);
    if (!last?.revealed) return undefined;
    const moved = this.shownOf(exerciseId).some(
      (s) => s.ts > last.ts || (s.ts === last.ts && s.variant !== last.variant),
    );
    return moved ? undefined : last;
  }

  /** When the learner started on this answer: the latest of the opening, a shown record, an attempt on the variant and the hint floor. */
  responseStart(exerciseId: string, variant: number, openedAt: number, floor: number | undefined): number {
    let start = openedAt;
    const shown = this.shownOf(exerciseId);
    if (shown.length > 0) start = Math.max(start, shown[shown.length - 1].ts);
    const attempt = this.latestAttempt(exerciseId, (a) => a.variant === variant);
    if (attempt) start = Math.max(start, attempt.ts);
    if (floor !== undefined) start = Math.max(start, floor);
    return start;
  }

  /** The distinct hints recorded on a variant after the floor, moved forward to the latest attempt on the variant after it. */
  hintsUsed(exerciseId: string, variant: number, floor: number | undefined): number {
    let from = floor ?? -Infinity;
    const attempt = this.latestAttempt(exerciseId, (a) => a.variant === variant && a.ts > from);
    if (attempt) from = attempt.ts;
    const keys = new Set<string>();
    for (const h of this.hintsOf(exerciseId)) if (h.variant === variant && h.ts > from) keys.add(hintKey(h));
    return keys.size;
  }

  /** The requested hints on a variant after a time, in time order. */
  requestedSince(exerciseId: string, variant: number, after: number | undefined): HintRecord[] {
    const from = after ?? -Infinity;
    return this.hintsOf(exerciseId).filter((h) => h.requested && h.variant === variant && h.ts > from);
  }

  /** The mistake hints on a variant after a time, in time order. */
  mistakesSince(exerciseId: string, variant: number, after: number): HintRecord[] {
    return this.hintsOf(exerciseId).filter((h) => !h.requested && h.variant === variant && h.ts > after);
  }
}
