// How many review questions are due and when the next comes, kept current: every 30 seconds,
// when the session changes, when the page is shown again and when the window gets the focus.
import { signal, type ReadonlySignal } from '@preact/signals';

/** What the session tells about due reviews. */
export interface DueSource {
  due(now: number): { readonly count: number; readonly next?: number };
  /** Calls `listener` after every change of the session; answers the unsubscribe function. */
  subscribe?(listener: () => void): () => void;
}

/** The due count and the next due time. */
export interface DueReviewsValue {
  readonly count: number;
  readonly next?: number;
}

/** The refresh interval. */
export const DUE_REFRESH_MS = 30_000;

/** The timer and page events the watcher uses. */
export interface DueEnvironment {
  readonly now: () => number;
  readonly setInterval: (run: () => void, ms: number) => unknown;
  readonly clearInterval: (handle: unknown) => void;
  readonly doc?: Document;
  readonly win?: Window;
}

/** A watcher of one session's due reviews. */
export class DueReviews {
  private readonly current = signal<DueReviewsValue>({ count: 0 });
  private timer: unknown;
  private source: DueSource | null = null;
  private unsubscribe: (() => void) | undefined;
  private readonly refreshNow = () => this.refresh();
  private readonly onVisible = () => {
    if (this.env.doc?.visibilityState !== 'hidden') this.refresh();
  };

  /** The latest value; it changes only when the count or the next time changes. */
  readonly value: ReadonlySignal<DueReviewsValue> = this.current;

  constructor(private readonly env: DueEnvironment) {}

  /** Watches this session (or none) from now on. */
  watch(source: DueSource | null): void {
    this.unsubscribe?.();
    this.source = source;
    this.unsubscribe = source?.subscribe?.(this.refreshNow);
    if (this.timer === undefined) {
      this.timer = this.env.setInterval(this.refreshNow, DUE_REFRESH_MS);
      this.env.doc?.addEventListener('visibilitychange', this.onVisible);
      this.env.win?.addEventListener('focus', this.refreshNow);
    }
    this.refresh();
  }

  /** Reads the session again. */
  refresh(): void {
    const got = this.source ? this.source.due(this.env.now()) : { count: 0 };
    const old = this.current.peek();
    if (old.count !== got.count || old.next !== got.next) this.current.value = { count: got.count, next: got.next };
  }

  /** Stops watching. */
  stop(): void {
    this.unsubscribe?.();
    this.unsubscribe = undefined;
    if (this.timer !== undefined) this.env.clearInterval(this.timer);
    this.timer = undefined;
    this.env.doc?.removeEventListener('visibilitychange', this.onVisible);
    this.env.win?.removeEventListener('focus', this.refreshNow);
  }
}
