// A polite announcer: tells assistive technology what changed without flooding it. A burst of
// changes is said once, after the last; a text that must be said is never dropped by a newer one.

/** The timer functions the announcer uses; tests and hosts may give their own. */
export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const WINDOW_TIMERS: Timers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** How long a text waits for a newer one before it is said. */
export const ANNOUNCE_DELAY_MS = 500;

/** The debounced writer of one live region. */
export class Announcer {
  private region: HTMLElement | null = null;
  private pending: string | null = null;
  private keep = false;
  private timer: unknown = undefined;
  private last: string | null = null;

  constructor(
    private readonly delay = ANNOUNCE_DELAY_MS,
    private readonly timers: Timers = WINDOW_TIMERS,
  ) {}

  /** The live region the texts are written into. */
  attach(region: HTMLElement | null): void {
    this.region = region;
  }

  /** Says the text after the delay, unless a newer one comes first; a kept text is said regardless. */
  announce(text: string, keep = false): void {
    if (this.pending !== null && this.keep) this.flush();
    this.pending = text;
    this.keep = keep;
    if (this.timer !== undefined) this.timers.clearTimeout(this.timer);
    this.timer = this.timers.setTimeout(() => this.flush(), this.delay);
  }

  /** Writes the pending text now; the same text as last time is marked so that it is read again. */
  flush(): void {
    if (this.timer !== undefined) this.timers.clearTimeout(this.timer);
    this.timer = undefined;
    const text = this.pending;
    this.pending = null;
    this.keep = false;
    if (text === null) return;
    const written = text === this.last ? `${text}\u200b` : text;
    if (this.region) this.region.textContent = written;
    this.last = text;
  }

  /** Stops the timer and forgets the pending text and the region. */
  dispose(): void {
    if (this.timer !== undefined) this.timers.clearTimeout(this.timer);
    this.timer = undefined;
    this.pending = null;
    this.keep = false;
    this.region = null;
  }
}
