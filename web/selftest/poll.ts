// Waiting for the page to reach a state, with a time limit that names what was awaited.
import { SelfTestFailure } from './results';

/** The clock and timer a poll uses; tests pass their own. */
export interface PollTimer {
  now: () => number;
  sleep: (ms: number) => Promise<void>;
}

const realTimer: PollTimer = {
  now: () => performance.now(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

/**
 * Calls `probe` at once and then every `intervalMs` until it answers something other than
 * undefined or null; throws "timed out after … ms waiting for <description>" past the limit.
 */
export async function pollUntil<T>(
  description: string,
  probe: () => T | undefined | null | Promise<T | undefined | null>,
  timeoutMs: number,
  intervalMs = 50,
  timer: PollTimer = realTimer,
): Promise<T> {
  const start = timer.now();
  for (;;) {
    const value = await probe();
    if (value !== undefined && value !== null) return value;
    if (timer.now() - start >= timeoutMs) {
      throw new SelfTestFailure(`timed out after ${timeoutMs} ms waiting for ${description}`);
    }
    await timer.sleep(intervalMs);
  }
}
