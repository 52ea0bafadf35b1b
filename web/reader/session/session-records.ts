// The book's records as the session asks about them: what was stored before the session
// opened, as the digest of each exercise's latest rows (records/latest-records.ts) with the
// few attempts it shows read whole, and every row the session writes itself. The session's
// stamps come after every stored one, so a row it wrote is always later than a loaded one.
import type { AttemptFacts, ExerciseRecords, VariantRecords } from '../../records/latest-records';
import type { AttemptRecord, HintRecord, ShownRecord } from '../../records/types';

/** A hint as counting and showing hints needs it. */
type HintRow = Pick<HintRecord, 'ts' | 'hint' | 'requested' | 'mistake'>;

/** The distinct key of a hint for counting hints used: a requested hint by its index, a mistake hint by its code. */
function hintKey(hint: HintRow): string {
  return hint.requested ? `#${hint.hint}` : `!${hint.mistake ?? ''}`;
}

const NO_VARIANT: Readonly<VariantRecords> = { requested: 0, hints: [] };

function latestOf<T>(rows: readonly T[], match: (row: T) => boolean): T | undefined {
  for (let i = rows.length - 1; i >= 0; i--) if (match(rows[i])) return rows[i];
  return undefined;
}

/** The rows the session wrote on one exercise, in the order it wrote them (which is stamp order). */
interface Written {
  attempts: AttemptRecord[];
  shown: ShownRecord[];
  hints: HintRecord[];
}

/** Attempts, shown records and hints of one book by exercise: the loaded digest and the rows written since. */
export class SessionRecords {
  private readonly written = new Map<string, Written>();
  /** Loaded attempts read whole, by id. */
  private readonly whole = new Map<number, AttemptRecord>();

  constructor(
    private readonly bookId: string,
    private readonly loaded: ReadonlyMap<string, ExerciseRecords>,
  ) {}

  private writtenOn(exerciseId: string): Written {
    let found = this.written.get(exerciseId);
    if (!found) this.written.set(exerciseId, (found = { attempts: [], shown: [], hints: [] }));
    return found;
  }

  private loadedVariant(exerciseId: string, variant: number): Readonly<VariantRecords> {
    return this.loaded.get(exerciseId)?.variants[variant] ?? NO_VARIANT;
  }

  addAttempt(attempt: AttemptRecord): void {
    this.writtenOn(attempt.exerciseId).attempts.push(attempt);
  }

  addShown(row: ShownRecord): void {
    this.writtenOn(row.exerciseId).shown.push(row);
  }

  addHint(hint: HintRecord): void {
    this.writtenOn(hint.exerciseId).hints.push(hint);
  }

  /** Keeps loaded attempts read whole. */
  addWhole(attempts: readonly AttemptRecord[]): void {
    for (const a of attempts) this.whole.set(a.id as number, a);
  }

  /** The loaded attempts the snapshot of these exercises at these variants shows, not yet read whole. */
  missingWhole(current: Iterable<readonly [exerciseId: string, variant: number]>): number[] {
    const ids = new Set<number>();
    for (const [exerciseId, variant] of current) {
      const records = this.loaded.get(exerciseId);
      if (!records) continue;
      for (const facts of [records.variants[variant]?.answered, records.coded]) {
        if (facts && !this.whole.has(facts.id)) ids.add(facts.id);
      }
    }
    return [...ids];
  }

  /** A loaded attempt as read whole; should it not have been read, its facts alone (no parts, no submission). */
  private wholeOf(facts: AttemptFacts | undefined, exerciseId: string): AttemptRecord | undefined {
    if (!facts) return undefined;
    return (
      this.whole.get(facts.id) ?? { ...facts, bookId: this.bookId, exerciseId, parts: [], hintsUsed: 0, review: false }
    );
  }

  /** Whether this session wrote the attempt. */
  recordedHere(attempt: AttemptRecord): boolean {
    return this.written.get(attempt.exerciseId)?.attempts.includes(attempt) ?? false;
  }

  /** How many attempts the session wrote on the exercise. */
  writtenCount(exerciseId: string): number {
    return this.written.get(exerciseId)?.attempts.length ?? 0;
  }

  /** The variant of the exercise's latest shown record. */
  lastShownVariant(exerciseId: string): number | undefined {
    const shown = this.written.get(exerciseId)?.shown ?? [];
    return shown.length > 0 ? shown[shown.length - 1].variant : this.loaded.get(exerciseId)?.lastShown?.variant;
  }

  /** Whether the variant was ever shown. */
  wasShown(exerciseId: string, variant: number): boolean {
    return (
      (this.written.get(exerciseId)?.shown.some((s) => s.variant === variant) ?? false) ||
      this.loadedVariant(exerciseId, variant).shownAt !== undefined
    );
  }

  /** The latest attempt on the exercise, on any variant. */
  latest(exerciseId: string): Pick<AttemptRecord, 'variant' | 'ts' | 'revealed'> | undefined {
    const attempts = this.written.get(exerciseId)?.attempts ?? [];
    return attempts.length > 0 ? attempts[attempts.length - 1] : this.loaded.get(exerciseId)?.last;
  }

  /** The latest attempt on a variant. */
  latestOn(exerciseId: string, variant: number): Pick<AttemptRecord, 'ts'> | undefined {
    const attempts = this.written.get(exerciseId)?.attempts ?? [];
    return latestOf(attempts, (a) => a.variant === variant) ?? this.loadedVariant(exerciseId, variant).last;
  }

  /** The latest attempt on a variant that was not a reveal, whole. */
  answered(exerciseId: string, variant: number): AttemptRecord | undefined {
    const attempts = this.written.get(exerciseId)?.attempts ?? [];
    return (
      latestOf(attempts, (a) => a.variant === variant && !a.revealed) ??
      this.wholeOf(this.loadedVariant(exerciseId, variant).answered, exerciseId)
    );
  }

  /** The latest attempt, not a reveal, whose submission holds code, whole. */
  coded(exerciseId: string, holdsCode: (attempt: AttemptRecord) => boolean): AttemptRecord | undefined {
    const attempts = this.written.get(exerciseId)?.attempts ?? [];
    return (
      latestOf(attempts, (a) => !a.revealed && holdsCode(a)) ??
      this.wholeOf(this.loaded.get(exerciseId)?.coded, exerciseId)
    );
  }

  /** Whether any attempt on the exercise was revealed or missed. */
  missed(exerciseId: string): boolean {
    const attempts = this.written.get(exerciseId)?.attempts ?? [];
    return (
      attempts.some((a) => a.revealed || (a.status !== 'pass' && a.status !== 'grader-error')) ||
      (this.loaded.get(exerciseId)?.missed ?? false)
    );
  }

  /** The attempts the session wrote after a stamp of its own. */
  writtenSince(exerciseId: string, ts: number): AttemptRecord[] {
    return (this.written.get(exerciseId)?.attempts ?? []).filter((a) => a.ts > ts);
  }

  /** The reveal attempt waiting for the learner to move on: the latest attempt, a reveal, with nothing shown after it. */
  pendingReveal(exerciseId: string): Pick<AttemptRecord, 'variant' | 'ts'> | undefined {
    const last = this.latest(exerciseId);
    if (!last?.revealed) return undefined;
    const after = (variant: number, ts: number) => ts > last.ts || (ts === last.ts && variant !== last.variant);
    const moved =
      (this.written.get(exerciseId)?.shown.some((s) => after(s.variant, s.ts)) ?? false) ||
      Object.entries(this.loaded.get(exerciseId)?.variants ?? {}).some(
        ([variant, v]) => v.shownAt !== undefined && after(Number(variant), v.shownAt),
      );
    return moved ? undefined : last;
  }

  /** When the learner started on this answer: the latest of the opening, a shown record, an attempt on the variant and the hint floor. */
  responseStart(exerciseId: string, variant: number, openedAt: number, floor: number | undefined): number {
    let start = openedAt;
    const shown = this.written.get(exerciseId)?.shown ?? [];
    const lastShownAt = shown.length > 0 ? shown[shown.length - 1].ts : this.loaded.get(exerciseId)?.lastShown?.ts;
    if (lastShownAt !== undefined) start = Math.max(start, lastShownAt);
    const attempt = this.latestOn(exerciseId, variant);
    if (attempt) start = Math.max(start, attempt.ts);
    if (floor !== undefined) start = Math.max(start, floor);
    return start;
  }

  /**
   * The hints on a variant after a time: the session's own and the loaded ones the digest kept
   * (those after the variant's latest answer, which every question here starts from or after).
   */
  private hintsAfter(exerciseId: string, variant: number, from: number): HintRow[] {
    const loaded = this.loadedVariant(exerciseId, variant).hints.filter((h) => h.ts > from);
    const mine = (this.written.get(exerciseId)?.hints ?? []).filter((h) => h.variant === variant && h.ts > from);
    return [...loaded, ...mine];
  }

  /** The distinct hints recorded on a variant after the floor, moved forward to the latest attempt on the variant after it. */
  hintsUsed(exerciseId: string, variant: number, floor: number | undefined): number {
    let from = floor ?? -Infinity;
    const attempt = this.latestOn(exerciseId, variant);
    if (attempt && attempt.ts > from) from = attempt.ts;
    return new Set(this.hintsAfter(exerciseId, variant, from).map(hintKey)).size;
  }

  /** How many hints were asked for on a variant after a time (ever, without one). */
  requestedSince(exerciseId: string, variant: number, after: number | undefined): number {
    const mine = (this.written.get(exerciseId)?.hints ?? []).filter(
      (h) => h.requested && h.variant === variant && (after === undefined || h.ts > after),
    ).length;
    const loaded = this.loadedVariant(exerciseId, variant);
    return (
      mine + (after === undefined ? loaded.requested : loaded.hints.filter((h) => h.requested && h.ts > after).length)
    );
  }

  /** The mistake hints on a variant after a time (no earlier than its latest answer), in time order. */
  mistakesSince(exerciseId: string, variant: number, after: number): HintRow[] {
    return this.hintsAfter(exerciseId, variant, after).filter((h) => !h.requested);
  }
}
