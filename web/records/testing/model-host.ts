// A review host over the real progress model, standing in for the reader session in tests of
// the review session and the review page: three exercises on three concepts, each passed once
// thirty days before the host's clock.
import { MonotonicClock } from '../clock';
import { Progress } from '../progress';
import { buildProgressIndex, type ContentNode } from '../progress-index';
import type { HostResult, Presentation, ReviewHost } from '../review';
import type { AttemptRecord } from '../types';

/** A day in milliseconds. */
export const DAY = 86_400_000;
/** The moment the test history starts. */
export const T0 = Date.UTC(2026, 4, 1, 8, 30);

const ex = (id: string, concepts: string[], variants = 2): ContentNode => ({
  type: 'fenn:exercise',
  id,
  concepts,
  variants,
});
const gate = (id: string, certifies: string[], exercises: string[]): ContentNode => ({
  type: 'fenn:gate',
  id,
  certifies,
  requires: { kind: 'all', exercises },
});

/** The test book: three exercises, each with a checkpoint on its own concept, in two chapters. */
export const index = buildProgressIndex({
  bookId: 'bk',
  graph: { concepts: { a: { title: 'Area' }, b: { title: 'Base' }, c: { title: 'Cube' } } },
  chapters: [
    {
      file: 'one.md',
      children: [ex('ea', ['a']), gate('ga', ['a'], ['ea']), ex('eb', ['b']), gate('gb', ['b'], ['eb'])],
    },
    { file: 'two.md', children: [ex('ec', ['c']), gate('gc', ['c'], ['ec'])] },
  ],
});

/** A review host over the real progress model, standing in for the reader session. */
export class ModelHost implements ReviewHost {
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

  private row(
    exerciseId: string,
    variant: number,
    ts: number,
    status: AttemptRecord['status'],
    review: boolean,
    revealed = false,
  ): AttemptRecord {
    return { bookId: 'bk', exerciseId, variant, ts, status, parts: [], hintsUsed: 0, revealed, review };
  }

  clock() {
    return this.now;
  }
  title(id: string) {
    return index.concepts.get(id)?.title ?? id;
  }
  kindOf() {
    return 'declarative' as const;
  }
  present(exerciseId: string, variant: number): Presentation {
    if (this.refused.has(exerciseId)) return { presented: false, reason: 'locked' };
    const ts = this.clockStamps.next(this.now);
    this.progress = this.progress.applyShown({ bookId: 'bk', exerciseId, variant, ts });
    const concepts = index.exercises.get(exerciseId)?.concepts ?? [];
    return { presented: true, variant, concepts, ts, repeat: false };
  }
  private record(exerciseId: string, status: AttemptRecord['status'], review: boolean, revealed = false) {
    const variant = this.progress.history(exerciseId).currentVariant;
    const result = this.progress.applyAttempt(
      this.row(exerciseId, variant, this.clockStamps.next(this.now), status, review, revealed),
    );
    this.progress = result.progress;
    return result;
  }
  async submit(exerciseId: string, answer: unknown, first: boolean): Promise<HostResult> {
    const status = answer === 'grader-error' ? 'grader-error' : answer === 'right' ? 'pass' : 'fail';
    const result = this.record(exerciseId, status, first);
    return { recorded: true, status, ratings: result.ratings, responseMs: 1200 };
  }
  async submitCode(exerciseId: string, code: string, first: boolean) {
    return this.submit(exerciseId, code, first);
  }
  async reveal(exerciseId: string, _confirm: boolean, first: boolean) {
    const result = this.record(exerciseId, 'fail', first, true);
    return { ratings: result.ratings, snapshot: { revealed: exerciseId } };
  }
  async runCode() {
    return { ran: true };
  }
  hintsUsed() {
    return 0;
  }
  release(exerciseId: string) {
    this.released.push(exerciseId);
  }
  since() {
    return { submissions: 0, passed: false, fresh: true, hints: [] };
  }
  due(now: number) {
    return { items: this.progress.reviewSession(now).items.length, unavailable: [] };
  }
  nextDueAt() {
    return undefined;
  }
  isDue(id: string, now: number) {
    return this.progress.conceptState(id, now) === 'due';
  }
  subscribe(listener: () => void) {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }
  poke() {
    for (const l of this.listeners) l();
  }
}
