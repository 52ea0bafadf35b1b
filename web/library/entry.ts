// An entry of the library screen: the embedded book or a shelf item, with its
// card or the sentence that says why it has none, and where the learner stands in it.
import type { ProgressSummary } from '../records/progress';
import type { ReadingPlace } from '../shell/places-store';
import type { Card } from './cards';
import type { ShelfItem } from './shelf';

/** One book on the library screen. */
export interface LibraryEntry {
  id: string;
  kind: 'embedded' | 'shelf';
  name: string;
  item?: ShelfItem;
  card?: Card;
  problem?: string;
}

/** Where the learner stands in an entry's book. */
export interface Standing {
  started: boolean;
  percent?: number;
  place?: ReadingPlace;
  summary?: ProgressSummary;
}

/** The shelf entry id of an item. */
export const shelfEntryId = (item: Pick<ShelfItem, 'key'>): string => `shelf:${item.key}`;

/** An entry's standing from its place and progress summary. */
export function standingOf(place: ReadingPlace | undefined, summary: ProgressSummary | undefined): Standing {
  const standing: Standing = { started: place !== undefined || summary?.started === true };
  if (place) standing.place = place;
  if (summary) {
    standing.summary = summary;
    if (summary.gates.length > 0)
      standing.percent = Math.floor((100 * summary.gates.filter((g) => g.passed).length) / summary.gates.length);
  }
  return standing;
}
