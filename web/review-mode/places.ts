// Where a thread is, in the reviewer's words, and the day a review copy was built.
import { BOOK_CHAPTER } from '../editorial/names';
import type { Anchor } from '../editorial/problems';
import type { RecordChapter } from '../editorial/record';
import type { Words } from '../i18n/words';

/** The words of the mode's own key family. */
export const rv = (words: Words, key: string, params?: Record<string, unknown>): string =>
  words.t(`editorial.${key}`, params as never);

/** The text of where a thread is: the whole book, a block, a section, words, or the whole chapter. */
export function placeText(
  words: Words,
  chapter: string,
  anchor: Anchor | undefined,
  recordChapter: RecordChapter | undefined,
  blockLabel: (id: string) => string | undefined,
): string {
  if (chapter === BOOK_CHAPTER) return rv(words, 'wholeBook');
  if (anchor?.block !== undefined)
    return rv(words, 'block', { label: blockLabel(anchor.block) ?? anchor.block, id: anchor.block });
  if (anchor?.section !== undefined) {
    const wanted = anchor.section.toLowerCase();
    const section = recordChapter?.sections.find((s) => s.label.toLowerCase() === wanted);
    return rv(words, 'section', { title: section?.title.trim() || anchor.section });
  }
  if (anchor?.quote !== undefined) return rv(words, 'words');
  return rv(words, 'wholeChapter');
}

const LOCALES: Record<string, string> = { en: 'en-GB', uk: 'uk', ru: 'ru' };

/** A build day "YYYY-MM-DD" as day, month name and year in the language; the raw text when it is not a date. */
export function dayText(day: string, language: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!m) return day;
  const date = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  if (date.getUTCDate() !== Number(m[3]) || date.getUTCMonth() !== Number(m[2]) - 1) return day;
  try {
    return dayFormat(LOCALES[language] ?? 'en-GB').format(date);
  } catch {
    return day;
  }
}

// One formatter per locale. The locale's own long date style (day, month name, year) is taken
// rather than asking for those fields one by one: the engine then skips building a pattern
// generator, which in the window cost the panel's first render tens of milliseconds.
const DAY_FORMATS = new Map<string, Intl.DateTimeFormat>();
function dayFormat(locale: string): Intl.DateTimeFormat {
  let format = DAY_FORMATS.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { dateStyle: 'long', timeZone: 'UTC' });
    DAY_FORMATS.set(locale, format);
  }
  return format;
}
