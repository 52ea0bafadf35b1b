// The reading places of the learner's books, in the page's local storage:
// where the learner was in each book, by book id and language.

/** Where the learner was in a book. */
export interface ReadingPlace {
  chapter: string;
  number?: number;
  title: string;
  section?: string;
  sectionTitle?: string;
  at: number;
}

/** The local storage key of the reading places. */
export const PLACES_KEY = 'fennwold:places';
/** The most reading places kept; the oldest go first. */
export const MAX_PLACES = 200;

/** Whether a stored value is a place record (others are dropped when read). */
export function isPlace(value: unknown): value is ReadingPlace {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const v = value as Record<string, unknown>;
  return (
    typeof v.chapter === 'string' &&
    typeof v.title === 'string' &&
    typeof v.at === 'number' &&
    (v.number === undefined || typeof v.number === 'number')
  );
}

/** A copy of every valid place, by place key. */
export function readPlaces(storage: Storage | undefined): Record<string, ReadingPlace> {
  const out: Record<string, ReadingPlace> = {};
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(PLACES_KEY) ?? '{}');
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return out;
    for (const [key, place] of Object.entries(parsed)) {
      if (isPlace(place))
        Object.defineProperty(out, key, { value: { ...place }, enumerable: true, writable: true, configurable: true });
    }
  } catch {
    // Unreadable storage holds no places.
  }
  return out;
}

/**
 * Replaces every place: entries with an empty key or an invalid place are
 * dropped, the oldest go when there are more than 200, and nothing left
 * removes the key. Storage failures are ignored.
 */
export function replacePlaces(storage: Storage | undefined, places: Record<string, unknown>): void {
  let kept = Object.entries(places).filter((e): e is [string, ReadingPlace] => e[0] !== '' && isPlace(e[1]));
  if (kept.length > MAX_PLACES) kept = [...kept].sort((a, b) => a[1].at - b[1].at).slice(kept.length - MAX_PLACES);
  try {
    if (kept.length === 0) storage?.removeItem(PLACES_KEY);
    else storage?.setItem(PLACES_KEY, JSON.stringify(Object.fromEntries(kept)));
  } catch {
    // A full or refusing storage keeps the old places.
  }
}

/** The place key of a book in a language. */
export const placeKey = (bookId: string, language: string): string => `${bookId}@${language}`;

/**
 * The place of a book in a language. With `migrate`, a place kept under the
 * bare book id by older versions moves to the full key when that has none.
 */
export function placeOf(
  storage: Storage | undefined,
  bookId: string,
  language: string,
  migrate = false,
): ReadingPlace | undefined {
  const places = readPlaces(storage);
  const key = placeKey(bookId, language);
  if (Object.hasOwn(places, key)) return places[key];
  if (!Object.hasOwn(places, bookId)) return undefined;
  const legacy = places[bookId];
  if (migrate) {
    const moved: Record<string, ReadingPlace> = { ...places, [key]: legacy };
    delete moved[bookId];
    replacePlaces(storage, moved);
  }
  return legacy;
}

/** Where a book opens again: the chapter and section of its place (the full key first, then the bare id). */
export function resumePoint(
  storage: Storage | undefined,
  bookId: string,
  language: string,
): { chapter: string; section?: string } | undefined {
  const places = readPlaces(storage);
  const key = placeKey(bookId, language);
  const place = Object.hasOwn(places, key) ? places[key] : Object.hasOwn(places, bookId) ? places[bookId] : undefined;
  if (!place) return undefined;
  return place.section === undefined ? { chapter: place.chapter } : { chapter: place.chapter, section: place.section };
}

/** Records where the learner is in a book; the same place again writes nothing, not even a new time. */
export function recordPlace(storage: Storage | undefined, bookId: string, language: string, place: ReadingPlace): void {
  const places = readPlaces(storage);
  const key = placeKey(bookId, language);
  const old = Object.hasOwn(places, key) ? places[key] : undefined;
  if (
    old &&
    old.chapter === place.chapter &&
    old.section === place.section &&
    old.title === place.title &&
    old.number === place.number &&
    old.sectionTitle === place.sectionTitle
  )
    return;
  replacePlaces(storage, { ...places, [key]: place });
}
