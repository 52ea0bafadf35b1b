// The derived progress cache: each exercise's replay, kept open for later rows, saved
// outside the learner database. The database stays the only truth: the cache is checked
// against the rows' marks on every load, extended by the rows added since, rebuilt from
// the rows when it is missing, damaged or made for another book or version of one, and
// losing it costs one full load.
import type { ProgressMark, RowMark } from './backend';
import {
  copyReplay,
  DEFAULT_RECOVERY_MS,
  extendHistory,
  finishReplay,
  mergeTimeline,
  replayRows,
  resumableHistory,
  restoredTried,
  type ExerciseHistory,
  type ExerciseShape,
  type Pass,
  type PassReason,
  type ReplayState,
  type ResumableHistory,
} from './history';
import {
  decodeLatestRecords,
  encodeLatestRecords,
  extendLatestRecords,
  latestRecords,
  type ExerciseRecords,
  type LatestRecords,
} from './latest-records';
import { Progress, type ProgressOptions } from './progress';
import type { ProgressIndex } from './progress-index';
import type { ProgressSource } from './progress-load';
import type { AttemptRecord, HintRecord, ShownRecord } from './types';

/** Where saved replays are kept, one text per book; reads of a missing book answer nothing. */
export interface ProgressCacheShelf {
  read(bookId: string): Promise<string | undefined>;
  write(bookId: string, text: string): Promise<void>;
}

/** What loading through the cache reads of a store besides what a plain load reads. */
export interface CachedProgressSource extends ProgressSource {
  listAttemptTimeline(bookId: string, whole: readonly string[], afterId?: number): Promise<AttemptRecord[]>;
  listShownAfter(bookId: string, afterRow: number): Promise<ShownRecord[]>;
  listHints(bookId: string): Promise<HintRecord[]>;
  listHintsAfter(bookId: string, afterRow: number): Promise<HintRecord[]>;
  progressMark(bookId: string): Promise<ProgressMark>;
}

/** A book's progress as loaded through the cache: the model, the digest of its rows and how the load went. */
export interface CachedProgress {
  progress: Progress;
  /** Each exercise's latest rows (`latest-records.ts`), as the rows stand. */
  latest: ReadonlyMap<string, ExerciseRecords>;
  /** The marks of the book's rows the load was checked against (their counts say whether it has any). */
  mark: ProgressMark;
  outcome: CacheOutcome;
}

/** How a load went: from the saved replays as they were, extended by newer rows, or rebuilt from every row. */
export type CacheOutcome = 'hit' | 'extended' | 'rebuilt';

/** The saved text's format; a text of another format is rebuilt. */
const FORMAT = 3;

type Resumable = ResumableHistory<AttemptRecord>;

interface Saved {
  mark: ProgressMark;
  latestTs: number;
  replays: Map<string, Resumable>;
  latest: LatestRecords;
}

/** What the saved replays depend on besides the rows: the book's exercises as the replay sees them, and the recovery time. */
export function replayKey(index: ProgressIndex, recoveryMs: number): string {
  const shapes = [...index.exercises.values()].map((e) => [e.id, e.variants, e.allChoice, e.code, e.choiceParts]);
  return JSON.stringify([FORMAT, index.bookId, recoveryMs, shapes]);
}

const sameMark = (a: RowMark, b: RowMark): boolean =>
  a.count === b.count && a.lastId === b.lastId && a.lastTs === b.lastTs;
const sameMarks = (a: ProgressMark, b: ProgressMark): boolean =>
  sameMark(a.attempts, b.attempts) &&
  sameMark(a.shown, b.shown) &&
  sameMark(a.hints, b.hints) &&
  a.cleared === b.cleared;

/** A mark grown by rows added after it (in id order); the new last id is taken from the mark it must equal. */
function grown(mark: RowMark, rows: readonly { ts: number }[], lastId: number): RowMark {
  const lastTs = rows.length > 0 ? rows[rows.length - 1].ts : mark.lastTs;
  return { count: mark.count + rows.length, lastId, lastTs };
}

// ---- The saved text ----------------------------------------------------------------

const entries = <K, V>(m: ReadonlyMap<K, V>) => [...m];
const values = <V>(s: ReadonlySet<V>) => [...s];

const REASONS: readonly (PassReason | undefined)[] = [
  undefined,
  'revealed',
  'not-first-choice-submission',
  'eliminated',
  'locked',
];

/** Passes as one list of numbers, three to a pass: the stamp's step from the one before, the variant, and flags. */
function encodePasses(passes: readonly Pass[]): number[] {
  const out: number[] = [];
  let ts = 0;
  for (const p of passes) {
    out.push(p.ts - ts, p.variant, (p.review ? 1 : 0) | (p.counts ? 2 : 0) | (REASONS.indexOf(p.reason) << 2));
    ts = p.ts;
  }
  return out;
}

function decodePasses(list: readonly number[]): Pass[] {
  const out: Pass[] = [];
  let ts = 0;
  for (let i = 0; i < list.length; i += 3) {
    ts += list[i];
    const flags = list[i + 2];
    const reason = REASONS[flags >> 2];
    const pass: Pass = { ts, variant: list[i + 1], review: (flags & 1) === 1, counts: (flags & 2) === 2 };
    if (reason) pass.reason = reason;
    out.push(pass);
  }
  return out;
}

function encodeState(state: ReplayState<AttemptRecord>) {
  const { h } = state;
  return {
    h: {
      ...h,
      passes: encodePasses(h.passes),
      lastSeen: entries(h.lastSeen),
      lastRevealed: entries(h.lastRevealed),
      choiceSubmitted: values(h.choiceSubmitted),
      spent: values(h.spent),
      spentAt: entries(h.spentAt),
      eliminated: values(h.eliminated),
      passedVariants: values(h.passedVariants),
      countedPass: undefined,
    },
    counters: entries(state.counters),
    wrong: [...state.tried.wrong].map(([id, set]) => [id, [...set]]),
    unidentified: entries(state.tried.unidentified),
    fresh: state.fresh,
  };
}

type EncodedState = ReturnType<typeof encodeState>;

function decodeState(exercise: ExerciseShape, e: EncodedState): ReplayState<AttemptRecord> {
  const h: ExerciseHistory<AttemptRecord> = {
    ...(e.h as unknown as ExerciseHistory<AttemptRecord>),
    lastSeen: new Map(e.h.lastSeen),
    lastRevealed: new Map(e.h.lastRevealed),
    choiceSubmitted: new Set(e.h.choiceSubmitted),
    spent: new Set(e.h.spent),
    spentAt: new Map(e.h.spentAt),
    eliminated: new Set(e.h.eliminated),
    passedVariants: new Set(e.h.passedVariants),
    passes: decodePasses(e.h.passes),
    firstReviewSubmissions: [...(e.h.firstReviewSubmissions as AttemptRecord[])],
  };
  delete h.countedPass;
  return {
    h,
    counters: new Map(e.counters.map(([v, c]) => [v, { ...c }])),
    tried: restoredTried(
      exercise,
      new Map(e.wrong.map(([id, list]) => [id as string, new Set(list as string[])])),
      new Map(e.unidentified),
    ),
    fresh: e.fresh,
  };
}

/** The text that saves a book's open replays with the marks of the rows they were made from. */
export function encodeSaved(key: string, saved: Saved): string {
  const replays: Record<string, unknown> = {};
  for (const [id, r] of saved.replays) {
    replays[id] = {
      base: encodeState(r.base),
      tailTs: r.tailTs === -Infinity ? null : r.tailTs,
      tailShown: r.tailShown.map((s) => [s.variant, s.ts]),
      tailAttempts: r.tailAttempts,
    };
  }
  return JSON.stringify({
    key,
    mark: saved.mark,
    latestTs: saved.latestTs === -Infinity ? null : saved.latestTs,
    replays,
    latest: encodeLatestRecords(saved.latest),
  });
}

/** The saved replays a text holds for this key, or nothing when it is not one, is damaged or was made for another key. */
export function decodeSaved(
  key: string,
  index: ProgressIndex,
  text: string | undefined,
  recoveryMs: number,
): Saved | undefined {
  if (text === undefined) return undefined;
  try {
    const data = JSON.parse(text) as {
      key: string;
      mark: ProgressMark;
      latestTs: number | null;
      replays: Record<
        string,
        { base: EncodedState; tailTs: number | null; tailShown: [number, number][]; tailAttempts: AttemptRecord[] }
      >;
      latest: unknown;
    };
    if (data.key !== key) return undefined;
    const replays = new Map<string, Resumable>();
    for (const exercise of index.exercises.values()) {
      const r = data.replays[exercise.id];
      if (!r) return undefined;
      const tailShown = r.tailShown.map(([variant, ts]) => ({
        bookId: index.bookId,
        exerciseId: exercise.id,
        variant,
        ts,
      }));
      const tailTs = r.tailTs ?? -Infinity;
      // The history as it stands is the base with the rows at the last stamp replayed on it;
      // the base itself is made again only when later rows need it.
      const top = decodeState(exercise, r.base);
      if (tailShown.length + r.tailAttempts.length > 0)
        replayRows(exercise, top, mergeTimeline(tailShown, r.tailAttempts), recoveryMs);
      let base: ReplayState<AttemptRecord> | undefined;
      replays.set(exercise.id, {
        get base() {
          base ??= decodeState(exercise, r.base);
          return base;
        },
        tailTs,
        tailShown,
        tailAttempts: r.tailAttempts,
        history: finishReplay(exercise, top, true),
      });
    }
    const numbers = (m: RowMark) => [m.count, m.lastId, m.lastTs].every(Number.isSafeInteger);
    if (!numbers(data.mark.attempts) || !numbers(data.mark.shown) || !numbers(data.mark.hints)) return undefined;
    if (!Number.isSafeInteger(data.mark.cleared)) return undefined;
    return { mark: data.mark, latestTs: data.latestTs ?? -Infinity, replays, latest: decodeLatestRecords(data.latest) };
  } catch {
    return undefined;
  }
}

// ---- Loading -------------------------------------------------------------------------

/** Loads books' progress models through saved replays kept on a shelf. */
export class ProgressCache {
  private pending: Promise<unknown> = Promise.resolve();

  constructor(private readonly shelf: ProgressCacheShelf) {}

  /** Settles when every save started so far has finished (or failed: the cache is never needed). */
  settled(): Promise<void> {
    return this.pending.then(() => undefined);
  }

  /**
   * The progress model of one book, equal to a full replay of its rows: from the saved
   * replays when the rows have not changed since, extended by the rows added since when
   * they only grew, else from every row (and saved again).
   */
  async load(
    source: CachedProgressSource,
    index: ProgressIndex,
    options: ProgressOptions = {},
  ): Promise<CachedProgress> {
    const recoveryMs = options.recoveryMs ?? DEFAULT_RECOVERY_MS;
    const key = replayKey(index, recoveryMs);
    const bookId = index.bookId;
    // Choice exercises replay what was answered; code exercises keep which answer holds code.
    const whole = [...index.exercises.values()].filter((e) => e.allChoice || e.code).map((e) => e.id);
    const [text, mark, gates, concepts] = await Promise.all([
      this.shelf.read(bookId).catch(() => undefined),
      source.progressMark(bookId),
      source.listGates(bookId),
      source.listConcepts(bookId),
    ]);
    const saved = decodeSaved(key, index, text, recoveryMs);
    const model = (replays: ReadonlyMap<string, Resumable>, latestTs: number) =>
      Progress.fromReplays(index, replays, { gates, concepts }, latestTs, options);

    if (saved && sameMarks(saved.mark, mark))
      return { progress: model(saved.replays, saved.latestTs), latest: saved.latest, mark, outcome: 'hit' };
    const grew = (m: 'attempts' | 'shown' | 'hints') => saved !== undefined && mark[m].count >= saved.mark[m].count;
    // Rows put back after a clear are new rows whatever their ids: only a rebuild reads them.
    if (saved && saved.mark.cleared === mark.cleared && grew('attempts') && grew('shown') && grew('hints')) {
      const [attempts, shown, hints] = await Promise.all([
        source.listAttemptTimeline(bookId, whole, saved.mark.attempts.lastId),
        source.listShownAfter(bookId, saved.mark.shown.lastId),
        source.listHintsAfter(bookId, saved.mark.hints.lastId),
      ]);
      const after: ProgressMark = {
        attempts: grown(saved.mark.attempts, attempts, mark.attempts.lastId),
        shown: grown(saved.mark.shown, shown, mark.shown.lastId),
        hints: grown(saved.mark.hints, hints, mark.hints.lastId),
        cleared: mark.cleared,
      };
      const replays = sameMarks(after, mark) ? extendAll(index, saved.replays, attempts, shown, recoveryMs) : undefined;
      if (replays) {
        let latestTs = saved.latestTs;
        for (const r of [...attempts, ...shown]) if (r.ts > latestTs) latestTs = r.ts;
        const latest = extendLatestRecords(saved.latest, attempts, shown, hints);
        this.save(key, bookId, { mark, latestTs, replays, latest });
        return { progress: model(replays, latestTs), latest, mark, outcome: 'extended' };
      }
    }

    const [attempts, shown, hints] = await Promise.all([
      source.listAttemptTimeline(bookId, whole),
      source.listShown(bookId),
      source.listHints(bookId),
    ]);
    const replays = replayAll(index, attempts, shown, recoveryMs);
    const latest = latestRecords(attempts, shown, hints);
    let latestTs = -Infinity;
    for (const r of attempts) if (r.ts > latestTs) latestTs = r.ts;
    for (const r of shown) if (r.ts > latestTs) latestTs = r.ts;
    // Saved only when no row came between the mark and the reads.
    const again = source.progressMark(bookId);
    again.catch(() => undefined);
    this.save(key, bookId, { mark, latestTs, replays, latest }, again);
    return { progress: model(replays, latestTs), latest, mark, outcome: 'rebuilt' };
  }

  private save(key: string, bookId: string, saved: Saved, check?: Promise<ProgressMark>): void {
    // Off the loading path: the text is made and written after the model is handed back.
    this.pending = this.pending
      .then(async () => {
        if (check && !sameMarks(await check, saved.mark)) return;
        await new Promise((resolve) => setTimeout(resolve, 0));
        await this.shelf.write(bookId, encodeSaved(key, saved));
      })
      .catch(() => undefined);
  }
}

/** Every exercise's open replay made from all of the book's rows. */
function replayAll(
  index: ProgressIndex,
  attempts: readonly AttemptRecord[],
  shown: readonly ShownRecord[],
  recoveryMs: number,
): Map<string, Resumable> {
  const groups = new Map<string, { attempts: AttemptRecord[]; shown: ShownRecord[] }>();
  for (const id of index.exercises.keys()) groups.set(id, { attempts: [], shown: [] });
  for (const a of attempts) groups.get(a.exerciseId)?.attempts.push(a);
  for (const s of shown) groups.get(s.exerciseId)?.shown.push(s);
  const replays = new Map<string, Resumable>();
  for (const exercise of index.exercises.values()) {
    const g = groups.get(exercise.id) as { attempts: AttemptRecord[]; shown: ShownRecord[] };
    replays.set(exercise.id, resumableHistory(exercise, g.shown, g.attempts, { recoveryMs }));
  }
  return replays;
}

/** The saved replays extended by the rows added since, or nothing when a row cannot be placed without the whole rows. */
function extendAll(
  index: ProgressIndex,
  saved: ReadonlyMap<string, Resumable>,
  attempts: readonly AttemptRecord[],
  shown: readonly ShownRecord[],
  recoveryMs: number,
): Map<string, Resumable> | undefined {
  const added = new Map<string, { attempts: AttemptRecord[]; shown: ShownRecord[] }>();
  const groupOf = (id: string) => {
    let g = added.get(id);
    if (!g) added.set(id, (g = { attempts: [], shown: [] }));
    return g;
  };
  for (const a of attempts) if (saved.has(a.exerciseId)) groupOf(a.exerciseId).attempts.push(a);
  for (const s of shown) if (saved.has(s.exerciseId)) groupOf(s.exerciseId).shown.push(s);
  const replays = new Map(saved);
  for (const [id, g] of added) {
    const next = extendHistory(
      index.exercises.get(id) as ExerciseShape,
      saved.get(id) as Resumable,
      g.shown,
      g.attempts,
      {
        recoveryMs,
      },
    );
    if (!next) return undefined;
    replays.set(id, next);
  }
  return replays;
}
