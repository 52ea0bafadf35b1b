// The self-test reads every book in scroll mode and leaves the learner's own choice as it was.

/** The local storage key of the reader's reading mode. */
export const READING_KEY = 'fennwold:reading';
/** The key that keeps the learner's reading mode while a self-test reads in scroll mode. */
export const KEPT_READING_KEY = 'fennwold:reading:before-self-test';

type StorageLike = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

// Storage may refuse (full, or turned off); the self-test goes on either way.
function quietly(step: () => void): void {
  try {
    step();
  } catch {
    // The reading mode is a convenience; a refused write must not end the run.
  }
}

/** Keeps the learner's reading mode (once: a second pass finds it kept) and switches to scroll. */
export function keepReadingMode(storage: StorageLike): void {
  quietly(() => {
    if (storage.getItem(KEPT_READING_KEY) === null)
      storage.setItem(KEPT_READING_KEY, storage.getItem(READING_KEY) ?? '');
  });
  quietly(() => storage.setItem(READING_KEY, 'scroll'));
}

/** Puts the kept reading mode back, removing the key when the learner had none. */
export function restoreReadingMode(storage: StorageLike): void {
  quietly(() => {
    const kept = storage.getItem(KEPT_READING_KEY);
    if (kept === null) return;
    if (kept === '') storage.removeItem(READING_KEY);
    else storage.setItem(READING_KEY, kept);
    storage.removeItem(KEPT_READING_KEY);
  });
}
