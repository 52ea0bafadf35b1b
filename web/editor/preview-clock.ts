// The preview's clock: the system time plus an offset the author moves forward to see reviews fall
// due. The offset lives in the page's session storage, so it survives a reload of the window.

/** The session storage key of the clock's offset, in milliseconds as decimal text. */
export const CLOCK_OFFSET_KEY = 'fennwold-preview-clock-offset';

const DAY_MS = 86_400_000;
const HOUR_MS = 3_600_000;

/** The clock the preview's reader runs on. */
export interface PreviewClock {
  now(): number;
  readonly offsetMs: number;
  set(ms: number): void;
  move(ms: number): void;
  reset(): void;
  /** Calls the listener after every change of the offset; answers the function that removes it. */
  onChange(listener: (offsetMs: number) => void): () => void;
}

/** How the author tools write an offset: now, +2 days, -1 day, +36 h. */
export function offsetText(ms: number): string {
  if (ms === 0) return 'now';
  const sign = ms < 0 ? '-' : '+';
  const size = Math.abs(ms);
  if (size % DAY_MS === 0) {
    const days = size / DAY_MS;
    return `${sign}${days} ${days === 1 ? 'day' : 'days'}`;
  }
  return `${sign}${Math.round(size / HOUR_MS)} h`;
}

function readOffset(storage: Storage | undefined): number {
  try {
    const value = Number(storage?.getItem(CLOCK_OFFSET_KEY) ?? '0');
    return Number.isFinite(value) ? value : 0;
  } catch {
    return 0;
  }
}

/** Makes the preview clock over the session storage and the system time given. */
export function createPreviewClock(storage: Storage | undefined, systemNow: () => number = Date.now): PreviewClock {
  let offset = readOffset(storage);
  const listeners: ((offsetMs: number) => void)[] = [];
  const clock: PreviewClock = {
    now: () => systemNow() + offset,
    get offsetMs() {
      return offset;
    },
    set(ms) {
      offset = ms;
      try {
        if (ms === 0) storage?.removeItem(CLOCK_OFFSET_KEY);
        else storage?.setItem(CLOCK_OFFSET_KEY, String(ms));
      } catch {
        // A storage that refuses only costs the offset a reload.
      }
      for (const listener of [...listeners]) listener(offset);
    },
    move: (ms) => clock.set(offset + ms),
    reset: () => clock.set(0),
    onChange(listener) {
      listeners.push(listener);
      return () => {
        const at = listeners.indexOf(listener);
        if (at >= 0) listeners.splice(at, 1);
      };
    },
  };
  return clock;
}
