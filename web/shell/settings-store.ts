// The reader's settings record, one per learner profile, in the page's local
// storage. Reading never fails; a write the storage refuses is kept in memory
// for the rest of the page's life, so the change still takes effect.

/** The settings record as read back: every field optional, each only when valid. */
export interface ReaderSettings {
  language?: 'en' | 'uk' | 'ru';
  levelStep?: number;
  reviewer?: string;
  pressExamples?: true;
}

/** The languages the reader speaks. */
export const READER_LANGUAGES = ['en', 'uk', 'ru'] as const;
/** The longest reviewer name kept, in characters. */
export const REVIEWER_MAX = 120;

/** The storage key of a profile's settings. */
export const settingsKey = (profile = 'default'): string => `fennwold:settings:${profile}`;

const fallback = new Map<string, unknown>();
const listeners = new Set<() => void>();

/** Only the fields that pass their tests, as the settings record is read back. */
export function cleanSettings(value: unknown): ReaderSettings {
  const out: ReaderSettings = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return out;
  const v = value as Record<string, unknown>;
  if ((READER_LANGUAGES as readonly unknown[]).includes(v.language))
    out.language = v.language as ReaderSettings['language'];
  // 0 is "as the book says", the same as no step, so it reads back as absent.
  if (v.levelStep === -1 || v.levelStep === 1) out.levelStep = v.levelStep;
  if (typeof v.reviewer === 'string' && v.reviewer.trim() !== '')
    out.reviewer = [...v.reviewer.trim()].slice(0, REVIEWER_MAX).join('');
  if (v.pressExamples === true) out.pressExamples = true;
  return out;
}

/** A profile's settings: the page's kept copy after a refused write, else the stored record. */
export function readSettings(storage: Storage | undefined, profile = 'default'): ReaderSettings {
  if (fallback.has(profile)) return cleanSettings(fallback.get(profile));
  try {
    const text = storage?.getItem(settingsKey(profile));
    return text == null ? {} : cleanSettings(JSON.parse(text));
  } catch {
    return {};
  }
}

/** Replaces a profile's whole settings record and tells every reader of settings. */
export function writeSettings(storage: Storage | undefined, profile: string, record: ReaderSettings): void {
  try {
    if (!storage) throw new Error('no storage');
    storage.setItem(settingsKey(profile), JSON.stringify(record));
    fallback.delete(profile);
  } catch {
    fallback.set(profile, { ...record });
  }
  for (const listener of [...listeners]) listener();
}

/** Called after every settings write (of any profile); gives a function that stops it. */
export function onSettingsChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
