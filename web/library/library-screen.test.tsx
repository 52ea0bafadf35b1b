// @vitest-environment happy-dom
import { cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Card, CardShelf } from './cards';
import { gridMove, LibraryScreen, type LibraryScreenProps, SHEET_KEY } from './library-screen';
import type { ShelfBackend, ShelfItem } from './shelf';
import { testCard as card } from './testing/cards';

// A loaded machine runs the whole suite slowly; the default second is too short to wait.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
  history.replaceState(null, '');
});

let shelfId = 0;
function fakeShelf(items: ShelfItem[], fail?: Error): ShelfBackend {
  return {
    // Each test its own backend id, so the page's remembered listing does not leak between tests.
    id: `host-${++shelfId}` as 'host',
    list: async () => {
      if (fail) throw fail;
      return items;
    },
  } as unknown as ShelfBackend;
}

const cardsFor = (byKey: Record<string, Card | string>): CardShelf =>
  ({
    pruneCards: async () => {},
    known: () => undefined,
    hasCard: async (_b: ShelfBackend, item: ShelfItem) => typeof byKey[item.key] === 'object',
    loadCard: async (_b: ShelfBackend, item: ShelfItem) => {
      const c = byKey[item.key];
      return typeof c === 'string' ? { problem: c } : { card: c };
    },
  }) as unknown as CardShelf;

const item = (key: string): ShelfItem => ({ key, name: `${key}.fenn`, addedAt: 1 });

function screen(over: Partial<LibraryScreenProps> = {}) {
  const props: LibraryScreenProps = {
    shelf: fakeShelf([item('a'), item('b')]),
    cards: cardsFor({ a: card('a'), b: card('b') }),
    place: 'in this app',
    restart: 'Quit and reopen Fennwold',
    onAdd: vi.fn(),
    onOpen: vi.fn(),
    onPdf: vi.fn(async () => undefined),
    onRemove: vi.fn(async () => {}),
    narrowQuery: { matches: false, addEventListener() {}, removeEventListener() {} } as unknown as MediaQueryList,
    ...over,
  };
  return { props, view: render(<LibraryScreen {...props} />) };
}

describe('grid keys', () => {
  it.each([
    // twelve books in rows of four
    ['ArrowRight', 11, 12, 4, 11],
    ['ArrowLeft', 0, 12, 4, 0],
    ['ArrowDown', 8, 12, 4, 8],
    ['ArrowDown', 5, 12, 4, 9],
    ['ArrowUp', 2, 12, 4, 2],
    ['ArrowUp', 6, 12, 4, 2],
    ['Home', 7, 12, 4, 0],
    ['End', 1, 12, 4, 11],
    // ten books: the last row is short
    ['ArrowDown', 6, 10, 4, 9],
    ['ArrowDown', 9, 10, 4, 9],
    ['ArrowDown', 1, 10, 4, 5],
    ['a', 1, 10, 4, undefined],
  ])('%s from %i of %i in rows of %i goes to %s', (key, from, count, columns, to) => {
    expect(gridMove(key, from, count, columns)).toBe(to);
  });
});

describe('library screen', () => {
  it('lists the shelf with cards and selects the first; Enter opens the selected book', async () => {
    const { view, props } = screen();
    await waitFor(() => expect(view.container.querySelector('[data-library-count="2"]')).not.toBeNull());
    await waitFor(() => expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(2));
    const first = view.container.querySelector('[data-entry="shelf:a"]')!;
    expect(first.getAttribute('aria-selected')).toBe('true');
    expect(view.container.querySelector('[data-panel="shelf:a"]')).not.toBeNull();
    fireEvent.keyDown(first, { key: 'ArrowRight' });
    await waitFor(() => expect(view.container.querySelector('[data-panel="shelf:b"]')).not.toBeNull());
    expect(document.activeElement).toBe(view.container.querySelector('[data-entry="shelf:b"]'));
    fireEvent.keyDown(document.activeElement!, { key: 'Enter' });
    expect(props.onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: 'shelf:b' }), 'continue');
  });

  it('shows a shelf item that no longer opens as "Cannot be opened" with its problem', async () => {
    const { view } = screen({ cards: cardsFor({ a: 'It broke.', b: card('b') }) });
    await waitFor(() =>
      expect(view.container.querySelector('[data-entry="shelf:a"] [data-entry-line]')!.textContent).toBe(
        'Cannot be opened',
      ),
    );
    expect(view.container.querySelector('[data-entry-problem]')!.textContent).toBe('It broke.');
  });

  it('shows the empty shelf', async () => {
    const { view } = screen({ shelf: fakeShelf([]) });
    await waitFor(() => expect(view.container.querySelector('[data-library-empty="all"]')).not.toBeNull());
    expect(view.container.textContent).toContain('Your shelf is empty');
  });

  it('keeps the embedded book when the shelf cannot be listed, with the unread note and the add-your-own block', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { view } = screen({
      shelf: fakeShelf([], new Error('denied.')),
      embedded: { card: card('e'), label: 'Comes with this reader' },
    });
    await waitFor(() => expect(view.container.querySelector('[data-note="library.unreadReason"]')).not.toBeNull());
    expect(view.container.querySelector('[data-entry="embedded"]')).not.toBeNull();
    expect(view.container.querySelector('[data-library-empty="shelf"]')).not.toBeNull();
    expect(view.container.textContent).toContain('Comes with this reader');
    warn.mockRestore();
  });

  it('selects a wanted book by id once its card loads and focuses it', async () => {
    const { view } = screen({ select: { bookId: 'b', embedded: false }, focus: 'selected' });
    await waitFor(() => expect(document.activeElement).toBe(view.container.querySelector('[data-entry="shelf:b"]')));
    expect(view.container.querySelector('[data-panel="shelf:b"]')).not.toBeNull();
  });

  it('shows the question with focus on its heading and answers it', async () => {
    const onKeep = vi.fn();
    const onTake = vi.fn();
    const { view } = screen({
      focus: 'question',
      question: { kind: 'older', heading: 'H', text: 'T', keep: 'K', take: 'Tk', onKeep, onTake },
      note: [{ key: 'library.arrivedKept', params: { titles: 'X' } }],
      back: { title: 'Tides', go: vi.fn() },
    });
    const heading = view.container.querySelector('[data-question="older"] h2')!;
    await waitFor(() => expect(document.activeElement).toBe(heading));
    fireEvent.click(view.container.querySelector('[data-answer="take"]')!);
    expect(onTake).toHaveBeenCalled();
    expect(view.container.querySelector('[data-note="library.arrivedKept"]')!.textContent).toContain('copy of X');
    expect(view.getByText('Back to Tides')).toBeTruthy();
  });

  it('opens the sheet in the narrow layout with one history entry, and Escape closes it', async () => {
    const { view } = screen({
      narrowQuery: { matches: true, addEventListener() {}, removeEventListener() {} } as unknown as MediaQueryList,
    });
    await waitFor(() => expect(view.container.querySelectorAll('[data-book-id]')).toHaveLength(2));
    const length = history.length;
    fireEvent.click(view.container.querySelector('[data-entry="shelf:b"]')!);
    await waitFor(() => expect(view.container.querySelector('[data-library-sheet="shelf:b"]')).not.toBeNull());
    expect(history.length).toBe(length + 1);
    expect((history.state as Record<string, unknown>)[SHEET_KEY]).toBe('shelf:b');
    expect(document.activeElement!.textContent).toBe('Book b');
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(view.container.querySelector('[data-library-sheet]')).toBeNull());
  });
});
