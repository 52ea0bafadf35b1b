// The kept random draws of the books' explores, in the page's local storage:
// per book, per explore, how many times the learner asked for a new draw.

/** Book id -> explore id -> draw counter. */
export type KeptDraws = Record<string, Record<string, number>>;

/** The local-storage key under which the draw counters of every book are kept. */
export const DRAWS_KEY = 'fennwold:draws';
/** The largest draw counter kept; a larger one read back from storage is dropped. */
export const MAX_DRAW = 1000000;

const isCounter = (n: unknown): n is number => Number.isInteger(n) && (n as number) >= 1 && (n as number) <= MAX_DRAW;
const put = (target: Record<string, unknown>, key: string, value: unknown) =>
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });

/** Only the counters that are whole numbers from 1 to 1000000, and books left with any. */
export function cleanDraws(value: unknown): KeptDraws {
  const out: KeptDraws = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return out;
  for (const [book, explores] of Object.entries(value)) {
    if (typeof explores !== 'object' || explores === null || Array.isArray(explores)) continue;
    const kept: Record<string, number> = {};
    for (const [explore, n] of Object.entries(explores)) if (isCounter(n)) put(kept, explore, n);
    if (Object.keys(kept).length > 0) put(out, book, kept);
  }
  return out;
}

/** Every kept draw. */
export function readDraws(storage: Storage | undefined): KeptDraws {
  try {
    return cleanDraws(JSON.parse(storage?.getItem(DRAWS_KEY) ?? '{}'));
  } catch {
    return {};
  }
}

/** Replaces every kept draw; nothing left removes the key. Storage failures are ignored. */
export function replaceDraws(storage: Storage | undefined, draws: KeptDraws): void {
  const kept = cleanDraws(draws);
  try {
    if (Object.keys(kept).length === 0) storage?.removeItem(DRAWS_KEY);
    else storage?.setItem(DRAWS_KEY, JSON.stringify(kept));
  } catch {
    // A full or refusing storage keeps the old draws.
  }
}
