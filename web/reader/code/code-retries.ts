// The code exercises a learner chose to write again after passing: book → exercise → variant,
// kept in the page's storage so that a reload keeps the card in retry mode.
import { createContext } from 'preact';

/** The storage key. */
export const CODE_RETRIES_KEY = 'fennwold:code-retries';

type Retries = Record<string, Record<string, number>>;

const isVariant = (v: unknown): v is number => typeof v === 'number' && Number.isSafeInteger(v) && v >= 0;
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** What the store holds, with anything malformed dropped; unreadable storage is empty. */
export function readRetries(storage: Storage | undefined): Retries {
  let raw: unknown;
  try {
    raw = JSON.parse(storage?.getItem(CODE_RETRIES_KEY) ?? 'null');
  } catch {
    return {};
  }
  if (!isObject(raw)) return {};
  const out: Retries = {};
  for (const [book, exercises] of Object.entries(raw)) {
    if (!isObject(exercises)) continue;
    const kept = Object.fromEntries(Object.entries(exercises).filter(([, v]) => isVariant(v))) as Record<
      string,
      number
    >;
    if (Object.keys(kept).length > 0) out[book] = kept;
  }
  return out;
}

function write(storage: Storage | undefined, retries: Retries): void {
  try {
    if (Object.keys(retries).length === 0) storage?.removeItem(CODE_RETRIES_KEY);
    else storage?.setItem(CODE_RETRIES_KEY, JSON.stringify(retries));
  } catch {
    // A refused write only forgets a retry choice.
  }
}

/** The retry store over a storage. */
export function codeRetries(storage: Storage | undefined) {
  return {
    /** Whether the learner chose to write this variant again. */
    marked: (book: string, exercise: string, variant: number) => readRetries(storage)[book]?.[exercise] === variant,
    /** Marks a variant as being written again (ignored without a book or exercise id). */
    mark(book: string, exercise: string, variant: number) {
      if (book === '' || exercise === '' || !isVariant(variant)) return;
      const all = readRetries(storage);
      all[book] = { ...all[book], [exercise]: variant };
      write(storage, all);
    },
    /** Forgets an exercise's mark. */
    clear(book: string, exercise: string) {
      const all = readRetries(storage);
      if (all[book]?.[exercise] === undefined) return;
      delete all[book][exercise];
      if (Object.keys(all[book]).length === 0) delete all[book];
      write(storage, all);
    },
  };
}

/** The storage the retry choices are kept in, handed down by the screen (none: not kept). */
export const RetryStorageContext = createContext<Storage | undefined>(undefined);
