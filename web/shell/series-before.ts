// The book a shown book follows in its series, found on the shelf for the reader screen's series
// lines: its card and the action that opens it.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Words } from '../i18n/words';
import type { CardShelf } from '../library/cards';
import { type LibraryEntry, shelfEntryId } from '../library/entry';
import { previousInSeries } from '../library/series';
import type { ShelfBackend } from '../library/shelf';
import type { Manifest } from '../reader/package/book';
import type { OpenedBook } from '../reader/package/open';
import type { SeriesBefore } from './series-lines';

/**
 * The shelf entry of the book a manifest follows: the shelf's cards of that book id, the one in
 * the manifest's language, else the first; nothing when the book follows none or none is on the shelf.
 */
export async function findBookBefore(
  shelf: ShelfBackend,
  cards: CardShelf,
  manifest: Pick<Manifest, 'series' | 'language'>,
  words: Words,
): Promise<LibraryEntry | undefined> {
  if (!manifest.series?.after) return undefined;
  const entries: LibraryEntry[] = [];
  for (const item of await shelf.list()) {
    const outcome = await cards.loadCard(shelf, item, undefined, words);
    if ('card' in outcome)
      entries.push({ id: shelfEntryId(item), kind: 'shelf', name: item.name, item, card: outcome.card });
  }
  return previousInSeries(entries, manifest);
}

/** The book before the shown one, with the action that opens it to continue; nothing while unknown or when it is not on the shelf. */
export function useSeriesBefore(
  opened: OpenedBook | undefined,
  shelf: ShelfBackend,
  cards: CardShelf,
  words: Words,
  open: (entry: LibraryEntry) => void,
): SeriesBefore | undefined {
  const [before, setBefore] = useState<SeriesBefore | undefined>(undefined);
  const latest = useRef({ words, open });
  latest.current = { words, open };
  useEffect(() => {
    setBefore(undefined);
    if (!opened?.book.manifest.series?.after) return;
    let live = true;
    findBookBefore(shelf, cards, opened.book.manifest, latest.current.words).then(
      (entry) => {
        if (live && entry?.card) setBefore({ card: entry.card, open: () => latest.current.open(entry) });
      },
      (error) => console.warn('Fennwold: the book before in the series could not be looked up', error),
    );
    return () => {
      live = false;
    };
  }, [opened, shelf, cards]);
  return before;
}
