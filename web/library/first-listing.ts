// The shelf's listing asked for as the page starts, before the library screen mounts: the host's
// listing and the card cache are read while the page's script still runs, so the shelf's first
// frame shows its books with their covers rather than an empty shelf that fills a frame later.
import type { CardShelf } from './cards';
import type { ShelfBackend, ShelfItem } from './shelf';

/** A listing asked for before the library screen mounted. */
export interface FirstListing {
  /** The shelf's items, as `ShelfBackend.list` answers them. */
  readonly items: Promise<readonly ShelfItem[]>;
  /** The same items when they came, with every cached card looked up, before the screen mounted. */
  readonly ready?: readonly ShelfItem[];
}

/** How long the page holds its first frame for the listing and the cached cards. */
export const FIRST_LISTING_WAIT_MS = 250;

/**
 * Lists the shelf and looks its cached cards up; answers once both came, or after `waitMs`
 * with the listing still on its way (the screen then shows it as it arrives).
 */
export async function firstListing(
  shelf: ShelfBackend,
  cards: CardShelf,
  waitMs = FIRST_LISTING_WAIT_MS,
): Promise<FirstListing> {
  const items = shelf.list();
  const withCards = items.then(async (list) => {
    await Promise.all(list.map((item) => cards.hasCard(shelf, item)));
    return list;
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<undefined>((resolve) => {
    timer = setTimeout(() => resolve(undefined), waitMs);
  });
  // A failed listing is the screen's to report; here it only ends the wait.
  const ready = await Promise.race([withCards.catch(() => undefined), late]);
  clearTimeout(timer);
  return ready ? { items, ready } : { items };
}
