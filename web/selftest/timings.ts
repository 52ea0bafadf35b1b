// The page's own timings of opening a book, filled in as the reader reaches each step, and the
// wait for the reader to settle before the checks begin.
import { pollUntil } from './poll';

/** The page's mark when the package opener starts. */
export const MARK_OPEN = 'fennwold:open-package';
/** The page's mark when the package opener is done. */
export const MARK_OPENED = 'fennwold:package-opened';
/** How often the watcher looks, and for how long at most. */
export const WATCH_INTERVAL_MS = 5;
/** How long the timing watcher looks at most. */
export const WATCH_LIMIT_MS = 120_000;
/** How long the runner waits for the reader to settle before its checks. */
export const SETTLE_MS = 30_000;

/** What the watcher reads: the page's marks and clock, its root element and a timer. */
export interface TimingPage {
  performance: Pick<Performance, 'now' | 'getEntriesByName'>;
  root: Pick<Element, 'getAttribute'>;
  setInterval: (fn: () => void, ms: number) => unknown;
  clearInterval: (id: never) => void;
}

function firstMark(page: TimingPage, name: string): number | undefined {
  const [entry] = page.performance.getEntriesByName(name, 'mark');
  return entry?.startTime;
}

/**
 * Fills `timings` with the pass's open timings (`suffix` "" or "AfterReload") as their moments
 * come, until the session is ready or the limit passes; answers a function that stops it.
 */
export function watchTimings(
  page: TimingPage,
  timings: Record<string, number>,
  suffix: string,
  limitMs = WATCH_LIMIT_MS,
): () => void {
  const names = {
    pageToOpen: `pageToOpen${suffix}Ms`,
    openPackage: `openPackage${suffix}Ms`,
    bookShown: `openToBookShown${suffix}Ms`,
    sessionReady: `openToSessionReady${suffix}Ms`,
  };
  const started = page.performance.now();
  let stopped = false;
  const tick = () => {
    if (stopped) return;
    const now = page.performance.now();
    const open = firstMark(page, MARK_OPEN);
    if (open !== undefined) {
      timings[names.pageToOpen] ??= Math.round(open);
      const opened = firstMark(page, MARK_OPENED);
      if (opened !== undefined) timings[names.openPackage] ??= Math.round(opened - open);
      if (page.root.getAttribute('data-book-source') === 'package') timings[names.bookShown] ??= Math.round(now - open);
      if (page.root.getAttribute('data-session') === 'ready') timings[names.sessionReady] ??= Math.round(now - open);
    }
    if (timings[names.sessionReady] !== undefined || now - started >= limitMs) stop();
  };
  const id = page.setInterval(tick, WATCH_INTERVAL_MS);
  const stop = () => {
    stopped = true;
    page.clearInterval(id as never);
  };
  tick();
  return stop;
}

/**
 * Waits up to 30 s for the reader to settle: the book's source known, and for a package its
 * session no longer pending. A timeout is not an error, and a page that mounts no app root has
 * nothing that could ever set these attributes, so the wait ends at once there.
 */
export async function settleReader(root: Pick<Element, 'getAttribute'>, appRoot: boolean, limitMs = SETTLE_MS) {
  if (!appRoot) return;
  const settled = (name: string, busy: string) => {
    const value = root.getAttribute(name);
    return value !== null && value !== busy ? value : null;
  };
  try {
    const source = await pollUntil('the reader to settle', () => settled('data-book-source', 'opening'), limitMs);
    if (source === 'package')
      await pollUntil('the session to settle', () => settled('data-session', 'pending'), limitMs);
  } catch {
    // The checks that follow report what did not settle.
  }
}
