// Turning a typed decimal key into the book's decimal mark: on keypads whose region decides
// which of "." and "," they show, the learner may not be able to type the book's mark at all.

/** What the page knows about the device's decimal key. */
export interface DecimalSources {
  /** The host's decimal mark, when it gave one. */
  readonly hostMark?: string;
  /** The default locale's decimal separator. */
  readonly platformMark?: string;
  /** The device hides the region's other key (iPhone, iPad, a touch Mac). */
  readonly regionKeysHidden: boolean;
}

/** The decimal separator of the default locale: the mark in 1.5 written with one decimal. */
export function platformDecimalMark(): string | undefined {
  const text = new Intl.NumberFormat(undefined, {
    minimumFractionDigits: 1,
    maximumFractionDigits: 1,
    useGrouping: false,
  }).format(1.5);
  return /1(\D)5/.exec(text)?.[1];
}

/** The keys to replace by the book's mark. */
export function keysToReplace(bookComma: boolean, sources: DecimalSources): string[] {
  const mark = bookComma ? ',' : '.';
  if (sources.regionKeysHidden) return ['.', ','].filter((k) => k !== mark);
  const platform = sources.hostMark?.trim() || sources.platformMark;
  return platform && platform !== mark ? [platform] : [];
}

/** A field's text and caret after one typed character, when that character is replaced. */
export interface Corrected {
  readonly text: string;
  readonly caret: number;
}

/** The corrected text when exactly one replaceable key was inserted just before the caret, else undefined. */
export function correctTyped(
  text: string,
  caret: number,
  inserted: string | null,
  keys: readonly string[],
  bookComma: boolean,
): Corrected | undefined {
  if (inserted === null || inserted.length !== 1 || !keys.includes(inserted) || caret < 1) return undefined;
  if (text[caret - 1] !== inserted) return undefined;
  const mark = bookComma ? ',' : '.';
  return { text: text.slice(0, caret - 1) + mark + text.slice(caret), caret };
}

const NOTED = new WeakMap<Document, Set<string>>();

/** Whether this is the first corrected decimal mark for the book on this page (the note shows once per book). */
export function firstDecimalNote(doc: Document, bookId: string): boolean {
  const seen = NOTED.get(doc) ?? new Set<string>();
  NOTED.set(doc, seen);
  if (seen.has(bookId)) return false;
  seen.add(bookId);
  return true;
}
