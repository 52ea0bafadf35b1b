// What the library says of an entry: its visible and spoken lines, its status
// and the sentence announced when it is selected.
import type { Words } from '../i18n/words';
import type { LibraryEntry, Standing } from './entry';
import { seriesLine } from './series';

/** The store as the panel sees it. */
export type PanelStore = 'pending' | 'busy' | 'open';

/** A review copy or a book in progress says so; others say nothing. */
export function entryStatus(entry: LibraryEntry, words: Words): string | undefined {
  const card = entry.card;
  if (!card) return undefined;
  if (card.review) return words.t('library.reviewCopy');
  if (card.inProgress) {
    const { released, total } = card.inProgress;
    return total === undefined
      ? words.t('library.inProgress')
      : words.t('library.inProgressOf', { released, n: total });
  }
  return undefined;
}

/** The line under an entry's cover. */
export function visibleLine(entry: LibraryEntry, standing: Standing, words: Words): string {
  if (entry.problem !== undefined) return words.t('library.cannotOpen');
  if (!entry.card) return '…';
  if (!standing.started) return words.t('library.notStarted');
  const bits: string[] = [];
  if (standing.percent !== undefined) bits.push(`${standing.percent}%`);
  const place = standing.place;
  if (place?.number !== undefined) bits.push(words.t('library.chapterShort', { n: place.number }));
  if (place) bits.push(place.title);
  return bits.length > 0 ? bits.join(' · ') : words.t('library.started');
}

/** The entry's full sentence for a screen reader. */
export function spokenLine(entry: LibraryEntry, standing: Standing, words: Words): string {
  const card = entry.card;
  const title = card ? (card.subtitle ? `${card.title}: ${card.subtitle}` : card.title) : entry.name;
  const parts = [`${title}.`];
  const series = card ? seriesLine(words, card) : undefined;
  if (series) parts.push(`${series}.`);
  if (entry.problem !== undefined) parts.push(`${words.t('library.cannotOpen')}.`);
  else if (!standing.started) parts.push(`${words.t('library.notStarted')}.`);
  else {
    const bits: string[] = [];
    if (standing.percent !== undefined) bits.push(words.t('library.percentPassed', { percent: standing.percent }));
    const place = standing.place;
    if (place)
      bits.push(
        place.number !== undefined
          ? words.t('library.stoppedAtChapter', { n: place.number, title: place.title })
          : words.t('library.stoppedAt', { title: place.title }),
      );
    parts.push(`${bits.length > 0 ? bits.join(', ') : words.t('library.started')}.`);
  }
  const status = entryStatus(entry, words);
  if (status) parts.push(`${status}.`);
  return parts.join(' ');
}

/** The sentence announced when an entry is selected. */
export function panelSentence(entry: LibraryEntry, standing: Standing, store: PanelStore, words: Words): string {
  const title = entry.card?.title ?? entry.name;
  if (entry.problem !== undefined) return words.t('library.problem', { title, problem: entry.problem });
  const summary = standing.summary;
  if (!summary)
    return store === 'busy' ? words.t('library.progressBusy', { title }) : words.t('library.titleOnly', { title });
  const bits: string[] = [];
  if (summary.gates.length > 0)
    bits.push(
      words.t('library.checkpointsPassed', {
        passed: summary.gates.filter((g) => g.passed).length,
        n: summary.gates.length,
      }),
    );
  if (summary.concepts.total > 0)
    bits.push(words.t('library.skillsShown', { shown: summary.concepts.shown, n: summary.concepts.total }));
  if (summary.dueItems > 0) bits.push(words.t('library.reviewsDue', { n: summary.dueItems }));
  const said =
    bits.length > 0 ? bits.join(', ') : words.t(standing.started ? 'library.startedLower' : 'library.notStartedLower');
  return words.t('library.panelSentence', { title, bits: said });
}
