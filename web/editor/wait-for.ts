// Waiting for something to happen in the page, for the editor's self-test.

/** Calls the probe at once and every 50 ms until it answers a truthy value; fails after `limit` ms. */
export function waitFor<T>(what: string, probe: () => T | undefined | null | false, limit = 30000): Promise<T> {
  const started = Date.now();
  return new Promise<T>((resolve, reject) => {
    const tick = () => {
      let answer: T | undefined | null | false;
      try {
        answer = probe();
      } catch (e) {
        reject(e);
        return;
      }
      if (answer) return resolve(answer);
      if (Date.now() - started >= limit)
        return reject(new Error(`${what} did not happen within ${Math.round(limit / 1000)} s`));
      setTimeout(tick, 50);
    };
    tick();
  });
}
