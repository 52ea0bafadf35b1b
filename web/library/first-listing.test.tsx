// @vitest-environment happy-dom
import { cleanup, configure, render, waitFor } from '@testing-library/preact';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { type Card, CardShelf } from './cards';
import { firstListing } from './first-listing';
import { LibraryScreen } from './library-screen';
import type { ShelfBackend, ShelfItem } from './shelf';

configure({ asyncUtilTimeout: 10_000 });
afterEach(cleanup);

const card = (bookId: string): Card => ({
  bookId,
  language: 'en',
  signer: null,
  title: `Book ${bookId}`,
  authors: [],
  version: '1.0.0',
  hasPdf: false,
  graph: { concepts: {} },
  chapters: [],
});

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

const screen = (shelf: ShelfBackend, cards: CardShelf, listing: Awaited<ReturnType<typeof firstListing>>) =>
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

describe('the listing asked for at the start', () => {
  it('with the cards cached, the first render shows every book and the panel of the first, and the shelf is not listed again', async () => {
    const shelf = shelfOf([item('a'), item('b')]);
    const cards = await cachedCards(shelf, { a: card('a'), b: card('b') });
    const listing = await firstListing(shelf, cards, 5_000);
    expect(listing.ready).toHaveLength(2);
    const view = screen(shelf, cards, listing);
    // At once, before anything asynchronous ran.
    expect([...view.container.querySelectorAll('[data-book-id]')].map((e) => e.getAttribute('data-book-id'))).toEqual([
      'a',
      'b',
    ]);
    expect(view.container.querySelector('[data-library-count="2"]')).not.toBeNull();
    // With the first book selected and its panel beside the shelf.
    expect(view.container.querySelector('[data-entry="shelf:a"]')!.getAttribute('aria-selected')).toBe('true');
    expect(view.container.querySelector('[data-panel="shelf:a"] [data-action="continue"]')).not.toBeNull();
    await new Promise((r) => setTimeout(r, 30));
    expect(shelf.listed).toBe(1);
  });

  it('a card not cached yet is loaded after the first render, beside the cached one', async () => {
    const shelf = shelfOf([item('a'), item('b')]);
    const cards = await cachedCards(shelf, { a: card('a') });
    const built = card('b');
    vi.spyOn(cards, 'loadCard').mockImplementation(async (_s, it) => ({ card: it.key === 'b' ? built : card('a') }));
    const view = screen(shelf, cards, await firstListing(shelf, cards, 5_000));
    expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(1);
    await waitFor(() => expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(2));
    expect(cards.loadCard).toHaveBeenCalledTimes(1);
    expect(shelf.listed).toBe(1);
  });

  it('a listing slower than the wait is not waited for: the screen takes the same listing when it comes', async () => {
    const shelf = shelfOf([item('a')], 200);
    const cards = await cachedCards(shelf, { a: card('a') });
    const started = Date.now();
    const listing = await firstListing(shelf, cards, 20);
    expect(Date.now() - started).toBeLessThan(190);
    expect(listing.ready).toBeUndefined();
    const view = screen(shelf, cards, listing);
    expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(0);
    await waitFor(() => expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(1));
    expect(shelf.listed).toBe(1);
  });

  it('a failed listing ends the wait at once, and the screen reports it without asking again', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const shelf = shelfOf([], 0, true);
    const cards = await cachedCards(shelf, {});
    const started = Date.now();
    const listing = await firstListing(shelf, cards, 5_000);
    expect(Date.now() - started).toBeLessThan(4_000);
    expect(listing.ready).toBeUndefined();
    const view = screen(shelf, cards, listing);
    await waitFor(() => expect(view.container.querySelector('[data-note="library.unreadReason"]')).not.toBeNull());
    expect(shelf.listed).toBe(1);
    warn.mockRestore();
  });
});
