// @vitest-environment happy-dom
import { cleanup, configure, render, waitFor } from '@testing-library/preact';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { type Card, CardShelf } from './cards';
import { firstListing } from './first-listing';
import { LibraryScreen } from './library-screen';
import type { ShelfBackend, ShelfItem } from './shelf';
import { testCard as card } from './testing/cards';

configure({ asyncUtilTimeout: 10_000 });
afterEach(cleanup);

let shelves = 0;
/** A shelf whose listing answers after `delayMs` (or fails), counting how often it was asked. */
function shelfOf(items: ShelfItem[], delayMs = 0, fail = false) {
  const shelf = {
    id: `first-${++shelves}`,
    listed: 0,
    list: async () => {
      shelf.listed++;
      await new Promise((r) => setTimeout(r, delayMs));
      if (fail) throw new Error('the listing failed');
      return items;
    },
  };
  return shelf as typeof shelf & ShelfBackend;
}

const item = (key: string): ShelfItem => ({ key, name: `${key}.fenn`, addedAt: 1 });

/** A card cache in a fresh IndexedDB holding the cards given, and a page memory that has read none. */
async function cachedCards(shelf: ShelfBackend, byKey: Record<string, Card>): Promise<CardShelf> {
  const idb = new IDBFactory();
  const writer = new CardShelf(() => idb);
  for (const [key, c] of Object.entries(byKey)) await writer.storeCard(shelf, item(key), c);
  return new CardShelf(() => idb);
}

const screen = (shelf: ShelfBackend, cards: CardShelf, listing: ReturnType<typeof firstListing>) =>
  render(
    <LibraryScreen
      shelf={shelf}
      cards={cards}
      listing={listing}
      place="in this app"
      restart="Quit and reopen Fennwold"
      onAdd={vi.fn()}
      onOpen={vi.fn()}
      onPdf={vi.fn(async () => undefined)}
      onRemove={vi.fn(async () => {})}
      narrowQuery={{ matches: false, addEventListener() {}, removeEventListener() {} } as unknown as MediaQueryList}
    />,
  );

/** Every entry the screen ever showed without its card, watched from before the first render. */
function entriesWithoutCards(): string[] {
  const seen: string[] = [];
  const watch = new MutationObserver(() => {
    for (const e of document.querySelectorAll('[data-entry^="shelf:"]:not([data-book-id])'))
      seen.push(e.getAttribute('data-entry')!);
  });
  watch.observe(document.body, { subtree: true, childList: true, attributes: true });
  afterEach(() => watch.disconnect());
  return seen;
}

describe('the listing asked for at the start', () => {
  it('with the cards cached, the books come at once with their covers and the first panel; nothing is listed or built again', async () => {
    const shelf = shelfOf([item('a'), item('b')]);
    const cards = await cachedCards(shelf, { a: card('a'), b: card('b') });
    const loadCard = vi.spyOn(cards, 'loadCard');
    const bare = entriesWithoutCards();
    const view = screen(shelf, cards, firstListing(shelf, cards));
    await waitFor(() => expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(2));
    expect(view.container.querySelector('[data-entry="shelf:a"]')!.getAttribute('aria-selected')).toBe('true');
    expect(view.container.querySelector('[data-panel="shelf:a"] [data-action="continue"]')).not.toBeNull();
    await new Promise((r) => setTimeout(r, 30));
    expect(bare).toEqual([]);
    expect(loadCard).not.toHaveBeenCalled();
    expect(shelf.listed).toBe(1);
  });

  it('a card not cached yet is built after the cached ones are shown', async () => {
    const shelf = shelfOf([item('a'), item('b')]);
    const cards = await cachedCards(shelf, { a: card('a') });
    vi.spyOn(cards, 'loadCard').mockImplementation(async (_s, it) => ({ card: card(it.key) }));
    const view = screen(shelf, cards, firstListing(shelf, cards));
    await waitFor(() => expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(2));
    expect(cards.loadCard).toHaveBeenCalledTimes(1);
    expect(cards.loadCard).toHaveBeenCalledWith(shelf, item('b'), undefined, expect.anything());
    expect(shelf.listed).toBe(1);
  });

  it('the screen takes a listing still on its way when it mounts, without asking again', async () => {
    const shelf = shelfOf([item('a')], 100);
    const cards = await cachedCards(shelf, { a: card('a') });
    const view = screen(shelf, cards, firstListing(shelf, cards));
    expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(0);
    await waitFor(() => expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(1));
    expect(shelf.listed).toBe(1);
  });

  it('a failed listing is reported by the screen without asking again', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const shelf = shelfOf([], 0, true);
    const cards = await cachedCards(shelf, {});
    const view = screen(shelf, cards, firstListing(shelf, cards));
    await waitFor(() => expect(view.container.querySelector('[data-note="library.unreadReason"]')).not.toBeNull());
    expect(shelf.listed).toBe(1);
    warn.mockRestore();
  });

  it.each([
    ['an earlier listing is taken without asking the shelf', () => Promise.resolve([item('a')]), 0],
    ['an earlier listing that failed makes the shelf ask once more', () => Promise.reject(new Error('no')), 1],
  ])('%s', async (_name, earlier, asked) => {
    const shelf = shelfOf([item('a')]);
    const cards = await cachedCards(shelf, { a: card('a') });
    const listing = firstListing(shelf, cards, earlier());
    await expect(listing.items).resolves.toEqual([item('a')]);
    expect(cards.known(shelf, item('a'))?.bookId).toBe(card('a').bookId);
    expect(shelf.listed).toBe(asked);
  });
});
