// Hooks that keep a page current as time passes: the present time on a fixed tick, and the due
// reviews of a session watched the way the app bar needs them.
import { useEffect, useRef, useState } from 'preact/hooks';
import { DUE_REFRESH_MS, DueReviews, type DueReviewsValue, type DueSource } from './due-reviews';

/** The clock read again every `ms` milliseconds (30 s unless told), re-rendering the caller each time. */
export function useTicking(clock: () => number, ms: number = DUE_REFRESH_MS): number {
  // The latest clock is read on each tick, so a caller may pass a new function every render.
  const latest = useRef(clock);
  latest.current = clock;
  const [now, setNow] = useState(clock);
  useEffect(() => {
    const timer = setInterval(() => setNow(latest.current()), ms);
    return () => clearInterval(timer);
  }, [ms]);
  return now;
}

/** The due count and next due time of a session (or none), kept current by a `DueReviews` watcher. */
export function useDueReviews(source: DueSource | null, clock: () => number): DueReviewsValue {
  const latest = useRef(clock);
  latest.current = clock;
  const [watcher] = useState(
    () =>
      new DueReviews({
        now: () => latest.current(),
        setInterval: (run, ms) => setInterval(run, ms),
        clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
        doc: typeof document === 'undefined' ? undefined : document,
        win: typeof window === 'undefined' ? undefined : window,
      }),
  );
  useEffect(() => watcher.watch(source), [watcher, source]);
  useEffect(() => () => watcher.stop(), [watcher]);
  return watcher.value.value;
}
