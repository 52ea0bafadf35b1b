// @vitest-environment happy-dom
// The book's runtimes in the application: made once per shown book, handed to the reader screen
// and its session, booted when a chapter with code becomes current, disposed with the book.
import { act, cleanup, configure, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { CardShelf } from '../library/cards';
import type { ShelfBackend, ShelfItem } from '../library/shelf';
import type { OpenedBook, OpenResult } from '../reader/package/open';
import type { ChapterOutline } from '../reader/pages/outlines';
import type { BookRuntimes } from '../runtime/book-runtimes';
import type { PageRuntime } from '../runtime/page-runtime';
import { IDBFactory } from 'fake-indexeddb';
import { AppRoot } from './app-root';
import type { FennHost, OpenBatch } from './host/contract';
import { ReaderScreen } from './reader-screen';
import { createRuntimesHolder } from './runtimes-holder';
import { useChapterCode } from './use-chapter-code';
import { openRealSession } from './testing/real-session';
import { sentOpener } from './testing/sent-opener';
import { MemoryStore } from '../records/store';

configure({ asyncUtilTimeout: 10_000 });

const heading = (text: string) => ({ type: 'heading', depth: 1, children: [{ type: 'text', value: text }] });
const CHAPTERS = [
  {
    file: 'plain.md',
    children: [heading('Plain'), { type: 'paragraph', children: [{ type: 'text', value: 'Words.' }] }],
  },
  {
    file: 'cells.md',
    children: [heading('Cells'), { type: 'fenn:cell', runtime: 'python', run: 'manual', code: 'print(1)' }],
  },
  {
    file: 'graded.md',
    children: [heading('Graded'), { type: 'fenn:exercise', id: 'g', grader: 'graders/g.py::grade', children: [] }],
  },
];

function bookOf(id: string): OpenedBook {
  return {
    book: {
      manifest: { id, title: `Title ${id}`, version: '1.0.0', language: 'en', authors: [] },
      graph: { concepts: {} },
      chapters: CHAPTERS,
      assets: {},
      graders: {},
    },
    data: { 'data/runs.csv': new TextEncoder().encode(`book,${id}\n`) },
    missing: [],
    origin: {
      kind: 'package',
      name: `${id}.fenn`,
      size: 1,
      verification: { status: 'unsigned', trusted: false, problems: [] },
    },
  } as unknown as OpenedBook;
}

/** Runtimes that log what happens to them; the Python one counts its boots. */
function loggedRuntimes(log: string[], name: string): BookRuntimes {
  const python = {
    language: 'python',
    interruptible: false,
    state: () => ({ kind: 'idle' }),
    subscribe: () => () => {},
    boot: async () => {
      log.push(`${name} boot`);
      return { kind: 'idle' };
    },
    warm: async () => void log.push(`${name} warm`),
    grade: async () => {
      throw new Error('not in this test');
    },
  } as unknown as PageRuntime;
  return {
    runtimes: { python },
    scratch: () => undefined,
    holdScratch: () => () => {},
    dispose: () => void log.push(`${name} disposed`),
  };
}

beforeEach(() => {
  localStorage.clear();
});
afterEach(cleanup);

describe('the app root', () => {
  it('makes runtimes once per shown book from its data, and disposes them on a change of book and on the library', async () => {
    history.replaceState(null, '', '/index.html?library');
    const log: string[] = [];
    const made: string[] = [];
    const holder = createRuntimesHolder((data) => {
      const id = new TextDecoder().decode(data['data/runs.csv']).trim().split(',')[1];
      made.push(id);
      return loggedRuntimes(log, id);
    });
    let handOver: (batch: OpenBatch) => void = () => {};
    const host: FennHost = {
      name: 'framework-linux',
      onOpenPackages: (cb) => {
        handOver = cb;
        return () => {};
      },
    };
    const items: ShelfItem[] = [];
    const shelf = {
      id: 'host',
      list: async () => items,
      read: async () => {
        throw new Error('gone');
      },
      add: async (p: { name: string }) => {
        const item = { key: `k${items.length}`, name: p.name, addedAt: items.length };
        items.push(item);
        return item;
      },
      remove: async () => {},
      keys: async () => ({}),
      rememberKey: async (_id: string, key: string) => key,
    } as unknown as ShelfBackend;
    const open = async (bytes: Uint8Array): Promise<OpenResult> => ({
      ok: true,
      opened: bookOf(new TextDecoder().decode(bytes)),
    });
    const idb = new IDBFactory();
    const view = render(
      <AppRoot
        host={host}
        shelf={shelf}
        cards={
          new CardShelf(
            () => idb,
            () => {},
            open,
          )
        }
        open={open}
        runtimes={holder}
        lastBook={{
          read: async () => undefined,
          saveBytes: async () => true,
          saveItem: async () => true,
          forget: async () => {},
        }}
      />,
    );
    expect(made).toEqual([]);
    const hand = (id: string) =>
      act(() =>
        handOver({
          packages: [{ name: `${id}.fenn`, path: `/books/${id}.fenn`, bytes: new TextEncoder().encode(id) }],
          problems: [],
        }),
      );
    await hand('alpha');
    await waitFor(() => expect(view.container.querySelector('main#main h1')?.textContent).toBe('Plain'));
    expect(made).toEqual(['alpha']);
    // The first chapter has no code: nothing boots, but the book has code, so its files are warmed.
    await waitFor(() => expect(log).toEqual(['alpha warm']));
    await hand('beta');
    await waitFor(() => expect(document.documentElement.getAttribute('data-book-id')).toBe('beta'));
    expect(made).toEqual(['alpha', 'beta']);
    await waitFor(() => expect(log).toEqual(['alpha warm', 'alpha disposed', 'beta warm']));
    (view.container.querySelector('.library-button') as HTMLButtonElement).click();
    await waitFor(() => expect(log).toEqual(['alpha warm', 'alpha disposed', 'beta warm', 'beta disposed']));
    expect(holder.current()).toBeNull();
  });
});

describe('the reader screen', () => {
  it('boots the book runtime when a chapter with code becomes current, never for one without', async () => {
    history.replaceState(null, '', '/index.html?book=last#/plain');
    const log: string[] = [];
    const code = loggedRuntimes(log, 'book');
    const view = render(<ReaderScreen opened={bookOf('tides')} code={code} />);
    await waitFor(() => expect(view.container.querySelector('main#main h1')?.textContent).toBe('Plain'));
    await waitFor(() => expect(log).toEqual(['book warm']));
    act(() => {
      location.hash = '#/cells';
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    await waitFor(() => expect(view.container.querySelector('main#main h1')?.textContent).toBe('Cells'));
    expect(log).toEqual(['book warm', 'book boot']);
    // The cell finds the book's runtime: its Run button is enabled.
    await waitFor(() => expect(view.container.querySelector('[data-block="cell"] [data-action="run"]')).not.toBeNull());
    expect(view.container.querySelector('[data-action="run"]')!.getAttribute('aria-disabled')).toBeNull();
    act(() => {
      location.hash = '#/graded';
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    await waitFor(() => expect(view.container.querySelector('main#main h1')?.textContent).toBe('Graded'));
    expect(log).toEqual(['book warm', 'book boot', 'book boot']);
  });

  it("warms the book's runtime files only once the learner's store has opened", async () => {
    history.replaceState(null, '', '/index.html?book=last#/plain');
    const log: string[] = [];
    const state = sentOpener();
    const view = render(
      <ReaderScreen
        opened={bookOf('tides')}
        code={loggedRuntimes(log, 'book')}
        state={state}
        openSession={openRealSession}
      />,
    );
    await waitFor(() => expect(view.container.querySelector('main#main h1')?.textContent).toBe('Plain'));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(log).toEqual([]);
    act(() => state.send({ kind: 'open', store: new MemoryStore(), backend: 'sqlite-native' }));
    await waitFor(() => expect(log).toEqual(['book warm']));
  });

  it('neither warms nor boots anything for a book without code', async () => {
    history.replaceState(null, '', '/index.html?book=last#/plain');
    const log: string[] = [];
    const plain = bookOf('plain');
    (plain.book as { chapters: unknown[] }).chapters = [CHAPTERS[0]];
    const view = render(<ReaderScreen opened={plain} code={loggedRuntimes(log, 'book')} />);
    await waitFor(() => expect(view.container.querySelector('main#main h1')?.textContent).toBe('Plain'));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(log).toEqual([]);
  });

  it('a cell without the book runtimes says it cannot run', async () => {
    history.replaceState(null, '', '/index.html?book=last#/cells');
    const view = render(<ReaderScreen opened={bookOf('tides')} />);
    await waitFor(() => expect(view.container.querySelector('.fenn-run-status')?.textContent).toContain('cannot run'));
    expect(view.container.querySelector('[data-action="run"]')!.getAttribute('aria-disabled')).toBe('true');
  });
});

describe('chapter code', () => {
  const outline = (children: unknown[]) =>
    ({ chapter: { file: 'x.md', children }, usesCode: children.length > 0 }) as unknown as ChapterOutline;
  function Probe(props: { code?: BookRuntimes; chapter?: ChapterOutline; load: () => Promise<unknown> }) {
    useChapterCode(props.code, props.chapter, props.load);
    return null;
  }
  it('starts the editor load with the boot, and neither for a chapter without code', () => {
    const log: string[] = [];
    const code = loggedRuntimes(log, 'book');
    const load = () => (log.push('editor'), Promise.resolve());
    const view = render(<Probe code={code} chapter={outline([])} load={load} />);
    expect(log).toEqual([]);
    view.rerender(
      <Probe code={code} chapter={outline([{ type: 'fenn:cell', runtime: 'python', code: '' }])} load={load} />,
    );
    expect(log).toEqual(['editor', 'book boot']);
    // A chapter whose code names a language the page has no runtime for loads the editor and boots nothing.
    view.rerender(
      <Probe code={code} chapter={outline([{ type: 'fenn:cell', runtime: 'lua', code: '' }])} load={load} />,
    );
    expect(log).toEqual(['editor', 'book boot', 'editor']);
  });
});
