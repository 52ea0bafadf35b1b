// Books of one series on the shelf: their order, the book before, and the lines that say so.
import type { Words } from '../i18n/words';
import { editionLabel, seriesLabel } from '../i18n/words';
import type { Series } from '../reader/package';
import type { Card } from './cards';

/** A card's series key: the series id and its edition. */
export const cardSeriesKey = (card: Card | undefined): string | undefined =>
  card?.series ? `${card.series.id}#${card.edition ?? 1}` : undefined;

/** Entries with the same series key gathered at the place of the first, by series number; the rest stay put. */
export function seriesOrder<E extends { card?: Card }>(entries: readonly E[]): E[] {
  const groups = new Map<string, E[]>();
  for (const e of entries) {
    const key = cardSeriesKey(e.card);
    if (key !== undefined) groups.set(key, [...(groups.get(key) ?? []), e]);
  }
  const out: E[] = [];
  for (const e of entries) {
    const key = cardSeriesKey(e.card);
    if (key === undefined) out.push(e);
    else if (groups.has(key)) {
      out.push(...groups.get(key)!.sort((a, b) => a.card!.series!.number - b.card!.series!.number));
      groups.delete(key);
    }
  }
  return out;
}

/** The entry of the book a card (or a manifest) comes after, preferring one in its language. */
export function previousInSeries<E extends { card?: Card }>(
  entries: readonly E[],
  card: Pick<Card, 'series' | 'language'>,
): E | undefined {
  const after = card.series?.after;
  if (!after) return undefined;
  const same = entries.filter((e) => e.card?.bookId === after);
  return same.find((e) => e.card!.language === card.language) ?? same[0];
}

/** The series and edition labels of a card, joined; nothing when it has neither. */
export function seriesLine(words: Words, card: Pick<Card, 'series' | 'edition'>): string | undefined {
  const parts = [card.series ? seriesLabel(words, card.series) : undefined, editionLabel(words, card.edition)].filter(
    (p): p is string => p !== undefined,
  );
  return parts.length > 0 ? parts.join(' · ') : undefined;
}

/** What is known of the book before: its title, number and how far the learner got in it. */
export interface BookBefore {
  title?: string;
  number?: number;
  progress?: { passed: number; total?: number; started: boolean };
}

/** How far the learner got in a book: gates passed, of how many when known, and whether it was started. */
export type BookProgress = NonNullable<BookBefore['progress']>;

/** A book's progress summary as the series lines count it. */
export const summaryProgress = (summary: {
  gates: readonly { passed: boolean }[];
  started: boolean;
}): BookProgress => ({
  passed: summary.gates.filter((g) => g.passed).length,
  total: summary.gates.length,
  started: summary.started,
});

/** Whether the book before counts as finished: a known total above 0, all passed. */
export const finishedBefore = (before: BookBefore): boolean =>
  before.progress?.total !== undefined && before.progress.total > 0 && before.progress.passed >= before.progress.total;

/** The sentence about the book a series book follows, with how far the learner got in it. */
export function previousBookSentence(words: Words, series: Series, before: BookBefore): string | undefined {
  if (!series.after) return undefined;
  const n = before.number ?? series.number - 1;
  const head =
    before.title !== undefined
      ? words.t('series.follows', { n, title: before.title })
      : words.t('series.followsUntitled', { n, series: series.title });
  const p = before.progress;
  let tail: string | undefined;
  if (p) {
    if (!p.started && p.passed === 0) tail = words.t('series.notStarted');
    else if (p.total !== undefined && p.total > 0)
      tail = p.passed >= p.total ? words.t('series.done') : words.t('series.passed', { passed: p.passed, n: p.total });
    else if (p.passed > 0) tail = words.t('series.passedSome', { n: p.passed });
  }
  return tail ? `${head} ${tail}` : head;
}

/** The series-before line of a book: its sentence, the number of the book before, and whether that book is finished. */
export interface BeforeLine {
  text: string;
  number: number;
  finished: boolean;
}

/** The series-before line from the card of the book before (when it is on the shelf) and the progress in it. */
export function beforeLine(
  words: Words,
  series: Series,
  previous: Pick<Card, 'title' | 'series'> | undefined,
  progress: BookProgress | undefined,
): BeforeLine | undefined {
  if (!series.after) return undefined;
  const facts: BookBefore = { number: previous?.series?.number ?? series.number - 1 };
  if (previous) facts.title = previous.title;
  if (progress) facts.progress = progress;
  const text = previousBookSentence(words, series, facts);
  return text === undefined ? undefined : { text, number: facts.number!, finished: finishedBefore(facts) };
}
