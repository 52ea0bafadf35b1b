// The session's records answer from the digest of the loaded rows exactly what they would
// answer from every row: checked against a plain reading of the whole history, on random
// histories with stamps out of stored order, equal stamps, reveals, showings and hints, a
// digest made in one pass or extended by later rows, and rows the session writes on top.
import { describe, expect, it } from 'vitest';
import { extendLatestRecords, holdsCode, latestRecords } from '../../records/latest-records';
import { attempt } from '../../records/testing/records';
import type { AttemptRecord, AttemptStatus, HintRecord, ShownRecord } from '../../records/types';
import { SessionRecords } from './session-records';

/** A small deterministic random source. */
function random(seed: number): (n: number) => number {
  let state = seed >>> 0;
  return (n) => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return state % n;
  };
}

const EXERCISES = ['e', 'f', 'g'];
const VARIANTS = 3;
const STATUSES: AttemptStatus[] = ['pass', 'fail', 'error', 'grader-error'];

interface History {
  attempts: AttemptRecord[];
  shown: ShownRecord[];
  hints: HintRecord[];
}

/** A history in stored order; `from` is the first stamp, `spread` how far a stamp may fall back. */
function history(pick: (n: number) => number, rows: number, from: number, firstId: number, spread: number): History {
  const out: History = { attempts: [], shown: [], hints: [] };
  let ts = from;
  for (let i = 0; i < rows; i++) {
    ts += pick(3);
    const stamp = spread > 0 ? ts - pick(spread) : ts;
    const exerciseId = EXERCISES[pick(EXERCISES.length)];
    const variant = pick(VARIANTS);
    const kind = pick(3);
    if (kind === 0) {
      const revealed = pick(5) === 0;
      out.attempts.push(
        attempt({
          id: firstId + out.attempts.length,
          exerciseId,
          variant,
          ts: stamp,
          status: revealed ? 'fail' : STATUSES[pick(STATUSES.length)],
          parts: [{ part: 'p', status: 'fail', code: `m${pick(2)}` }],
          revealed,
          ...(pick(2) === 0 ? { submission: { code: `c${i}` } } : { submission: { p: String(i) } }),
        }),
      );
    } else if (kind === 1) {
      out.shown.push({ bookId: 'b', exerciseId, variant, ts: stamp });
    } else {
      const requested = pick(2) === 0;
      out.hints.push({
        bookId: 'b',
        exerciseId,
        variant,
        ts: stamp,
        hint: pick(3),
        requested,
        ...(requested ? {} : { mistake: `m${pick(2)}` }),
      });
    }
  }
  return out;
}

/** The questions asked of every row, read plainly: rows in stamp order, equal stamps in stored order. */
function plain(all: History) {
  const byTs = <T extends { ts: number }>(rows: readonly T[]) =>
    rows
      .map((row, i) => ({ row, i }))
      .sort((a, b) => a.row.ts - b.row.ts || a.i - b.i)
      .map((x) => x.row);
  const attempts = (id: string) => byTs(all.attempts.filter((a) => a.exerciseId === id));
  const shown = (id: string) => byTs(all.shown.filter((s) => s.exerciseId === id));
  const hints = (id: string) => byTs(all.hints.filter((h) => h.exerciseId === id));
  const latest = (id: string, match: (a: AttemptRecord) => boolean = () => true) => {
    const list = attempts(id);
    for (let i = list.length - 1; i >= 0; i--) if (match(list[i])) return list[i];
    return undefined;
  };
  const key = (h: HintRecord) => (h.requested ? `#${h.hint}` : `!${h.mistake ?? ''}`);
  return {
    latest,
    lastShownVariant: (id: string) => shown(id).at(-1)?.variant,
    wasShown: (id: string, v: number) => shown(id).some((s) => s.variant === v),
    missed: (id: string) =>
      attempts(id).some((a) => a.revealed || (a.status !== 'pass' && a.status !== 'grader-error')),
    pendingReveal: (id: string) => {
      const last = latest(id);
      if (!last?.revealed) return undefined;
      const moved = shown(id).some((s) => s.ts > last.ts || (s.ts === last.ts && s.variant !== last.variant));
      return moved ? undefined : last;
    },
    responseStart: (id: string, v: number, openedAt: number, floor: number | undefined) => {
      let start = openedAt;
      const s = shown(id);
      if (s.length > 0) start = Math.max(start, s[s.length - 1].ts);
      const a = latest(id, (x) => x.variant === v);
      if (a) start = Math.max(start, a.ts);
      return floor === undefined ? start : Math.max(start, floor);
    },
    hintsUsed: (id: string, v: number, floor: number | undefined) => {
      let from = floor ?? -Infinity;
      const a = latest(id, (x) => x.variant === v && x.ts > from);
      if (a) from = a.ts;
      return new Set(
        hints(id)
          .filter((h) => h.variant === v && h.ts > from)
          .map(key),
      ).size;
    },
    requestedSince: (id: string, v: number, after: number | undefined) =>
      hints(id).filter((h) => h.requested && h.variant === v && h.ts > (after ?? -Infinity)).length,
    mistakesSince: (id: string, v: number, after: number) =>
      hints(id)
        .filter((h) => !h.requested && h.variant === v && h.ts > after)
        .map((h) => [h.hint, h.mistake]),
  };
}

/** Every question the session asks, answered by the records and by the plain reading. */
function compare(records: SessionRecords, all: History, floors: (number | undefined)[]): void {
  const want = plain(all);
  const whole = new Map(all.attempts.map((a) => [a.id, a]));
  const idOf = (a: { id?: number } | undefined) => a?.id;
  for (const id of [...EXERCISES, 'never']) {
    const at = (what: string) => `${id} ${what}`;
    expect(records.latest(id)?.ts, at('latest')).toBe(want.latest(id)?.ts);
    expect(records.lastShownVariant(id), at('last shown')).toBe(want.lastShownVariant(id));
    expect(records.missed(id), at('missed')).toBe(want.missed(id));
    expect(records.pendingReveal(id)?.ts, at('pending reveal')).toBe(want.pendingReveal(id)?.ts);
    expect(idOf(records.coded(id, holdsCode)), at('coded')).toBe(
      idOf(want.latest(id, (a) => !a.revealed && holdsCode(a))),
    );
    for (let v = 0; v < VARIANTS; v++) {
      const answered = want.latest(id, (a) => a.variant === v && !a.revealed);
      expect(idOf(records.answered(id, v)), at(`answered ${v}`)).toBe(idOf(answered));
      if (answered) expect(records.answered(id, v)).toEqual(whole.get(answered.id) ?? answered);
      expect(records.latestOn(id, v)?.ts, at(`latest on ${v}`)).toBe(want.latest(id, (a) => a.variant === v)?.ts);
      expect(records.wasShown(id, v), at(`shown ${v}`)).toBe(want.wasShown(id, v));
      if (answered)
        expect(
          records.mistakesSince(id, v, answered.ts).map((h) => [h.hint, h.mistake]),
          at(`mistakes ${v}`),
        ).toEqual(want.mistakesSince(id, v, answered.ts));
      for (const floor of floors) {
        const f = `${v} after ${String(floor)}`;
        expect(records.hintsUsed(id, v, floor), at(`hints used ${f}`)).toBe(want.hintsUsed(id, v, floor));
        expect(records.requestedSince(id, v, floor), at(`requested ${f}`)).toBe(want.requestedSince(id, v, floor));
        expect(records.responseStart(id, v, 5, floor), at(`response start ${f}`)).toBe(
          want.responseStart(id, v, 5, floor),
        );
      }
    }
  }
}

/** Records over a digest of `loaded`, its shown attempts read whole, then `written` added as the session writes. */
function sessionRecords(digest: ReturnType<typeof latestRecords>, loaded: History, written: History): SessionRecords {
  const records = new SessionRecords('b', digest);
  const current = EXERCISES.flatMap((id) => [...Array(VARIANTS).keys()].map((v) => [id, v] as const));
  const ids = new Set(records.missingWhole(current));
  records.addWhole(loaded.attempts.filter((a) => ids.has(a.id as number)));
  expect(records.missingWhole(current)).toEqual([]);
  for (const a of written.attempts) records.addAttempt(a);
  for (const s of written.shown) records.addShown(s);
  for (const h of written.hints) records.addHint(h);
  return records;
}

const join = (a: History, b: History): History => ({
  attempts: [...a.attempts, ...b.attempts],
  shown: [...a.shown, ...b.shown],
  hints: [...a.hints, ...b.hints],
});
const NONE: History = { attempts: [], shown: [], hints: [] };

describe('the session records over the digest of the loaded rows', () => {
  it.each([
    ['in stamp order', 1, 0],
    ['with stamps out of stored order', 2, 6],
    ['with many equal stamps', 3, 1],
    ['on a longer history', 4, 4],
  ])('answer as the whole history does: %s', (_name, seed, spread) => {
    const pick = random(seed);
    const loaded = history(pick, 300, 1000, 1, spread);
    const last = Math.max(...[...loaded.attempts, ...loaded.shown, ...loaded.hints].map((r) => r.ts));
    // The session's rows come after every stored stamp, and its floors are its own stamps.
    const written = history(pick, 40, last + 1, loaded.attempts.length + 1, 0);
    const floors = [undefined, last + 1, last + 30];
    compare(sessionRecords(latestRecords(loaded.attempts, loaded.shown, loaded.hints), loaded, NONE), loaded, [
      undefined,
    ]);
    compare(
      sessionRecords(latestRecords(loaded.attempts, loaded.shown, loaded.hints), loaded, written),
      join(loaded, written),
      floors,
    );
  });

  it('is the same digest made in one pass or extended by rows stored later', () => {
    const pick = random(7);
    const first = history(pick, 200, 1000, 1, 3);
    const later = history(pick, 100, 1300, first.attempts.length + 1, 3);
    const all = join(first, later);
    const once = latestRecords(all.attempts, all.shown, all.hints);
    const base = latestRecords(first.attempts, first.shown, first.hints);
    const before = structuredClone([...base]);
    const extended = extendLatestRecords(base, later.attempts, later.shown, later.hints);
    expect([...extended].sort()).toEqual([...once].sort());
    // The digest it was made from is left as it was.
    expect([...base]).toEqual(before);
  });
});
