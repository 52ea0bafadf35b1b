// Waiting until what the page wrote is in the profile's database file, read natively.
import { SelfTestFailure } from './results';
import type { PollTimer } from './poll';

/** How long a write may take to reach the file, and how often the file is read meanwhile. */
export const COMMIT_LIMIT_MS = 10_000;
/** How often the file is read while waiting. */
export const COMMIT_INTERVAL_MS = 100;

const realTimer: PollTimer = {
  now: () => performance.now(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

/**
 * Reads every 100 ms until `test` holds for the reading; answers the reading and the
 * milliseconds it took. After 10 s fails with "<what> was not committed to the database file
 * within 10 s", the last reading as detail.
 */
export async function waitForCommit<T>(
  what: string,
  read: () => Promise<T>,
  test: (reading: T) => boolean,
  timer: PollTimer = realTimer,
): Promise<{ reading: T; ms: number }> {
  const start = timer.now();
  for (;;) {
    const reading = await read();
    const ms = Math.round(timer.now() - start);
    if (test(reading)) return { reading, ms };
    if (ms >= COMMIT_LIMIT_MS)
      throw new SelfTestFailure(`${what} was not committed to the database file within 10 s`, reading);
    await timer.sleep(COMMIT_INTERVAL_MS);
  }
}
