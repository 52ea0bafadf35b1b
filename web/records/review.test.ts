import { describe, expect, it } from 'vitest';
import { MonotonicClock } from './clock';
import { Progress } from './progress';
import { buildProgressIndex, type ContentNode } from './progress-index';
import { type HostResult, type Presentation, type ReviewHost, ReviewSession, SessionError } from './review';
import type { AttemptRecord } from './types';

const DAY = 86_400_000;
const T0 = Date.UTC(2026, 4, 1, 8, 30);

const ex = (id: string, concepts: string[], variants = 2): ContentNode => ({ type: 'fenn:exercise', id, concepts, variants });
const gate = (id: string, certifies: string[], exercises: string[]): ContentNode =>
  ({ type: 'fenn:gate', id, certifies, requires: { kind: 'all', exercises } });

const index = buildProgressIndex({
  bookId: 'bk',
  graph: { concepts: { a: { title: 'Area' }, b: { title: 'Base' }, c: { title: 'Cube' } } },
  chapters: [
    { file: 'one.md', children: [ex('ea', ['a']), gate('ga', ['a'], ['ea']), ex('eb', ['b']), gate('gb', ['b'], ['eb'])] },
    { file: 'two.md', children: [ex('ec', ['c']), gate('gc', ['c'], ['ec'])] },
  ],
});

/** A review host over the real progress model, standing in for the reader session. */
class ModelHost implements ReviewHost {
  progress: Progress;
  now = T0 + 30 * DAY;
  readonly clockStamps = new MonotonicClock();
  readonly refused = new Set<string>();
  readonly released: string[] = [];
  private listeners = new Set<() => void>();

  constructor() {
    let p = new Progress(index);
    let ts = T0;
    for (const id of ['ea', 'eb', 'ec']) p = p.applyAttempt(this.row(id, 0, ts++, 'pass', false)).progress;
    this.progress = p;
    this.clockStamps.next(ts);
  }

  private row(exerciseId: string, variant: number, ts: number, status: AttemptRecord['status'], review: boolean, revealed = false): AttemptRecord {
    return { bookId: 'bk', exerciseId, variant, ts, status, parts: [], hintsUsed: 0, revealed, review };
  }

  clock() { return this.now; }
  title(id: string) { return index.concepts.get(id)?.title ?? id; }
  kindOf() { return 'declarative' as const; }
  present(exerciseId: string, variant: number): Presentation {
    if (this.refused.has(exerciseId)) return { presented: false, reason: 'locked' };
    const ts = this.clockStamps.next(this.now);
    this.progress = this.progress.applyShown({ bookId: 'bk', exerciseId, variant, ts });
    const concepts = index.exercises.get(exerciseId)?.concepts ?? [];
    return { presented: true, variant, concepts, ts, repeat: false };
  }
  private record(exerciseId: string, status: AttemptRecord['status'], review: boolean, revealed = false) {
    const variant = this.progress.history(exerciseId).currentVariant;
    const result = this.progress.applyAttempt(this.row(exerciseId, variant, this.clockStamps.next(this.now), status, review, revealed));
    this.progress = result.progress;
    return result;
  }
  async submit(exerciseId: string, answer: unknown, first: boolean): Promise<HostResult> {
    const status = answer === 'grader-error' ? 'grader-error' : answer === 'right' ? 'pass' : 'fail';
    const result = this.record(exerciseId, status, first);
    return { recorded: true, status, ratings: result.ratings, responseMs: 1200 };
  }
  async submitCode(exerciseId: string, code: string, first: boolean) { return this.submit(exerciseId, code, first); }
  async reveal(exerciseId: string, _confirm: boolean, first: boolean) {
    const result = this.record(exerciseId, 'fail', first, true);
    return { ratings: result.ratings, snapshot: { revealed: exerciseId } };
  }
  async runCode() { return { ran: true }; }
  hintsUsed() { return 0; }
  release(exerciseId: string) { this.released.push(exerciseId); }
  since() { return { submissions: 0, passed: false, fresh: true, hints: [] }; }
  due(now: number) { return { items: this.progress.reviewSession(now).items.length, unavailable: [] }; }
  nextDueAt() { return undefined; }
  isDue(id: string, now: number) { return this.progress.conceptState(id, now) === 'due'; }
  subscribe(listener: () => void) { this.listeners.add(listener); return () => { this.listeners.delete(listener); }; }
  poke() { for (const l of this.listeners) l(); }
}

function start(host = new ModelHost()) {
  const queue = host.progress.reviewSession(host.now);
  return { host, session: new ReviewSession(host, host.now, queue.items, queue.unavailable) };
}

describe('review session', () => {
  it('walks the queue, rating only the first answer of each item', async () => {
    const { host, session } = start();
    const begun = await session.begin();
    expect(begun.items.map((i) => `${i.exerciseId}:${i.chapter}`)).toEqual(['ea:one.md', 'ec:two.md', 'eb:one.md']);
    expect(begun.current).toMatchObject({ exerciseId: 'ea', state: 'current', variant: 1, concepts: [{ id: 'a', title: 'Area' }] });

    await expect(session.next()).rejects.toThrow(SessionError);
    await expect(session.next()).rejects.toThrow('review item "ea" is not answered yet: submit an answer or reveal the solution (which rates Again) before next()');

    const first = await session.submit('ea', 'right');
    expect(first.ratings).toMatchObject([{ conceptId: 'a', rating: 'good', state: 'learned' }]);
    const again = await session.submit('ea', 'wrong');
    expect(again.ratings).toEqual([]);
    expect(session.snapshot().current).toMatchObject({ state: 'answered', first: { status: 'pass', hintsUsed: 0, responseMs: 1200 } });

    await session.next();
    await session.reveal('ec', { confirmSpendLast: true });
    expect(session.snapshot().current).toMatchObject({ state: 'answered', first: { status: 'revealed' }, ratings: [{ rating: 'again', state: 'shaky', title: 'Cube' }] });
    await session.next();
    await session.submit('eb', 'grader-error');
    expect(session.snapshot().current?.state).toBe('current');
    await session.submit('eb', 'wrong');
    const done = await session.next();
    expect(done.finished).toBe(true);
    expect(done.current).toBeUndefined();
    expect(done.summary).toMatchObject({
      answered: 3, revealed: 1, stillDue: [], unavailable: [], dueNow: 0,
      strengthened: [{ conceptId: 'a', title: 'Area' }],
    });
    expect(done.summary.needsAnotherLook.map((r) => r.conceptId).sort()).toEqual(['b', 'c']);
    expect(host.released).toEqual(['ea', 'ec', 'eb']);
    expect(Object.isFrozen(done.items[0].ratings[0])).toBe(true);
    expect(host.progress.conceptStatus('c', host.now).learnedState).toBe('shaky');
  });

  it('skips items the host will not present and counts their concepts as still due', async () => {
    const host = new ModelHost();
    host.refused.add('ea');
    const { session } = start(host);
    const snap = await session.begin();
    expect(snap.items[0]).toMatchObject({ state: 'skipped', skipped: 'locked' });
    expect(snap.current?.exerciseId).toBe('ec');
    expect(snap.summary.stillDue).toEqual([{ id: 'a', title: 'Area' }]);
    expect(snap.summary.dueNow).toBe(1);
  });

  it('does not rate an answer for another exercise than the current one', async () => {
    const { session } = start();
    await session.begin();
    const result = await session.submit('eb', 'right');
    expect(result.ratings).toEqual([]);
    expect(session.snapshot().current).toMatchObject({ exerciseId: 'ea', state: 'current' });
  });

  it('tells listeners about its own changes and the host’s, and stops after close', async () => {
    const { host, session } = start();
    const versions: number[] = [];
    session.subscribe((s) => versions.push(s.version));
    await session.begin();
    host.poke();
    expect(versions).toEqual([1, 2]);
    expect(session.itemFor('ea')?.exerciseId).toBe('ea');
    expect(session.itemFor('eb')).toBeUndefined();
    session.close();
    host.poke();
    expect(versions).toEqual([1, 2]);
    expect(host.released).toEqual(['ea']);
  });

  it('keeps going after a failed call', async () => {
    const { host, session } = start();
    await session.begin();
    host.submit = async () => { throw new Error('store is gone'); };
    await expect(session.submit('ea', 'right')).rejects.toThrow('store is gone');
    expect(session.snapshot().current?.state).toBe('current');
    await expect(session.reveal('ea')).resolves.toEqual({ revealed: 'ea' });
  });
});
