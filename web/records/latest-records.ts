// What a reader needs of a book's stored rows besides the progress model: for each
// exercise its latest attempts (on every variant, answered or revealed), its latest
// showings, the hints asked for and the hints after its latest answer. Built in one
// pass over the rows in stored order and extended by rows added later, so the derived
// progress cache can keep it and a book with a long history opens without reading it.
import type { AttemptRecord, AttemptStatus, HintRecord, ShownRecord } from './types';

/** An attempt as the digest keeps it: which one, when, on which variant and how it ended. */
export interface AttemptFacts {
  readonly id: number;
  readonly variant: number;
  readonly ts: number;
  readonly status: AttemptStatus;
  readonly revealed: boolean;
}

/** A hint as the digest keeps it. */
export interface HintFacts {
  readonly ts: number;
  readonly hint: number;
  readonly requested: boolean;
  readonly mistake?: string;
}

/** One variant of an exercise: its latest attempts and showing, and its hints. */
export interface VariantRecords {
  /** The latest attempt on the variant. */
  last?: AttemptFacts;
  /** The latest attempt on the variant that was not a reveal. */
  answered?: AttemptFacts;
  /** The stamp of the latest showing of the variant. */
  shownAt?: number;
  /** How many hints were asked for on the variant. */
  requested: number;
  /** The hints on the variant stamped after its latest answered attempt, in stored order. */
  hints: HintFacts[];
}

/** One exercise's stored rows as a reader asks about them. */
export interface ExerciseRecords {
  /** By variant number. */
  variants: Record<number, VariantRecords>;
  /** The latest attempt on any variant. */
  last?: AttemptFacts;
  /** The latest showing of any variant. */
  lastShown?: { variant: number; ts: number };
  /** The latest answered attempt whose submission holds code. */
  coded?: AttemptFacts;
  /** Whether any attempt was revealed or missed (neither passed nor a grader error). */
  missed: boolean;
}

/** A book's digest: each exercise's records by id (exercises without rows are absent). */
export type LatestRecords = Map<string, ExerciseRecords>;

function exerciseOf(digest: LatestRecords, id: string): ExerciseRecords {
  let found = digest.get(id);
  if (!found) digest.set(id, (found = { variants: {}, missed: false }));
  return found;
}

function variantOf(records: ExerciseRecords, variant: number): VariantRecords {
  let found = records.variants[variant];
  if (!found) records.variants[variant] = found = { requested: 0, hints: [] };
  return found;
}

const factsOf = (a: AttemptRecord): AttemptFacts => ({
  id: a.id as number,
  variant: a.variant,
  ts: a.ts,
  status: a.status,
  revealed: a.revealed,
});

/** Whether a later stored row at this stamp is the latest: stamps decide, stored order breaks ties. */
const laterOrEqual = (ts: number, than: { ts: number } | undefined): boolean => than === undefined || ts >= than.ts;

/** Whether an attempt's submission holds code (an attempt read without its submission holds none). */
export function holdsCode(attempt: Pick<AttemptRecord, 'submission'>): boolean {
  const s = attempt.submission;
  return typeof s === 'object' && s !== null && typeof (s as { code?: unknown }).code === 'string';
}

/** Adds an attempt stored after every row added so far. */
export function addAttemptFacts(digest: LatestRecords, attempt: AttemptRecord): void {
  const records = exerciseOf(digest, attempt.exerciseId);
  const variant = variantOf(records, attempt.variant);
  const facts = factsOf(attempt);
  if (laterOrEqual(facts.ts, records.last)) records.last = facts;
  if (laterOrEqual(facts.ts, variant.last)) variant.last = facts;
  if (!attempt.revealed && laterOrEqual(facts.ts, variant.answered)) {
    variant.answered = facts;
    variant.hints = variant.hints.filter((h) => h.ts > facts.ts);
  }
  if (!attempt.revealed && holdsCode(attempt) && laterOrEqual(facts.ts, records.coded)) records.coded = facts;
  if (attempt.revealed || (attempt.status !== 'pass' && attempt.status !== 'grader-error')) records.missed = true;
}

/** Adds a showing stored after every row added so far. */
export function addShownFacts(digest: LatestRecords, shown: ShownRecord): void {
  const records = exerciseOf(digest, shown.exerciseId);
  const variant = variantOf(records, shown.variant);
  if (variant.shownAt === undefined || shown.ts >= variant.shownAt) variant.shownAt = shown.ts;
  if (laterOrEqual(shown.ts, records.lastShown)) records.lastShown = { variant: shown.variant, ts: shown.ts };
}

/** Adds a hint stored after every row added so far. */
export function addHintFacts(digest: LatestRecords, hint: HintRecord): void {
  const variant = variantOf(exerciseOf(digest, hint.exerciseId), hint.variant);
  if (hint.requested) variant.requested++;
  if (variant.answered !== undefined && hint.ts <= variant.answered.ts) return;
  variant.hints.push({
    ts: hint.ts,
    hint: hint.hint,
    requested: hint.requested,
    ...(hint.mistake !== undefined ? { mistake: hint.mistake } : {}),
  });
}

/** A digest of rows given in stored order (each table's rows in its own order). */
export function latestRecords(
  attempts: readonly AttemptRecord[],
  shown: readonly ShownRecord[],
  hints: readonly HintRecord[],
): LatestRecords {
  const digest: LatestRecords = new Map();
  // Hints last: whether one is after the latest answer depends on the attempts.
  for (const a of attempts) addAttemptFacts(digest, a);
  for (const s of shown) addShownFacts(digest, s);
  for (const h of hints) addHintFacts(digest, h);
  return digest;
}

/** A digest extended by rows stored after the ones it was made from; the given digest is left as it was. */
export function extendLatestRecords(
  digest: ReadonlyMap<string, ExerciseRecords>,
  attempts: readonly AttemptRecord[],
  shown: readonly ShownRecord[],
  hints: readonly HintRecord[],
): LatestRecords {
  const touched = new Set([...attempts, ...shown, ...hints].map((r) => r.exerciseId));
  const next: LatestRecords = new Map(digest);
  for (const id of touched) {
    const found = digest.get(id);
    if (found) next.set(id, structuredClone(found));
  }
  for (const a of attempts) addAttemptFacts(next, a);
  for (const s of shown) addShownFacts(next, s);
  for (const h of hints) addHintFacts(next, h);
  return next;
}

// ---- Saved as text ------------------------------------------------------------------

type FactsTuple = [id: number, variant: number, ts: number, status: AttemptStatus, revealed: 0 | 1];
type HintTuple = [ts: number, hint: number, requested: 0 | 1, mistake: string | null];
type VariantTuple = [
  variant: number,
  last: FactsTuple | null,
  answered: FactsTuple | null,
  shownAt: number | null,
  requested: number,
  hints: HintTuple[],
];
type ExerciseTuple = [
  id: string,
  last: FactsTuple | null,
  lastShown: [variant: number, ts: number] | null,
  coded: FactsTuple | null,
  missed: 0 | 1,
  variants: VariantTuple[],
];

const factsTuple = (f: AttemptFacts | undefined): FactsTuple | null =>
  f ? [f.id, f.variant, f.ts, f.status, f.revealed ? 1 : 0] : null;

function factsOfTuple(t: FactsTuple | null): AttemptFacts | undefined {
  if (t === null) return undefined;
  const [id, variant, ts, status, revealed] = t;
  if (![id, variant, ts].every(Number.isSafeInteger) || typeof status !== 'string') throw new TypeError('facts');
  return { id, variant, ts, status, revealed: revealed === 1 };
}

/** A digest as plain lists, for saving beside the replays (names are written once, not per row). */
export function encodeLatestRecords(digest: ReadonlyMap<string, ExerciseRecords>): ExerciseTuple[] {
  return [...digest].map(([id, r]) => [
    id,
    factsTuple(r.last),
    r.lastShown ? [r.lastShown.variant, r.lastShown.ts] : null,
    factsTuple(r.coded),
    r.missed ? 1 : 0,
    Object.entries(r.variants).map(([v, x]) => [
      Number(v),
      factsTuple(x.last),
      factsTuple(x.answered),
      x.shownAt ?? null,
      x.requested,
      x.hints.map((h) => [h.ts, h.hint, h.requested ? 1 : 0, h.mistake ?? null]),
    ]),
  ]);
}

/** The digest a saved list holds; throws when the list is not one. */
export function decodeLatestRecords(data: unknown): LatestRecords {
  if (!Array.isArray(data)) throw new TypeError('digest');
  const digest: LatestRecords = new Map();
  for (const [id, last, lastShown, coded, missed, variants] of data as ExerciseTuple[]) {
    const records: ExerciseRecords = { variants: {}, missed: missed === 1 };
    const l = factsOfTuple(last);
    if (l) records.last = l;
    if (lastShown) records.lastShown = { variant: lastShown[0], ts: lastShown[1] };
    const c = factsOfTuple(coded);
    if (c) records.coded = c;
    for (const [v, vLast, answered, shownAt, requested, hints] of variants) {
      const x: VariantRecords = {
        requested,
        hints: hints.map(([ts, hint, req, mistake]) => ({
          ts,
          hint,
          requested: req === 1,
          ...(mistake !== null ? { mistake } : {}),
        })),
      };
      const vl = factsOfTuple(vLast);
      if (vl) x.last = vl;
      const a = factsOfTuple(answered);
      if (a) x.answered = a;
      if (shownAt !== null) x.shownAt = shownAt;
      records.variants[v] = x;
    }
    digest.set(id, records);
  }
  return digest;
}
