// @vitest-environment happy-dom
import { cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { CardShelf } from '../library/cards';
import type { LastBook } from '../library/last-book';
import type { ShelfBackend, ShelfItem } from '../library/shelf';
import type { OpenedBook, OpenResult } from '../reader/package/open';
import { DEFAULT_WORDS } from '../i18n';
import { AppRoot } from './app-root';
import { readPrintEdition } from './print-edition';
import type { FennHost, OpenBatch } from './host/contract';

// A loaded machine runs the whole suite slowly; the default second is too short to wait.
configure({ asyncUtilTimeout: 10_000 });
// The reader screen loads apart from the app root; its module graph is imported once before the
// cases, so a case that opens a book waits for the screen, not for that first import.
beforeAll(() => import('./reader-screen'), 60_000);

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** A package in these tests is the JSON of its manifest; "refuse" makes the reader refuse it. */
const pkg = (id: string, version: string, extra: Record<string, unknown> = {}) =>
  encoder.encode(JSON.stringify({ id, title: `Title ${id}`, version, ...extra }));

function opened(bytes: Uint8Array, name: string): OpenResult {
  const m = JSON.parse(decoder.decode(bytes)) as Record<string, unknown>;
  if (m.refuse)
    return { ok: false, refusal: { name, code: 'corrupt', say: { key: 'refusal.corrupt' }, detail: `${name}: bad` } };
  const book = {
    book: {
      manifest: {
        id: m.id,
        title: m.title,
        version: m.version,
        language: 'en',
        authors: [],
        ...(m.series ? { series: m.series } : {}),
      },
      graph: { concepts: {} },
      chapters: [
        { file: 'one.md', children: [{ type: 'heading', depth: 1, children: [{ type: 'text', value: 'One' }] }] },
      ],
      assets: {},
      graders: {},
    },
    data: {},
    missing: [],
    origin: {
      kind: 'package',
      name,
      size: bytes.length,
      verification: { status: 'unsigned', trusted: false, problems: [] },
    },
  } as unknown as OpenedBook;
  // A string under "pdf" is the print edition's content.
  if (typeof m.pdf === 'string') {
    const pdf = encoder.encode(m.pdf);
    (book as { printEdition?: unknown }).printEdition = { read: async () => ({ ok: true, bytes: pdf }) };
  }
  return { ok: true, opened: book };
}
const open = vi.fn(async (bytes: Uint8Array, name: string) => opened(bytes, name));

function memoryShelf(): ShelfBackend & { items: (ShelfItem & { bytes: Uint8Array })[] } {
  let n = 0;
  const items: (ShelfItem & { bytes: Uint8Array })[] = [];
  return {
    id: 'host',
    items,
    list: async () => items.map(({ bytes: _b, ...item }) => item),
    read: async (key) => {
      const item = items.find((i) => i.key === key);
      if (!item) throw new Error('gone');
      return { name: item.name, bytes: item.bytes };
    },
    add: async (p, _book, replaced) => {
      for (const r of replaced)
        items.splice(
          items.findIndex((i) => i.key === r.key),
          1,
        );
      const item = { key: `k${++n}`, name: p.name, addedAt: n, bytes: p.bytes };
      items.push(item);
      return { key: item.key, name: item.name, addedAt: item.addedAt };
    },
    remove: async (key) =>
      void items.splice(
        items.findIndex((i) => i.key === key),
        1,
      ),
    keys: async () => ({}),
    rememberKey: async (_id, key) => key,
  };
}

function lastBookStore() {
  let record: LastBook | undefined;
  return {
    read: async () => record,
    saveBytes: async (name: string, bytes: Uint8Array, savedAt: number) => (
      (record = { kind: 'bytes', name, bytes, savedAt }),
      true
    ),
    saveItem: async (shelf: string, key: string, name: string) => ((record = { kind: 'item', shelf, key, name }), true),
    forget: async () => void (record = undefined),
  };
}

let shelf: ReturnType<typeof memoryShelf>;
let handOver: (batch: OpenBatch) => void;
let host: FennHost;

beforeEach(() => {
  history.replaceState(null, '', '/index.html?library');
  localStorage.clear();
  shelf = memoryShelf();
  host = {
    name: 'framework-linux',
    onOpenPackages: (cb) => {
      handOver = cb;
      return () => {};
    },
  };
});
afterEach(cleanup);

const mount = (over: Partial<Parameters<typeof AppRoot>[0]> = {}) => {
  const idb = new IDBFactory();
  const cards = new CardShelf(
    () => idb,
    () => {},
    open,
  );
  return render(<AppRoot host={host} shelf={shelf} cards={cards} open={open} lastBook={lastBookStore()} {...over} />);
};
const root = document.documentElement;
const noteKeys = (c: Element) => [...c.querySelectorAll('[data-note]')].map((n) => n.getAttribute('data-note'));

describe('hand-over batches', () => {
  it('one refused and two added: the arrived note for two titles, the refusal, the first added selected', async () => {
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    handOver({
      packages: [
        { name: 'bad.fenn', path: '/b', bytes: pkg('x', '1.0.0', { refuse: true }) },
        { name: 'a.fenn', path: '/a', bytes: pkg('a', '1.0.0') },
        { name: 'c.fenn', path: '/c', bytes: pkg('c', '1.0.0') },
      ],
      problems: [],
    });
    await waitFor(() => expect(view.container.querySelector('[data-note="library.arrived"]')).not.toBeNull());
    expect(view.container.querySelector('[data-note="library.arrived"]')!.textContent).toBe(
      '2 books arrived: Title a and Title c.',
    );
    expect(view.container.querySelector('[data-refusal="corrupt"]')).not.toBeNull();
    expect(noteKeys(view.container)).not.toContain('library.notOpened');
    await waitFor(() =>
      expect(view.container.querySelector('[data-entry="shelf:k1"]')!.getAttribute('aria-selected')).toBe('true'),
    );
    expect(root.getAttribute('data-book-source')).toBe('refused');
  });

  it('one unreadable file: the handed-unreadable refusal', async () => {
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    handOver({ packages: [], problems: [{ name: 'x.fenn', reason: 'x.fenn: permission denied' }] });
    await waitFor(() => expect(view.container.querySelector('[data-refusal="load"]')).not.toBeNull());
    expect(view.container.querySelector('[data-refusal]')!.textContent).toContain('Fennwold could not read this file.');
    expect(view.container.querySelector('.refusal-details code')!.textContent).toBe('x.fenn: permission denied');
  });

  it('an empty batch changes nothing', async () => {
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    const before = view.container.innerHTML;
    handOver({ packages: [], problems: [] });
    await new Promise((r) => setTimeout(r, 20));
    expect(view.container.innerHTML).toBe(before);
  });

  it('one package with an older shelf copy and a problem asks nothing: the library keeps its copy', async () => {
    shelf.items.push({ key: 'old', name: 'a.fenn', addedAt: 0, bytes: pkg('a', '2.0.0') });
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    handOver({
      packages: [{ name: 'a1.fenn', path: '/a', bytes: pkg('a', '1.0.0') }],
      problems: [{ name: 'y.fenn', reason: 'unreadable' }],
    });
    await waitFor(() => expect(view.container.querySelector('[data-note="library.arrivedKept"]')).not.toBeNull());
    expect(view.container.querySelector('[data-question]')).toBeNull();
    expect(view.container.querySelector('[data-refusal="load"]')).not.toBeNull();
    expect(shelf.items.map((i) => i.key)).toEqual(['old']);
  });

  it('two problems and no package: no refusal shown alone, the not-opened note names both', async () => {
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    handOver({
      packages: [],
      problems: [
        { name: 'p.fenn', reason: 'r' },
        { name: 'q.fenn', reason: 'r' },
      ],
    });
    await waitFor(() => expect(view.container.querySelector('[data-note="library.notOpened"]')).not.toBeNull());
    expect(view.container.querySelector('[data-note="library.notOpened"]')!.textContent).toBe(
      'Not opened: p.fenn and q.fenn. Open each file on its own to see why.',
    );
    expect(view.container.querySelector('[data-refusal]')).toBeNull();
  });

  it('opening a handed package older than the shelf copy asks; keeping opens the shelf copy', async () => {
    shelf.items.push({ key: 'old', name: 'a.fenn', addedAt: 0, bytes: pkg('a', '2.0.0') });
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    handOver({ packages: [{ name: 'a1.fenn', path: '/a', bytes: pkg('a', '1.0.0') }], problems: [] });
    await waitFor(() => expect(view.container.querySelector('[data-question="older"]')).not.toBeNull());
    fireEvent.click(view.container.querySelector('[data-answer="keep"]')!);
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('book'));
    expect(root.getAttribute('data-book-id')).toBe('a');
    expect(root.getAttribute('data-package-status')).toBe('unsigned');
    expect(location.search).toBe('?book=last');
    expect(shelf.items.map((i) => i.key)).toEqual(['old']);
  });
});

describe('a book in a series', () => {
  it('the reader screen says which shelf book it follows, and its button opens that book', async () => {
    const series = (number: number, after?: string) => ({ id: 'tides', title: 'Tides', number, after });
    shelf.items.push({ key: 'one', name: 'one.fenn', addedAt: 0, bytes: pkg('one', '1.0.0', { series: series(1) }) });
    shelf.items.push({
      key: 'two',
      name: 'two.fenn',
      addedAt: 1,
      bytes: pkg('two', '1.0.0', { series: series(2, 'one') }),
    });
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    handOver({ packages: [{ name: 'two.fenn', path: '/t', bytes: shelf.items[1].bytes }], problems: [] });
    await waitFor(() => expect(view.container.querySelector('[data-toc-series] .series-before')).not.toBeNull());
    const block = view.container.querySelector('[data-toc-series]')!;
    expect(block.querySelector('.toc-series-place')!.textContent).toBe('Book 2 of Tides');
    // The line names the book before once its shelf card is read.
    await waitFor(() =>
      expect(block.querySelector('.series-before')!.textContent).toBe(
        'This book follows Book 1, Title one. Open Book 1',
      ),
    );
    fireEvent.click(block.querySelector('[data-action="open-before"]')!);
    await waitFor(() => expect(root.getAttribute('data-book-id')).toBe('one'));
  });
});

describe('adding and the print edition', () => {
  it('adding a newer version announces the update and selects the new card', async () => {
    shelf.items.push({ key: 'old', name: 'a.fenn', addedAt: 0, bytes: pkg('a', '1.0.0') });
    host.pickPackage = async () => ({ name: 'a2.fenn', path: '/a2', bytes: pkg('a', '2.0.0') });
    const view = mount();
    await waitFor(() => expect(view.container.querySelector('[data-entry="shelf:old"]')).not.toBeNull());
    fireEvent.click(view.getByText('Add book'));
    await waitFor(() =>
      expect(view.container.querySelector('[data-library-said]')!.getAttribute('data-library-said')).toBe(
        'Updated Title a to version 2.0.0.',
      ),
    );
    await waitFor(() =>
      expect(view.container.querySelector('[data-entry="shelf:k1"]')!.getAttribute('aria-selected')).toBe('true'),
    );
    expect(shelf.items.map((i) => i.key)).toEqual(['k1']);
  });

  it('the print edition of a book without one says it has no print/book.pdf', async () => {
    shelf.items.push({ key: 'a', name: 'a.fenn', addedAt: 0, bytes: pkg('a', '1.0.0') });
    const entry = {
      id: 'shelf:a',
      kind: 'shelf' as const,
      name: 'a.fenn',
      item: { key: 'a', name: 'a.fenn', addedAt: 0 },
    };
    expect(await readPrintEdition(entry, { shelf, open, words: DEFAULT_WORDS })).toEqual({
      message: "The print edition could not be read from this book's file: it has no print/book.pdf.",
    });
  });

  it('reading the print edition shows the pdf phase; its actions go to the host; Escape goes back to the card', async () => {
    shelf.items.push({ key: 'a', name: 'a.fenn', addedAt: 0, bytes: pkg('a', '1.0.0', { pdf: '%PDF-1.4 a' }) });
    const saveFile = vi.fn(async () => true);
    host = { ...host, saveFile };
    const view = mount();
    await waitFor(() => expect(view.container.querySelector('[data-action="read-pdf"]')).not.toBeNull());
    fireEvent.click(view.container.querySelector('[data-action="read-pdf"]')!);
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('pdf'));
    expect(root.getAttribute('data-book-source')).toBe('none');
    const heading = view.container.querySelector('[data-pdf-view] h1')!;
    expect(heading.textContent).toBe('Title a');
    await waitFor(() => expect(document.activeElement).toBe(heading));
    expect(document.title).toBe('Title a · Print edition');
    expect(view.container.querySelector('[data-pdf-frame]')!.getAttribute('title')).toBe(
      'Title a, print edition (PDF)',
    );

    fireEvent.click(view.container.querySelector('[data-pdf-view] [data-action="export-pdf"]')!);
    await waitFor(() =>
      expect(view.container.querySelector('[data-pdf-said]')?.getAttribute('data-pdf-said')).toBe('Saved title-a.pdf.'),
    );
    expect(saveFile).toHaveBeenCalledWith('title-a.pdf', 'application/pdf', encoder.encode('%PDF-1.4 a'), undefined, {
      title: 'Export the print edition',
      filter: 'PDF',
    });

    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    await waitFor(() =>
      expect(view.container.querySelector('[data-entry="shelf:a"]')!.getAttribute('aria-selected')).toBe('true'),
    );
    await waitFor(() => expect(document.activeElement?.closest('[data-entry="shelf:a"]')).not.toBeNull());
  });

  it('exporting from the panel saves under the title-made name without leaving the library', async () => {
    shelf.items.push({ key: 'a', name: 'a.fenn', addedAt: 0, bytes: pkg('a', '1.0.0', { pdf: '%PDF-1.4 a' }) });
    const saveFile = vi.fn(async () => true);
    host = { ...host, saveFile };
    const view = mount();
    await waitFor(() => expect(view.container.querySelector('[data-action="export-pdf"]')).not.toBeNull());
    fireEvent.click(view.container.querySelector('[data-action="export-pdf"]')!);
    await waitFor(() =>
      expect(saveFile).toHaveBeenCalledWith('title-a.pdf', 'application/pdf', expect.anything(), undefined, {
        title: 'Export the print edition',
        filter: 'PDF',
      }),
    );
    expect(root.getAttribute('data-screen')).toBe('library');
    expect(view.container.querySelector('[data-action="export-pdf"]')!.closest('.lib')).not.toBeNull();
  });

  it('the drop overlay stays while a drag leaves and re-enters child elements', async () => {
    const view = mount();
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('library'));
    const drag = (type: string) => {
      const e = new Event(type, { bubbles: true, cancelable: true }) as DragEvent;
      Object.defineProperty(e, 'dataTransfer', { value: { types: ['Files'], files: [] } });
      window.dispatchEvent(e);
    };
    drag('dragenter');
    drag('dragenter');
    drag('dragleave');
    await waitFor(() => expect(view.container.querySelector('.drop-overlay')).not.toBeNull());
    expect(view.container.querySelector('.drop-overlay')!.textContent).toBe(
      'Drop the .fenn file to add it to your library',
    );
    drag('dragleave');
    await waitFor(() => expect(view.container.querySelector('.drop-overlay')).toBeNull());
  });
});

describe("the learner's store", () => {
  /** An opener that counts its starts and is never opened. */
  const deferredOpener = () => {
    const opener = {
      profile: 'default',
      starts: 0,
      ready: new Promise<never>(() => {}),
      subscribe: () => () => {},
      requestPersistence: async () => undefined,
      start: () => void opener.starts++,
    };
    return opener;
  };

  it('opens after the shelf with its cards is painted, not before, when the start finds no book', async () => {
    history.replaceState(null, '', '/index.html');
    host.initialPackage = async () => null;
    shelf.items.push({ key: 'k1', name: 'a.fenn', addedAt: 1, bytes: pkg('a', '1') });
    let listed!: () => void;
    const list = shelf.list;
    shelf.list = () => new Promise((resolve) => (listed = () => resolve(list())));
    const opener = deferredOpener();
    const view = mount({ records: { opener, dispose: () => {} } });
    await waitFor(() => expect(listed).toBeDefined());
    await new Promise((r) => setTimeout(r, 50));
    expect(opener.starts).toBe(0);
    listed();
    await waitFor(() => expect(view.container.querySelector('[data-cover]')).not.toBeNull());
    await waitFor(() => expect(opener.starts).toBe(1));
  });

  it('opens at once when the start opens a book', async () => {
    history.replaceState(null, '', '/index.html');
    const opener = deferredOpener();
    host.initialPackage = async () => ({ name: 'a.fenn', bytes: pkg('a', '1'), path: '/a.fenn' });
    mount({ records: { opener, dispose: () => {} } });
    await waitFor(() => expect(opener.starts).toBeGreaterThan(0));
    expect(root.getAttribute('data-screen')).not.toBe('library');
  });
});

describe("the start's listing", () => {
  it('shows the shelf the start ends on, and no later library screen takes it for its own', async () => {
    const listing = { items: Promise.resolve([]) };
    const listed = vi.spyOn(shelf, 'list');
    const view = mount({ listing });
    await waitFor(() => expect(view.container.querySelector('[data-library-empty="all"]')).not.toBeNull());
    expect(listed).not.toHaveBeenCalled();
    handOver({ packages: [{ name: 'a.fenn', path: '/a', bytes: pkg('a', '1.0.0') }], problems: [] });
    await waitFor(() => expect(root.getAttribute('data-screen')).toBe('book'));
    await waitFor(() => expect(view.container.querySelector('.library-button')).not.toBeNull());
    fireEvent.click(view.container.querySelector('.library-button')!);
    await waitFor(() => expect(view.container.querySelector('[data-entry="shelf:k1"]')).not.toBeNull());
    expect(listed).toHaveBeenCalled();
  });
});
