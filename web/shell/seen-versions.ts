// The version of each book the learner saw last, so that a newer one can say what is new.
import { whatsNewSince } from '../library/version';

/** The local storage key of the seen versions. */
export const SEEN_KEY = 'fennwold:seen-versions';
/** The most books whose seen version is kept; the oldest go first. */
export const MAX_SEEN = 200;

/** A book's notes since the version seen before it. */
export interface WhatsNew {
  since: string;
  notes: { version: string; note: string }[];
}

interface Seen {
  version: string;
  at: number;
}

const isSeen = (v: unknown): v is Seen =>
  typeof v === 'object' && v !== null && typeof (v as Seen).version === 'string' && typeof (v as Seen).at === 'number';

function readSeen(storage: Storage | undefined): Record<string, Seen> {
  const out: Record<string, Seen> = {};
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(SEEN_KEY) ?? '{}');
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return out;
    for (const [key, value] of Object.entries(parsed))
      if (isSeen(value))
        Object.defineProperty(out, key, { value, enumerable: true, writable: true, configurable: true });
  } catch {
    // Unreadable storage has seen nothing.
  }
  return out;
}

/** Notes the book as seen at its version and gives what is new since the version seen before, if anything. */
export function noteSeen(
  storage: Storage | undefined,
  manifest: { id: string; language: string; version: string; whatsNew?: { version: string; note: string }[] },
  at: number,
): WhatsNew | undefined {
  const key = `${manifest.id}@${manifest.language}`;
  const all = readSeen(storage);
  const before = Object.hasOwn(all, key) ? all[key].version : undefined;
  if (before !== manifest.version) {
    let entries = Object.entries({ ...all, [key]: { version: manifest.version, at } });
    if (entries.length > MAX_SEEN) entries = entries.sort((a, b) => a[1].at - b[1].at).slice(entries.length - MAX_SEEN);
    try {
      storage?.setItem(SEEN_KEY, JSON.stringify(Object.fromEntries(entries)));
    } catch {
      // Not remembering a version only shows its notes again next time.
    }
  }
  if (before === undefined) return undefined;
  const notes = whatsNewSince(manifest.whatsNew, before, manifest.version);
  return notes.length > 0 ? { since: before, notes } : undefined;
}
