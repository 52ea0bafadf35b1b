// A chain of calls run one after another, each once everything queued before it has
// settled; a failure goes to its own caller only and never blocks the next call.

/** Runs work after every call queued before it; answers the work's own outcome. */
export type CallQueue = <T>(work: () => Promise<T> | T) => Promise<T>;

/** A new queue; `guard` runs before each call and may refuse it by throwing. */
export function callQueue(guard?: () => void): CallQueue {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(work: () => Promise<T> | T): Promise<T> => {
    const result = tail.then(() => {
      guard?.();
      return work();
    });
    tail = result.then(
      () => undefined,
      () => undefined,
    );
    return result;
  };
}
