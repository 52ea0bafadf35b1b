// The shelf's listing asked for as the page starts, before the library screen mounts: the host's
// listing and the card cache are read before the first render (which waits for them, briefly), so
// the shelf's books come with their covers in the page's first frame.
import type { CardShelf } from './cards';
import type { ShelfBackend, ShelfItem } from './shelf';

/** A listing asked for before the library screen mounted. */
export interface FirstListing {
  /** The shelf's items, as `ShelfBackend.list` answers them, once their cached cards are looked up. */
  readonly items: Promise<readonly ShelfItem[]>;
}

/**
 * Lists the shelf and looks its cached cards up (they are then in the card shelf's memory). A
 * listing the page asked for earlier (`listed`, the same shelf's items) is taken instead of asking
 * again; should it have failed, the shelf is asked once more.
 */
export function firstListing(
  shelf: ShelfBackend,
  cards: CardShelf,
  listed?: Promise<readonly ShelfItem[]>,
): FirstListing {
  const asked = listed ? listed.catch(() => shelf.list()) : shelf.list();
  const items = asked.then(async (list) => {
    await Promise.all(list.map((item) => cards.hasCard(shelf, item)));
    return list;
  });
  // A failed listing is the screen's to report when it takes the answer.
  items.catch(() => undefined);
  return { items };
}
