// Typesetting a long chapter's formulas after its first screen is painted: the first formulas
// are set at once, the rest show their TeX until they are set in short slices of idle time,
// in document order, so the chapter reaches the screen without waiting for every formula.
import { createContext } from 'preact';

/** Formulas typeset at once before the rest wait. */
export const FIRST_FORMULAS = 40;
/** How long one slice of deferred typesetting may run. */
export const SLICE_MS = 12;

/** Hands out places in the first screen and runs the waiting formulas later. */
export class MathDeferral {
  private admitted = 0;
  private readonly queue: { set: () => void; typeset: () => void }[] = [];
  private scheduled = false;

  constructor(
    private readonly first = FIRST_FORMULAS,
    private readonly later: (run: () => void) => void = (run) => requestAnimationFrame(() => setTimeout(run, 0)),
  ) {}

  /** Whether one more formula may be typeset now. */
  admit(): boolean {
    if (this.admitted >= this.first) return false;
    this.admitted += 1;
    return true;
  }

  /** Queues a formula: `typeset` fills the cache, `set` shows it. */
  enqueue(typeset: () => void, set: () => void): void {
    this.queue.push({ typeset, set });
    if (!this.scheduled) {
      this.scheduled = true;
      this.later(() => this.slice());
    }
  }

  /** Formulas still waiting (for tests). */
  get waiting(): number {
    return this.queue.length;
  }

  private slice(): void {
    const until = performance.now() + SLICE_MS;
    const done: (() => void)[] = [];
    while (this.queue.length > 0 && (done.length === 0 || performance.now() < until)) {
      const next = this.queue.shift()!;
      next.typeset();
      done.push(next.set);
    }
    for (const set of done) set();
    if (this.queue.length > 0) setTimeout(() => this.slice(), 0);
    else this.scheduled = false;
  }
}

/** The deferral in force for the formulas below; none means every formula is set at once. */
export const MathDeferralContext = createContext<MathDeferral | null>(null);
